#pragma once
// Builds the memory of a simulated two-channel meter of versions 2.x from
// plain values: daily and hourly archive records and the integral
// registers. Its archive records lie where those of version 3.0 and later
// do (writeDailyRawV3 / writeHourlyRawV3 place raw ones); its daily area
// overlaps the hourly area of versions 1.x, so each generation gets an
// image of its own.

#include "tools/metermemory.h"

#include <QByteArray>
#include <QDate>

// The values of one archive record.
struct RecordV2 {
    int hourByte = 0; // byte 24 (kept by daily rows)
    float Q1 = 0, Q2 = 0, M1 = 0, M2 = 0;
    double T1 = 0, T2 = 0; // degC, kept to 0.1
    double P1 = 0, P2 = 0; // MPa, kept to 0.01
    unsigned err = 0;
};

// The 32 bytes of a record whose byte 0 is `head`.
QByteArray encodeRecordV2(unsigned head, const RecordV2 &r);
// Daily record of a date: byte 0 the year's last two digits as BCD.
void writeDailyV2(MeterMemory &memory, const QDate &date, const RecordV2 &r);
// Hourly record of a date and hour: byte 0 month (high digit), year mod 10.
void writeHourlyV2(MeterMemory &memory, const QDate &date, int hour, const RecordV2 &r);

// The integral values a two-channel meter reports: each total is a
// MeterFloat block value plus a fine part below 16.777215 (millionths).
struct IntegralsV2 {
    float M1 = 0, Q1 = 0, M2 = 0, Q2 = 0;
    double fineM1 = 0, fineQ1 = 0, fineM2 = 0, fineQ2 = 0;
    QDate date; // the meter's own current date
};
void writeIntegralsV2(MeterMemory &memory, const IntegralsV2 &values);

// Scenario statements (see meterscenario.h), values as "name number" pairs:
//   daily2 2009-03-15 hour 12 Q1 12.5 Q2 2.25 M1 250 M2 248 T1 85 T2 47 P1 0.45 P2 0.31 err 00
//   hourly2 2012-06-15 7 Q1 12.5 ...
//   integrals2 2009-05-12 M1 50000 fineM1 0.123456 Q1 ... fineQ1 ... M2 ... fineM2 ... Q2 ... fineQ2 ...
void registerGen2ScenarioKeywords();
