/*
 * Encodes archive records and integral values of a meter of version 3.0 and later into a
 * MeterMemory image, and adds the daily3, hourly3 and integrals3 scenario statements that fill it.
 * Reals go through encodeMeterFloat and meterFloatBytes. encodeRecordV3 lays out 32 bytes, which
 * the address helpers place in flat 'J' memory, while integral totals become five-byte 'K'
 * registers.
 */
#include "meterimage_gen3.h"

#include "tools/meterbytes.h"
#include "tools/meterimage_live.h"
#include "tools/scenariowords.h"
#include <cmath>

using namespace meterbytes;

namespace {
// A month of daily records takes 0x400 bytes (32 slots of 32 bytes) and a day of hourly records
// 0x300 bytes (24 slots), so December 31 ends at 0x4000 and hour 24 of day 31 ends at 0xED00.
constexpr int kDailyBase = 0x1000, kDailyMonth = 0x400;
constexpr int kHourlyBase = 0x9000, kHourlyDay = 0x300;
constexpr int kRecord = 32;

// Example: 2023-05-15 gives 0x1000 + 4*0x400 + 14*32 = 0x21C0, and day 16, hour 1 gives 0x9000 +
// 15*0x300 = 0xBD00; hours count from 1.
int dailyAddress(const QDate &d) { return kDailyBase + (d.month() - 1) * kDailyMonth + (d.day() - 1) * kRecord; }
int hourlyAddress(const QDate &d, int hour) { return kHourlyBase + (d.day() - 1) * kHourlyDay + (hour - 1) * kRecord; }
} // namespace

std::uint32_t encodeMeterFloat(float value)
{
    if (value == 0.0f)
        return 0;
    int e = 0;
    const double m = std::frexp(std::fabs(double(value)), &e); // |value| = m * 2^e, m in [0.5, 1)
    // The mantissa's leading 1 is implied: m*2 lies in [1, 2) and only its fraction fills the low
    // 23 bits, the sign is bit 23, and the exponent e-1 is biased by 128 into the top byte.
    // Example: 3.0 gives m = 0.75, e = 2, mantissa 0x400000, exponent 0x81, word 0x81400000.
    const std::uint32_t mantissa = std::uint32_t(std::llround((m * 2.0 - 1.0) * 8388608.0)) & 0x7FFFFFu;
    const std::uint32_t exponent = std::uint32_t(e - 1 + 128) & 0xFFu;
    return (exponent << 24) | (value < 0 ? 0x800000u : 0u) | mantissa;
}

QByteArray meterFloatBytes(float value)
{
    const std::uint32_t w = encodeMeterFloat(value);
    QByteArray b(4, '\0');
    // The word goes out with the bytes of each 16-bit half swapped, so 0x81400000 becomes 40 81 00
    // 00.
    b[0] = char((w >> 16) & 0xFF);
    b[1] = char(w >> 24);
    b[2] = char(w & 0xFF);
    b[3] = char((w >> 8) & 0xFF);
    return b;
}

// Layout: head at 0, hourByte at 1, Q1, Q2, M1 and M2 as four-byte reals from 2 to 17, T1 and T2
// in tenths as two-byte words at 18 and 20, P1 and P2 in hundredths as single bytes at 22 and 23,
// Qk as a real at 24, V in tenths in three bytes at 28, and err at 31.
QByteArray encodeRecordV3(unsigned head, const RecordV3 &r)
{
    QByteArray out(kRecord, '\0');
    out[0] = char(head);
    out[1] = char(r.hourByte);
    out.replace(2, 4, meterFloatBytes(r.Q1));
    out.replace(6, 4, meterFloatBytes(r.Q2));
    out.replace(10, 4, meterFloatBytes(r.M1));
    out.replace(14, 4, meterFloatBytes(r.M2));
    putLittle(out, 18, scaled(r.T1, 10), 2);
    putLittle(out, 20, scaled(r.T2, 10), 2);
    out[22] = char(scaled(r.P1, 100));
    out[23] = char(scaled(r.P2, 100));
    out.replace(24, 4, meterFloatBytes(r.Qk));
    putLittle(out, 28, scaled(r.V, 10), 3);
    out[31] = char(r.err);
    return out;
}

void writeDailyV3(MeterMemory &memory, const QDate &date, const RecordV3 &r)
{
    writeDailyRawV3(memory, date, encodeRecordV3(dailyHead(date), r));
}

void writeHourlyV3(MeterMemory &memory, const QDate &date, int hour, const RecordV3 &r)
{
    writeHourlyRawV3(memory, date, hour, encodeRecordV3(hourlyHead(date), r));
}

void writeDailyRawV3(MeterMemory &memory, const QDate &date, const QByteArray &bytes32)
{
    memory.write(dailyAddress(date), bytes32);
}

void writeHourlyRawV3(MeterMemory &memory, const QDate &date, int hour, const QByteArray &bytes32)
{
    memory.write(hourlyAddress(date, hour), bytes32);
}

// Each register is a real's four bytes plus a trailing zero, and V is stored as ten times its
// value, so V 100 writes the real 1000. The millions counters are two 16-bit little-endian words
// in flat memory at 0xF4 and 0xF6, read through 'J' rather than as registers.
void writeIntegralsV3(MeterMemory &memory, const IntegralsV3 &v)
{
    const QChar k('K');
    auto floatRegister = [&](int address, float value) {
        memory.setRegister(k, address, meterFloatBytes(value) + '\0');
    };
    // These addresses get five zero bytes. writeLiveV3 also writes register 0x35, and whichever
    // statement comes later in a scenario wins, so integrals3 after live3 clears the fine count.
    for (int unused : {0x18, 0x19, 0x1A, 0x1B, 0x35})
        memory.setRegister(k, unused, QByteArray(5, '\0'));
    floatRegister(0x29, v.M1);
    floatRegister(0x2A, v.Q1);
    floatRegister(0x2B, v.M2);
    floatRegister(0x2C, v.Q2);
    floatRegister(0x2D, v.V * 10.0f);
    memory.setRegister(k, 0x31, dateRegister(v.date));
    QByteArray millions(4, '\0');
    putLittle(millions, 0, std::uint32_t(v.millionsM1), 2);
    putLittle(millions, 2, std::uint32_t(v.millionsM2), 2);
    memory.write(0xF4, millions);
}

namespace {
using namespace scenariowords;

// The setters capture references into r, so the hash must be used while r lives, as both handlers
// below do within a single call.
QHash<QString, std::function<bool(const QString &)>> recordFields(RecordV3 &r)
{
    return {
        {"hour", number(r.hourByte)},
        {"Q1", number(r.Q1)},
        {"Q2", number(r.Q2)},
        {"M1", number(r.M1)},
        {"M2", number(r.M2)},
        {"T1", number(r.T1)},
        {"T2", number(r.T2)},
        {"P1", number(r.P1)},
        {"P2", number(r.P2)},
        {"Qk", number(r.Qk)},
        {"V", number(r.V)},
        {"err",
         [&r](const QString &w) {
             bool ok = false;
             // err is read as hexadecimal and kept to one byte: "81" gives 0x81, and "1FF" gives
             // 0xFF.
             r.err = w.toUInt(&ok, 16) & 0xFF;
             return ok;
         }},
    };
}
} // namespace

void registerGen3ScenarioKeywords()
{
    registerLiveScenarioKeywords();
    MeterScenario::registerKeyword(QStringLiteral("daily3"), [](MeterScenario &s, const QStringList &a, QString *e) {
        const auto date = a.isEmpty() ? std::nullopt : isoDate(a[0]);
        RecordV3 r;
        if (!date)
            return scenarioError(e, QStringLiteral("a date yyyy-mm-dd expected"));
        if (!readPairs(a.mid(1), recordFields(r), e))
            return false;
        writeDailyV3(s.memory, *date, r);
        return true;
    });
    MeterScenario::registerKeyword(QStringLiteral("hourly3"), [](MeterScenario &s, const QStringList &a, QString *e) {
        const auto date = a.isEmpty() ? std::nullopt : isoDate(a[0]);
        const int hour = a.size() > 1 ? a[1].toInt() : 0;
        RecordV3 r;
        // A missing or non-numeric hour reads as 0 and is rejected below. hourByte starts as the
        // hour, but an "hour" pair among the values can change the stored byte while the address
        // still follows this hour.
        r.hourByte = hour;
        if (!date || hour < 1 || hour > 24)
            return scenarioError(e, QStringLiteral("a date yyyy-mm-dd and an hour 1..24 expected"));
        if (!readPairs(a.mid(2), recordFields(r), e))
            return false;
        writeHourlyV3(s.memory, *date, hour, r);
        return true;
    });
    MeterScenario::registerKeyword(QStringLiteral("integrals3"),
                                   [](MeterScenario &s, const QStringList &a, QString *e) {
                                       IntegralsV3 v;
                                       v.date = a.isEmpty() ? QDate() : isoDate(a[0]).value_or(QDate());
                                       if (!v.date.isValid())
                                           return scenarioError(e, QStringLiteral("a date yyyy-mm-dd expected"));
                                       if (!readPairs(a.mid(1),
                                                      {{"M1", number(v.M1)},
                                                       {"Q1", number(v.Q1)},
                                                       {"M2", number(v.M2)},
                                                       {"Q2", number(v.Q2)},
                                                       {"V", number(v.V)},
                                                       {"millions1", number(v.millionsM1)},
                                                       {"millions2", number(v.millionsM2)}},
                                                      e))
                                           return false;
                                       writeIntegralsV3(s.memory, v);
                                       return true;
                                   });
}
