#pragma once
// Small encoders the meter images share: little-endian words, BCD bytes
// and values kept as whole counts of their unit.

#include <QByteArray>
#include <QDate>
#include <cmath>
#include <cstdint>

namespace meterbytes {

// `count` bytes of `value`, low byte first, at `at`.
inline void putLittle(QByteArray &out, int at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The whole count of `value` in units of 1/`perUnit` (85.0 degC at 10 per
// degree is 850).
inline unsigned scaled(double value, double perUnit) { return unsigned(std::llround(value * perUnit)); }

// 0..99 as two BCD digits.
inline unsigned bcd(int value) { return unsigned((value / 10) * 16 + value % 10); }

// The first byte of a record: a daily one holds the year in BCD, an hourly
// one the month (high digit) and the year's last digit (low digit).
inline unsigned dailyHead(const QDate &date) { return bcd(date.year() % 100); }
inline unsigned hourlyHead(const QDate &date) { return unsigned(date.month() * 16 + date.year() % 10); }

// The meter's date register: day, month and year in BCD at bytes 2, 3, 4
// (all zero for an invalid date).
inline QByteArray dateRegister(const QDate &date)
{
    QByteArray out(5, '\0');
    if (date.isValid()) {
        out[2] = char(bcd(date.day()));
        out[3] = char(bcd(date.month()));
        out[4] = char(bcd(date.year() % 100));
    }
    return out;
}

} // namespace meterbytes
