#include "meterimage_gen1.h"

#include "tools/meterbytes.h"

using namespace meterbytes;

QByteArray encodeRecordV1(unsigned head, const RecordV1 &r, double unit1, double unit2)
{
    QByteArray out(16, '\0');
    out[0] = char(head);
    putLittle(out, 1, scaled(r.Q1, 1.0 / unit1), 2);
    putLittle(out, 3, scaled(r.Q2, 1.0 / unit2), 2);
    putLittle(out, 5, scaled(r.M1, 1.0 / unit1), 2);
    putLittle(out, 7, scaled(r.M2, 1.0 / unit2), 2);
    putLittle(out, 9, scaled(r.T1, 10), 2);
    putLittle(out, 11, scaled(r.T2, 10), 2);
    out[13] = char(scaled(r.P1, 100));
    out[14] = char(scaled(r.P2, 100));
    out[15] = char(r.err);
    return out;
}

void writeDailyV1(MeterMemory &memory, const QDate &date, const RecordV1 &r, double unit1, double unit2)
{
    writeDailyRawV1(memory, date, encodeRecordV1(bcd(date.year() % 100), r, unit1, unit2));
}

void writeHourlyV1(MeterMemory &memory, const QDate &date, int hour, const RecordV1 &r)
{
    writeHourlyRawV1(memory, date, hour, encodeRecordV1(unsigned(date.month() * 16 + date.year() % 10), r, 0.1, 0.1));
}

void writeDailyRawV1(MeterMemory &memory, const QDate &date, const QByteArray &bytes16)
{
    memory.write(0x4000 + (date.month() - 1) * 0x200 + (date.day() - 1) * 16, bytes16);
}

void writeHourlyRawV1(MeterMemory &memory, const QDate &date, int hour, const QByteArray &bytes16)
{
    memory.write(0x1000 + (date.day() - 1) * 0x180 + (hour - 1) * 16, bytes16);
}
