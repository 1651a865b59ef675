/*
 * Encodes RecordV1 values as 16-byte records and places them at the daily or hourly address of a
 * date. The daily and hourly writers encode with the matching head byte, then hand the bytes to
 * the raw writers, which only compute the address. The scenario keywords read a date, an optional
 * hour and name/value pairs into a RecordV1 and then call these writers.
 */
#include "meterimage_gen1.h"

#include "tools/meterbytes.h"
#include "tools/scenariowords.h"

using namespace meterbytes;
using namespace scenariowords;

QByteArray encodeRecordV1(unsigned head, const RecordV1 &r, double unit1, double unit2)
{
    QByteArray out(16, '\0');
    out[0] = char(head);
    // Counts in 1/unit: with unit1 0.1, Q1 31.3 becomes 313, stored as 0x39 0x01.
    putLittle(out, 1, scaled(r.Q1, 1.0 / unit1), 2);
    putLittle(out, 3, scaled(r.Q2, 1.0 / unit2), 2);
    putLittle(out, 5, scaled(r.M1, 1.0 / unit1), 2);
    putLittle(out, 7, scaled(r.M2, 1.0 / unit2), 2);
    // Temperatures in tenths: 85 becomes 850, stored as 0x52 0x03.
    putLittle(out, 9, scaled(r.T1, 10), 2);
    putLittle(out, 11, scaled(r.T2, 10), 2);
    // One byte each, in hundredths: 0.45 becomes 45.
    out[13] = char(scaled(r.P1, 100));
    out[14] = char(scaled(r.P2, 100));
    out[15] = char(r.err);
    return out;
}

void writeDailyV1(MeterMemory &memory, const QDate &date, const RecordV1 &r, double unit1, double unit2)
{
    writeDailyRawV1(memory, date, encodeRecordV1(dailyHead(date), r, unit1, unit2));
}

void writeHourlyV1(MeterMemory &memory, const QDate &date, int hour, const RecordV1 &r)
{
    // Hourly counts use 0.1 for both channels, whatever the daily units are.
    writeHourlyRawV1(memory, date, hour, encodeRecordV1(hourlyHead(date), r, 0.1, 0.1));
}

void writeDailyRawV1(MeterMemory &memory, const QDate &date, const QByteArray &bytes16)
{
    // 0x200 bytes per month and 16 per day: 15 March lands at 0x4000 + 2*0x200 + 14*16 = 0x44E0.
    memory.write(0x4000 + (date.month() - 1) * 0x200 + (date.day() - 1) * 16, bytes16);
}

void writeHourlyRawV1(MeterMemory &memory, const QDate &date, int hour, const QByteArray &bytes16)
{
    // 24 records of 16 bytes make 0x180 per day: hour 5 of day 15 lands at 0x1000 + 14*0x180 +
    // 4*16 = 0x2540.
    memory.write(0x1000 + (date.day() - 1) * 0x180 + (hour - 1) * 16, bytes16);
}

namespace {
// Each name is tied to a member of r, so the readPairs calls below fill r itself.
Fields recordFields(RecordV1 &r)
{
    return {
        {"Q1", number(r.Q1)}, {"Q2", number(r.Q2)}, {"M1", number(r.M1)},
        {"M2", number(r.M2)}, {"T1", number(r.T1)}, {"T2", number(r.T2)},
        {"P1", number(r.P1)}, {"P2", number(r.P2)}, {"err", errorByte(r.err)},
    };
}
} // namespace

void registerGen1ScenarioKeywords()
{
    MeterScenario::registerKeyword(QStringLiteral("daily1"), [](MeterScenario &s, const QStringList &a, QString *e) {
        const auto when = readWhen(a, false, e);
        RecordV1 r;
        // The units default to 0.1 and, like the record's values, can be changed by a pair in the
        // statement.
        double unit1 = 0.1, unit2 = 0.1;
        Fields fields = recordFields(r);
        fields.insert(QStringLiteral("unit1"), number(unit1));
        fields.insert(QStringLiteral("unit2"), number(unit2));
        // The date is the first argument; the hourly form takes date and hour, so its pairs start
        // one argument later.
        if (!when || !readPairs(a.mid(1), fields, e))
            return false;
        writeDailyV1(s.memory, when->date, r, unit1, unit2);
        return true;
    });
    MeterScenario::registerKeyword(QStringLiteral("hourly1"), [](MeterScenario &s, const QStringList &a, QString *e) {
        const auto when = readWhen(a, true, e);
        RecordV1 r;
        if (!when || !readPairs(a.mid(2), recordFields(r), e))
            return false;
        writeHourlyV1(s.memory, when->date, when->hour, r);
        return true;
    });
}
