#pragma once
// Builds the memory of a simulated meter of version 3.0 and later from plain
// values: daily and hourly archive records and the integral registers. The
// encodings are the meter's own (MeterFloat, little-endian words, BCD date).

#include "tools/metermemory.h"

#include <QByteArray>
#include <QDate>
#include <cstdint>

// The meter's 32-bit real for a value (exponent in the top byte, bias 128).
std::uint32_t encodeMeterFloat(float value);
// Its four payload bytes B0 B1 B2 B3 (the word is B1 B0 B3 B2).
QByteArray meterFloatBytes(float value);

// The values of one archive record.
struct RecordV3 {
    int hourByte = 0; // byte 1 (kept by daily rows)
    float Q1 = 0, Q2 = 0, M1 = 0, M2 = 0, Qk = 0;
    double T1 = 0, T2 = 0; // degC, kept to 0.1
    double P1 = 0, P2 = 0; // MPa, kept to 0.01
    double V = 0;          // m3, kept to 0.1
    unsigned err = 0;
};

// The 32 bytes of a record whose byte 0 is `head`.
QByteArray encodeRecordV3(unsigned head, const RecordV3 &r);
// Daily record of a date: byte 0 the year's last two digits as BCD.
void writeDailyV3(MeterMemory &memory, const QDate &date, const RecordV3 &r);
// Hourly record of a date and hour: byte 0 month (high digit), year mod 10.
void writeHourlyV3(MeterMemory &memory, const QDate &date, int hour, const RecordV3 &r);
// Raw 32 bytes at the daily or hourly place (erased or foreign records).
void writeDailyRawV3(MeterMemory &memory, const QDate &date, const QByteArray &bytes32);
void writeHourlyRawV3(MeterMemory &memory, const QDate &date, int hour, const QByteArray &bytes32);

// The integral values a meter of version 3.0 and later reports.
struct IntegralsV3 {
    float M1 = 0, Q1 = 0, M2 = 0, Q2 = 0;
    float V = 0;                        // m3; the register holds ten times this
    QDate date;                         // the meter's own current date
    int millionsM1 = 0, millionsM2 = 0; // version 3.7 and later
};
void writeIntegralsV3(MeterMemory &memory, const IntegralsV3 &values);

// Adds to the test meter's scenario files (names and values as above):
//   daily3 2023-05-15 hour 24 Q1 27.5 M1 1249.56 T1 81.5 P1 0.45 Q2 9.25
//          M2 1245.5 T2 55 P2 0.31 Qk 3.25 V 123.4 err 81
//   hourly3 2023-05-16 1 Q1 0.63 M1 66 ...        (date, hour, values)
//   integrals3 2023-05-17 M1 1234.5 Q1 456.25 M2 1200.75 Q2 300.5 V 100
//              millions1 3 millions2 1
// Values left out are 0; err is hexadecimal.
void registerGen3ScenarioKeywords();
