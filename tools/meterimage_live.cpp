/*
 * Encodes the live values a meter shows in its statistics windows into 'K' and 'L' registers, and
 * adds the live2 and live3 scenario statements. Each statement fills a LiveValues struct from
 * name-value pairs and then calls one write function, which rewrites all of that generation's
 * registers, so fields left out are written with their defaults.
 */
#include "meterimage_live.h"

#include "tools/meterbytes.h"
#include "tools/scenariowords.h"

#include <cmath>

using namespace meterbytes;
using namespace scenariowords;

QByteArray flowBytes(double value)
{
    // Six decimal digits, three of them behind the point, as BCD.
    const unsigned digits = unsigned(std::llround(value * 1000.0)) % 1000000u;
    // Example: 123.456 gives 123456 and the bytes 56 34 12 00 00. A value of 1000 or more wraps,
    // so 1234.5 reads back as 234.500.
    QByteArray b(5, '\0');
    b[0] = char(bcd(int(digits % 100)));
    b[1] = char(bcd(int(digits / 100 % 100)));
    b[2] = char(bcd(int(digits / 10000)));
    return b;
}

QByteArray count32Bytes(std::uint32_t value)
{
    QByteArray b(5, '\0');
    // Same byte order as meterFloatBytes: 0x12345678 gives 34 12 78 56 00.
    b[0] = char((value >> 16) & 0xFF);
    b[1] = char(value >> 24);
    b[2] = char(value & 0xFF);
    b[3] = char((value >> 8) & 0xFF);
    return b;
}

void writeLiveV2(MeterMemory &memory, const LiveValuesV2 &v)
{
    const QChar k('K'), l('L');
    // Keeps only the low 16 bits, low byte first, in a five-byte register.
    auto word = [](unsigned value) {
        QByteArray b(5, '\0');
        putLittle(b, 0, value & 0xFFFF, 2);
        return b;
    };
    memory.setRegister(k, 0x10, word(unsigned(v.t1Code)));
    memory.setRegister(k, 0x14, word(unsigned(v.t2Code)));
    memory.setRegister(k, 0x11, word(scaled(v.p1, 100)));
    QByteArray p2(5, '\0');
    p2[0] = char(scaled(v.p2, 100));
    memory.setRegister(k, 0x15, p2);
    memory.setRegister(l, 0x00, flowBytes(v.m1));
    memory.setRegister(l, 0x01, flowBytes(v.m2));
    memory.setRegister(l, 0x02, flowBytes(v.q1));
    memory.setRegister(l, 0x03, flowBytes(v.q2));
}

void writeLiveV3(MeterMemory &memory, const LiveValuesV3 &v)
{
    const QChar k('K');
    QByteArray status(5, '\0');
    status[2] = char(v.status1);
    status[3] = char(v.status2);
    memory.setRegister(k, 0x2E, status);
    memory.setRegister(k, 0x35, count32Bytes(v.fine));
    QByteArray temperature(5, '\0');
    temperature[0] = char(v.coldTemperature);
    memory.setRegister(k, 0x0D, temperature);
}

namespace {
template <typename T> std::function<bool(const QString &)> hexNumber(T &target)
{
    // On a malformed word the target is set to 0 and false is returned; "2D80" gives 0x2D80.
    return [&target](const QString &word) {
        bool ok = false;
        target = T(word.toUInt(&ok, 16));
        return ok;
    };
}
} // namespace

void registerLiveScenarioKeywords()
{
    MeterScenario::registerKeyword(QStringLiteral("live2"), [](MeterScenario &s, const QStringList &a, QString *e) {
        LiveValuesV2 v;
        if (!readPairs(a,
                       {{"t1code", hexNumber(v.t1Code)},
                        {"t2code", hexNumber(v.t2Code)},
                        {"p1", number(v.p1)},
                        {"p2", number(v.p2)},
                        {"m1", number(v.m1)},
                        {"q1", number(v.q1)},
                        {"m2", number(v.m2)},
                        {"q2", number(v.q2)}},
                       e))
            return false;
        writeLiveV2(s.memory, v);
        return true;
    });
    MeterScenario::registerKeyword(QStringLiteral("live3"), [](MeterScenario &s, const QStringList &a, QString *e) {
        LiveValuesV3 v;
        if (!readPairs(a,
                       {{"status1", hexNumber(v.status1)},
                        {"status2", hexNumber(v.status2)},
                        {"fine", number(v.fine)},
                        {"coldtemp", number(v.coldTemperature)}},
                       e))
            return false;
        writeLiveV3(s.memory, v);
        return true;
    });
}
