#pragma once
// The memory of a simulated RK-52 as the test meter serves it.
//  - 'J' requests read 16 bytes of a flat byte memory (64 KiB) starting at
//    the request's address; archive records and long identification
//    registers live there. A 32-byte record is two 'J' reads, at the address
//    and at the address + 16.
//  - 'K' and 'L' requests read a 5-byte register by address from their own
//    register maps (short registers and current flows).
// Unset memory reads as 0xFF (erased flash); an unset register is silence.

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QString>
#include <optional>

class MeterMemory {
public:
    MeterMemory();

    // Flat memory for 'J'.
    void write(int address, const QByteArray &bytes);
    // Same, from hex text ("0102A0...").
    void writeHex(int address, const QString &hex);
    QByteArray read(int address, int count) const;

    // 5-byte registers for 'K' and 'L'.
    void setRegister(QChar letter, int address, const QByteArray &bytes5);
    void setRegisterHex(QChar letter, int address, const QString &hex10);

    // Payload of a request: 16 bytes for 'J', 5 for 'K'/'L'; nothing when
    // the meter would stay silent (unknown letter, unset register).
    std::optional<QByteArray> payload(int address, QChar letter) const;
    // The payload as the meter sends it: upper-case hex.
    std::optional<QString> payloadHex(int address, QChar letter) const;

private:
    QByteArray m_flat;
    QHash<int, QByteArray> m_k;
    QHash<int, QByteArray> m_l;
};

// A parsed request " @NNAAAAL" (the leading blank optional).
struct ParsedRequest {
    int nomer = -1;
    int address = -1;
    QChar letter;
};
std::optional<ParsedRequest> parseMeterRequest(const QString &text);
