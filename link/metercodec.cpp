/*
 * Decodes the hex payloads of meter replies, two hex characters per byte. byteAt and bytesFrom
 * pick bytes by index, and word16, word24, fine24 and meterFloatWord join them, each in its own
 * byte order. meterFloat hands the 32-bit word to DecodeMeterFloat.
 */
#include "metercodec.h"

#include <array>
#include <cmath>

namespace codec {

float DecodeMeterFloat(std::uint64_t word)
{
    const std::uint32_t w = static_cast<std::uint32_t>(word & 0xFFFFFFFFu);
    // Bits 31-24 are the exponent biased by 128, bit 23 is the sign and bits 22-0 are the fraction
    // after an implied 1. So 0x81000000 is 2.0, 0x80800000 is -1.0, and an exponent of 0 gives
    // zero.
    const unsigned e = w >> 24;
    if (e == 0)
        return 0.0f;
    const bool negative = (w >> 23) & 1u;
    const std::uint32_t m = w & 0x7FFFFFu;
    const long double mant = 1.0L + static_cast<long double>(m) / 8388608.0L;
    const long double v = std::ldexp(mant, int(e) - 128) * (negative ? -1.0L : 1.0L);
    return static_cast<float>(v);
}

QString ByteToBitText(unsigned byte)
{
    QString out(8, QLatin1Char('0'));
    // Bits are written most significant first, and only the low eight are used: 5 gives
    // "00000101".
    for (int i = 7; i >= 0; --i) {
        if (byte & 1u)
            out[i] = QLatin1Char('1');
        byte >>= 1;
    }
    return out;
}

std::optional<std::uint64_t> hexValue(QStringView text)
{
    // At most 16 digits fit in 64 bits. Empty text, which bytesAt returns for a field out of
    // range, gives no value. "1A" gives 26.
    if (text.isEmpty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = (v << 4) | unsigned(d);
    }
    return v;
}

std::int64_t hexValueOr(QStringView text, std::int64_t fallback)
{
    const auto v = hexValue(text);
    return v ? static_cast<std::int64_t>(*v) : fallback;
}

int bcdValue(QStringView t)
{
    // isDigit also accepts the digits of other scripts, hence the extra test against '9'. "42"
    // gives 42, and anything else gives -1.
    if (t.size() != 2 || !t[0].isDigit() || !t[1].isDigit() || t[0].unicode() > '9' || t[1].unicode() > '9')
        return -1;
    return (t[0].unicode() - '0') * 10 + (t[1].unicode() - '0');
}

namespace {
QStringView bytesAt(QStringView payload, int byteIndex, int count)
{
    // Byte n is characters 2n and 2n+1. In an 8-character payload byte 3 is the last, and byte 4
    // gives an empty view.
    if (byteIndex < 0 || 2 * (byteIndex + count) > payload.size())
        return {};
    return payload.mid(2 * byteIndex, 2 * count);
}

// The N bytes from `byteIndex` on, in payload order.
template <std::size_t N> std::optional<std::array<unsigned, N>> bytesFrom(QStringView payload, int byteIndex)
{
    std::array<unsigned, N> b{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto v = byteAt(payload, byteIndex + int(i));
        if (!v)
            return std::nullopt;
        b[i] = *v;
    }
    return b;
}
} // namespace

std::optional<unsigned> byteAt(QStringView payload, int byteIndex)
{
    // A field outside the payload is empty text, which is no hex value.
    const auto v = hexValue(bytesAt(payload, byteIndex, 1));
    if (!v)
        return std::nullopt;
    return unsigned(*v);
}

std::optional<unsigned> word16(QStringView payload, int byteIndex)
{
    const auto b = bytesFrom<2>(payload, byteIndex);
    if (!b)
        return std::nullopt;
    // The word is little-endian: bytes 34 12 give 0x1234.
    return (*b)[0] + 256u * (*b)[1];
}

std::optional<unsigned> word24(QStringView payload, int byteIndex)
{
    const auto b = bytesFrom<3>(payload, byteIndex);
    if (!b)
        return std::nullopt;
    return (*b)[0] + 256u * (*b)[1] + 65536u * (*b)[2];
}

std::optional<unsigned> fine24(QStringView payload, int byteIndex)
{
    const auto b = bytesFrom<3>(payload, byteIndex);
    if (!b)
        return std::nullopt;
    // Byte 1 is the high byte, then byte 0, then byte 2: bytes 01 02 03 give 0x020103.
    return 65536u * (*b)[1] + 256u * (*b)[0] + (*b)[2];
}

std::optional<std::uint32_t> meterFloatWord(QStringView payload, int byteIndex)
{
    const auto b = bytesFrom<4>(payload, byteIndex);
    if (!b)
        return std::nullopt;
    const auto [b0, b1, b2, b3] = *b;
    // Each byte pair is swapped: payload "00810000" gives 0x81000000, which decodes to 2.0.
    return (std::uint32_t(b1) << 24) | (std::uint32_t(b0) << 16) | (std::uint32_t(b3) << 8) | std::uint32_t(b2);
}

std::optional<float> meterFloat(QStringView payload, int byteIndex)
{
    const auto w = meterFloatWord(payload, byteIndex);
    if (!w)
        return std::nullopt;
    return DecodeMeterFloat(*w);
}

} // namespace codec
