#pragma once
// The meter of the poll tests: version 3.7, factory number 12345678,
// network number 5, heat variant 1; daily records of 15-17 May 2023,
// hourly records of hours 1-3 of 16 and 17 May, integral values of 17 May.

#include "tools/identimage.h"
#include "tools/meterimage_gen3.h"
#include "tools/testmeter.h"

namespace pollscenario {

constexpr int kNomer = 5;
inline const QString kSerial = QStringLiteral("12345678");

inline RecordV3 daily(int day)
{
    RecordV3 r;
    r.hourByte = 24;
    r.Q1 = 12.5f + day;
    r.Q2 = 9.25f;
    r.M1 = 1234.56f + day;
    r.M2 = 1230.5f + day;
    r.T1 = 80.0 + day * 0.1;
    r.T2 = 55.0;
    r.P1 = 0.45;
    r.P2 = 0.31;
    r.Qk = 3.25f;
    r.V = 123.4;
    r.err = 0x81;
    return r;
}

inline RecordV3 hourly(int day, int hour)
{
    RecordV3 r;
    r.hourByte = hour;
    r.Q1 = 0.5f + hour * 0.125f;
    r.Q2 = 0.25f;
    r.M1 = 50.0f + day;
    r.M2 = 49.0f + day;
    r.T1 = 70.3;
    r.T2 = 45.1;
    r.P1 = 0.45;
    r.P2 = 0.31;
    r.Qk = 10.25f;
    r.V = 12.3;
    return r;
}

inline IntegralsV3 integrals()
{
    IntegralsV3 v;
    v.M1 = 1234.5f;
    v.Q1 = 456.25f;
    v.M2 = 1200.75f;
    v.Q2 = 300.5f;
    v.V = 100.0f;
    v.date = QDate(2023, 5, 17);
    v.millionsM1 = 3;
    v.millionsM2 = 1;
    return v;
}

inline void fill(MeterMemory &m)
{
    for (int day = 15; day <= 17; ++day)
        writeDailyV3(m, QDate(2023, 5, day), daily(day));
    for (int day = 16; day <= 17; ++day)
        for (int hour = 1; hour <= 3; ++hour)
            writeHourlyV3(m, QDate(2023, 5, day), hour, hourly(day, hour));
    writeIntegralsV3(m, integrals());
}

// The scenario's meter, identified as IdentImage{} has it, started on a
// pseudo-terminal; false, with the reason in `why`, when none can be had.
inline bool startMeter(TestMeter &meter, QString *why)
{
    MeterMemory memory;
    fill(memory);
    writeIdentRegisters(memory, IdentImage{});
    meter.setNetworkNumber(kNomer);
    meter.setMemory(memory);
    return meter.start(why);
}

} // namespace pollscenario
