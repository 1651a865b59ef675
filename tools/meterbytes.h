#pragma once
// Small encoders the meter images share: little-endian words, BCD bytes
// and values kept as whole counts of their unit.

#include <QByteArray>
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

} // namespace meterbytes
