/*
 * Holds the simulated meter's memory: a 64 KiB flat byte image for 'J' reads and two maps of
 * five-byte 'K' and 'L' registers. It also parses the request text that selects among them.
 * payload picks the store by the request's letter, and payloadHex formats the answer.
 */
#include "metermemory.h"

MeterMemory::MeterMemory() : m_flat(0x10000, char(0xFF)) {}

void MeterMemory::write(int address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        m_flat[(address + i) & 0xFFFF] = bytes[i];
}

void MeterMemory::writeHex(int address, const QString &hex) { write(address, QByteArray::fromHex(hex.toLatin1())); }

QByteArray MeterMemory::read(int address, int count) const
{
    QByteArray out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(m_flat[(address + i) & 0xFFFF]);
    return out;
}

// Longer input is cut to 5 bytes and shorter input is padded with zeros. A later call for the same
// address replaces the earlier one.
void MeterMemory::setRegister(QChar letter, int address, const QByteArray &bytes5)
{
    (letter == QLatin1Char('L') ? m_l : m_k).insert(address, bytes5.left(5).leftJustified(5, '\0'));
}

void MeterMemory::setRegisterHex(QChar letter, int address, const QString &hex10)
{
    setRegister(letter, address, QByteArray::fromHex(hex10.toLatin1()));
}

std::optional<QByteArray> MeterMemory::payload(int address, QChar letter) const
{
    // 'J' always answers from the flat image, whether or not anything was written there.
    if (letter == QLatin1Char('J'))
        return read(address, 16);
    const auto &map = letter == QLatin1Char('L') ? m_l : m_k;
    if (letter != QLatin1Char('K') && letter != QLatin1Char('L'))
        return std::nullopt;
    auto it = map.constFind(address);
    if (it == map.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> MeterMemory::payloadHex(int address, QChar letter) const
{
    const auto p = payload(address, letter);
    if (!p)
        return std::nullopt;
    return QString::fromLatin1(p->toHex().toUpper());
}

std::optional<ParsedRequest> parseMeterRequest(const QString &text)
{
    QString t = text;
    if (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    // Example: " @05A1F0J" gives network number 5, address 0xA1F0 and letter 'J'. The text must be
    // exactly eight characters once one leading blank is dropped.
    if (t.size() != 8 || t[0] != QLatin1Char('@'))
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    ParsedRequest r;
    r.nomer = t.mid(1, 2).toInt(&ok1, 10);
    r.address = t.mid(3, 4).toInt(&ok2, 16);
    r.letter = t[7];
    if (!ok1 || !ok2)
        return std::nullopt;
    return r;
}
