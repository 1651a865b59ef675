#pragma once
// Builds the memory of a simulated two-channel meter of versions 1.x from
// plain values: daily and hourly archive records of 16 bytes.
//   daily record of day D of month M:  0x4000 + (M-1)*0x200 + (D-1)*16
//   hourly record of hour H of day D:  0x1000 + (D-1)*0x180 + (H-1)*16
// The hourly area overlaps the daily area of versions 2.x and later, so
// each generation gets an image of its own.
//
// Heats and masses are kept as 16-bit counts: daily ones in the unit of
// their channel's flow scale (0.01, 0.1 or 1), hourly ones always in 0.1.

#include "tools/metermemory.h"

#include <QByteArray>
#include <QDate>

struct RecordV1 {
    double Q1 = 0, Q2 = 0, M1 = 0, M2 = 0;
    double T1 = 0, T2 = 0; // degC, kept to 0.1
    double P1 = 0, P2 = 0; // MPa, kept to 0.01
    unsigned err = 0;
};

// The 16 bytes of a record whose byte 0 is `head`, the heats and masses of
// channel 1 counted in `unit1`, those of channel 2 in `unit2`.
QByteArray encodeRecordV1(unsigned head, const RecordV1 &r, double unit1, double unit2);
// Daily record of a date: byte 0 the year's last two digits as BCD.
void writeDailyV1(MeterMemory &memory, const QDate &date, const RecordV1 &r, double unit1, double unit2);
// Hourly record of a date and hour: byte 0 month (high digit), year mod 10.
void writeHourlyV1(MeterMemory &memory, const QDate &date, int hour, const RecordV1 &r);
// Raw 16 bytes at the daily or hourly place (erased or foreign records).
void writeDailyRawV1(MeterMemory &memory, const QDate &date, const QByteArray &bytes16);
void writeHourlyRawV1(MeterMemory &memory, const QDate &date, int hour, const QByteArray &bytes16);

// Scenario statements (see meterscenario.h), values as "name number" pairs;
// unit1 and unit2 (default 0.1) are the units of the daily counts:
//   daily1 2009-03-15 unit1 0.1 unit2 0.01 Q1 31.3 Q2 5.54 M1 250 M2 12.02 T1 85 T2 47 P1 0.45 P2 0.31 err 00
//   hourly1 2009-03-15 5 Q1 98.7 ...
void registerGen1ScenarioKeywords();
