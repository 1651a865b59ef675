#include "metercodec.h"

#include <cmath>

namespace codec {

float DecodeMeterFloat(std::uint64_t word)
{
    const std::uint32_t w = static_cast<std::uint32_t>(word & 0xFFFFFFFFu);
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
    for (int i = 7; i >= 0; --i) {
        if (byte & 1u)
            out[i] = QLatin1Char('1');
        byte >>= 1;
    }
    return out;
}

std::optional<std::uint64_t> hexValue(QStringView text)
{
    if (text.isEmpty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    for (QChar c : text) {
        const ushort u = c.unicode();
        unsigned d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else
            return std::nullopt;
        v = (v << 4) | d;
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
    if (t.size() != 2 || !t[0].isDigit() || !t[1].isDigit() || t[0].unicode() > '9' || t[1].unicode() > '9')
        return -1;
    return (t[0].unicode() - '0') * 10 + (t[1].unicode() - '0');
}

namespace {
QStringView bytesAt(QStringView payload, int byteIndex, int count)
{
    if (byteIndex < 0 || 2 * (byteIndex + count) > payload.size())
        return {};
    return payload.mid(2 * byteIndex, 2 * count);
}
} // namespace

std::optional<unsigned> byteAt(QStringView payload, int byteIndex)
{
    const auto t = bytesAt(payload, byteIndex, 1);
    if (t.isEmpty())
        return std::nullopt;
    const auto v = hexValue(t);
    if (!v)
        return std::nullopt;
    return unsigned(*v);
}

std::optional<unsigned> word16(QStringView payload, int byteIndex)
{
    const auto b0 = byteAt(payload, byteIndex), b1 = byteAt(payload, byteIndex + 1);
    if (!b0 || !b1)
        return std::nullopt;
    return *b0 + 256u * *b1;
}

std::optional<unsigned> word24(QStringView payload, int byteIndex)
{
    const auto b0 = byteAt(payload, byteIndex), b1 = byteAt(payload, byteIndex + 1),
               b2 = byteAt(payload, byteIndex + 2);
    if (!b0 || !b1 || !b2)
        return std::nullopt;
    return *b0 + 256u * *b1 + 65536u * *b2;
}

std::optional<unsigned> fine24(QStringView payload, int byteIndex)
{
    const auto b0 = byteAt(payload, byteIndex), b1 = byteAt(payload, byteIndex + 1),
               b2 = byteAt(payload, byteIndex + 2);
    if (!b0 || !b1 || !b2)
        return std::nullopt;
    return 65536u * *b1 + 256u * *b0 + *b2;
}

std::optional<std::uint32_t> meterFloatWord(QStringView payload, int byteIndex)
{
    const auto b0 = byteAt(payload, byteIndex), b1 = byteAt(payload, byteIndex + 1),
               b2 = byteAt(payload, byteIndex + 2), b3 = byteAt(payload, byteIndex + 3);
    if (!b0 || !b1 || !b2 || !b3)
        return std::nullopt;
    return (std::uint32_t(*b1) << 24) | (std::uint32_t(*b0) << 16) | (std::uint32_t(*b3) << 8) | std::uint32_t(*b2);
}

std::optional<float> meterFloat(QStringView payload, int byteIndex)
{
    const auto w = meterFloatWord(payload, byteIndex);
    if (!w)
        return std::nullopt;
    return DecodeMeterFloat(*w);
}

} // namespace codec
