#pragma once
// The live registers a simulated meter shows its statistics windows, from
// plain values. Totals come from the integral statements (integrals2 for
// two-channel meters: block 0xE0 and the fine parts; integrals3 for
// three-channel ones: 0x29-0x2D and the millions at 0xF4/0xF6).
//
// Two-channel meters:
//   K 0010/0014  temperature-sensor code, 16 bits low byte first
//   K 0011       pressure p1 in hundredths of MPa, 16 bits low byte first
//   K 0015       pressure p2 in hundredths of MPa, byte 0
//   L 0000/0001  mass flows, L 0002/0003 heat powers: six decimal digits
//                dd dd.d ddd as bytes 2, 1, 0 ("123.456" is 56 34 12)
// Three-channel meters:
//   K 002E       status bytes of channel 1 (byte 2) and channel 2 (byte 3)
//   K 0035       fine part of the cold-water volume, a 32-bit count whose
//                bytes stand in the order B1 B0 B3 B2
//   K 000D       cold-water temperature in whole degrees, byte 0

#include "tools/metermemory.h"

#include <QByteArray>
#include <cstdint>

struct LiveValuesV2 {
    int t1Code = 0x2500, t2Code = 0x2500;
    double p1 = 0, p2 = 0;
    double m1 = 0, q1 = 0, m2 = 0, q2 = 0;
};
void writeLiveV2(MeterMemory &memory, const LiveValuesV2 &values);

struct LiveValuesV3 {
    unsigned status1 = 0, status2 = 0;
    std::uint32_t fine = 0;
    int coldTemperature = 0;
};
void writeLiveV3(MeterMemory &memory, const LiveValuesV3 &values);

// The payload bytes of a flow register for a value below 1000.
QByteArray flowBytes(double value);
// The 5 bytes of a 32-bit count as register 0x35 holds it.
QByteArray count32Bytes(std::uint32_t value);

// Scenario statements (see meterscenario.h); codes and status bytes in hex:
//   live2 t1code 2D80 t2code 2A00 p1 0.64 p2 0.31 m1 12.345 q1 0.678 m2 11.5 q2 0.25
//   live3 status1 24 status2 03 fine 1000 coldtemp 7
void registerLiveScenarioKeywords();
