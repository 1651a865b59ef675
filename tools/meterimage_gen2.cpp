/*
 * Encodes RecordV2 values as 32-byte records and the integral readings of meters of versions 2.x.
 * Record writers put heats and masses in as meterFloatBytes and hand the bytes to the generation-3
 * raw writers for placement. writeIntegralsV2 fills four K registers with fine parts, meter memory
 * at 0xE0 with the four totals and the date register. The scenario keywords registered here parse
 * a date and pairs and then call these writers; registering them also registers the live keywords.
 */
#include "meterimage_gen2.h"

#include "tools/meterbytes.h"
#include "tools/meterimage_gen3.h"
#include "tools/meterimage_live.h"
#include "tools/scenariowords.h"

using namespace meterbytes;
using namespace scenariowords;

QByteArray encodeRecordV2(unsigned head, const RecordV2 &r)
{
    // Bytes 25 to 31 stay zero.
    QByteArray out(32, '\0');
    out[0] = char(head);
    // Heats and masses go in as meter floats, unlike the 16-bit counts of version 1.
    out.replace(1, 4, meterFloatBytes(r.Q1));
    out.replace(5, 4, meterFloatBytes(r.Q2));
    out.replace(9, 4, meterFloatBytes(r.M1));
    out.replace(13, 4, meterFloatBytes(r.M2));
    // Temperature in tenths and pressure in hundredths, as in version 1: T1 85 gives 850, P1 0.45
    // gives 45.
    putLittle(out, 17, scaled(r.T1, 10), 2);
    putLittle(out, 19, scaled(r.T2, 10), 2);
    out[21] = char(scaled(r.P1, 100));
    out[22] = char(scaled(r.P2, 100));
    out[23] = char(r.err);
    out[24] = char(r.hourByte);
    return out;
}

void writeDailyV2(MeterMemory &memory, const QDate &date, const RecordV2 &r)
{
    // Version 2 records use the generation-3 placement, so both generations share one daily and
    // hourly layout.
    writeDailyRawV3(memory, date, encodeRecordV2(dailyHead(date), r));
}

void writeHourlyV2(MeterMemory &memory, const QDate &date, int hour, const RecordV2 &r)
{
    writeHourlyRawV3(memory, date, hour, encodeRecordV2(hourlyHead(date), r));
}

void writeIntegralsV2(MeterMemory &memory, const IntegralsV2 &v)
{
    const QChar k('K');
    // The fine part's 24 bits stand in the order B1 B0 B2 (middle, high, low).
    auto fineRegister = [&](int address, double fine) {
        // Millionths: 0.123456 gives 123456 = 0x01E240, written as the bytes 0xE2, 0x01, 0x40.
        const unsigned count = scaled(fine, 1000000.0);
        QByteArray b(5, '\0');
        b[0] = char((count >> 8) & 0xFF);
        b[1] = char((count >> 16) & 0xFF);
        b[2] = char(count & 0xFF);
        memory.setRegister(k, address, b);
    };
    fineRegister(0x18, v.fineM1);
    fineRegister(0x19, v.fineQ1);
    fineRegister(0x1A, v.fineM2);
    fineRegister(0x1B, v.fineQ2);
    // The four totals follow one another at 0xE0 in the order M1, Q1, M2, Q2.
    memory.write(0xE0, meterFloatBytes(v.M1) + meterFloatBytes(v.Q1) + meterFloatBytes(v.M2) + meterFloatBytes(v.Q2));
    // An invalid date leaves the register all zero.
    memory.setRegister(k, 0x2A, dateRegister(v.date));
}

namespace {
Fields recordFields(RecordV2 &r)
{
    return {
        {"hour", number(r.hourByte)}, {"Q1", number(r.Q1)},      {"Q2", number(r.Q2)}, {"M1", number(r.M1)},
        {"M2", number(r.M2)},         {"T1", number(r.T1)},      {"T2", number(r.T2)}, {"P1", number(r.P1)},
        {"P2", number(r.P2)},         {"err", errorByte(r.err)},
    };
}

// A record statement: the date (and hour), then the record's values.
MeterScenario::Handler recordStatement(bool hourly)
{
    return [hourly](MeterScenario &s, const QStringList &a, QString *e) {
        const auto when = readWhen(a, hourly, e);
        RecordV2 r;
        // Taken from the statement's hour before the pairs are read, so an "hour" pair can still
        // replace it; daily records start at 0, and when there is no date or hour it starts at 0
        // as well.
        r.hourByte = when ? when->hour : 0;
        // Hourly statements carry the date and the hour before their pairs, daily ones only the
        // date.
        if (!when || !readPairs(a.mid(hourly ? 2 : 1), recordFields(r), e))
            return false;
        if (hourly)
            writeHourlyV2(s.memory, when->date, when->hour, r);
        else
            writeDailyV2(s.memory, when->date, r);
        return true;
    };
}
} // namespace

void registerGen2ScenarioKeywords()
{
    // Registering the version 2 keywords also brings in the live ones.
    registerLiveScenarioKeywords();
    MeterScenario::registerKeyword(QStringLiteral("daily2"), recordStatement(false));
    MeterScenario::registerKeyword(QStringLiteral("hourly2"), recordStatement(true));
    MeterScenario::registerKeyword(QStringLiteral("integrals2"),
                                   [](MeterScenario &s, const QStringList &a, QString *e) {
                                       const auto when = readWhen(a, false, e);
                                       IntegralsV2 v;
                                       if (!when || !readPairs(a.mid(1),
                                                               {{"M1", number(v.M1)},
                                                                {"Q1", number(v.Q1)},
                                                                {"M2", number(v.M2)},
                                                                {"Q2", number(v.Q2)},
                                                                {"fineM1", number(v.fineM1)},
                                                                {"fineQ1", number(v.fineQ1)},
                                                                {"fineM2", number(v.fineM2)},
                                                                {"fineQ2", number(v.fineQ2)}},
                                                               e))
                                           return false;
                                       // The date comes from the statement's first argument, not
                                       // from a pair.
                                       v.date = when->date;
                                       writeIntegralsV2(s.memory, v);
                                       return true;
                                   });
}
