#pragma once
// The meter's value encodings inside a reply payload (upper-case hex text,
// two characters a byte, first byte first). Pure functions over text: no
// port, database or window here.
//
//   byte            B0
//   16-bit          B0 + 256*B1                (low byte first)
//   24-bit          B0 + 256*B1 + 65536*B2     (low byte first)
//   24-bit fine     65536*B1 + 256*B0 + B2     (order B1 B0 B2)
//   MeterFloat      word B1 B0 B3 B2, exponent in the top byte, bias 128
//   BCD byte        the two characters as decimal digits
//   digit byte      the second character alone
//   nibble byte     each character as one hex digit

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace codec {

// The meter's 32-bit real: exponent e (bits 31-24, bias 128; 0 means 0.0),
// sign bit 23, 23-bit mantissa behind a hidden 1. Returned in single
// precision, rounded to nearest.
float DecodeMeterFloat(std::uint64_t word);

// The error byte as 8 characters '0'/'1', most significant bit first.
QString ByteToBitText(unsigned byte);
inline QString ErrorBitText(unsigned byte) { return ByteToBitText(byte); }

// A hexadecimal digit's value (upper or lower case); -1 for another character.
inline int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
// Hex text (no "0x") to a value; nothing when any character is not a hex digit.
std::optional<std::uint64_t> hexValue(QStringView text);
// A conversion with a default: -1 when not hexadecimal.
std::int64_t hexValueOr(QStringView text, std::int64_t fallback = -1);
// Two characters as decimal digits; -1 when not decimal.
int bcdValue(QStringView twoChars);

// Field readers: `payload` is the reply payload, `byteIndex` counts bytes
// from 0. Each returns nothing when the field is outside the payload or not
// hexadecimal.
std::optional<unsigned> byteAt(QStringView payload, int byteIndex);
std::optional<unsigned> word16(QStringView payload, int byteIndex);
std::optional<unsigned> word24(QStringView payload, int byteIndex);
std::optional<unsigned> fine24(QStringView payload, int byteIndex);
// The 32-bit word of a MeterFloat field (bytes B1 B0 B3 B2).
std::optional<std::uint32_t> meterFloatWord(QStringView payload, int byteIndex);
std::optional<float> meterFloat(QStringView payload, int byteIndex);

} // namespace codec
