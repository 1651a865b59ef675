#pragma once
// The live values of the statistics windows: which registers each reader
// requests, how each payload is decoded and which text each value line
// gets. The readers return the texts of their lines, or nothing when the
// register read ended them (then none of their lines is shown); the windows
// only put the texts into their labels.
//
// Payload characters are counted from 1; "3,4,1,2" is the text of those
// characters in that order, read as hex.
//
// Two-channel meters (versions below 3.0), per channel:
//   channel reader 0x10/0x14 t code, 0x11/0x15 p, 0x18/0x1A fine M,
//                  0x19/0x1B fine Q ('K'), 0xE0 totals M1 Q1 M2 Q2 ('J')
//   flow reader    0x00/0x01 mass flow, 0x02/0x03 heat power ('L')
// Versions 1.x decode only temperature and pressure.
// Three-channel meters (3.0 and later):
//   page 1  0x18 0x19 (unused) 0x29 M1 0x2A Q1 0x2E status (byte 2)
//           0xF4 'J' millions of M1 (from 3.7)
//   page 2  0x2B M2 0x2C Q2 0x1A 0x1B (unused) 0x2E status (byte 3)
//           0xF6 'J' millions of M2 (from 3.7)
//   page 3  0x35 fine cold-water volume (32-bit), 0x2D tenths of m3
//           (MeterFloat), 0x0D cold-water temperature (byte 0)
//
// A heat-calculation variant hides the quantities of the pipe it does not
// use: channel 1 is shown for variants 1 and 2, channel 2 for 1 and 3,
// the cold-water temperature for 1 only. Hidden registers are still read.

#include "link/statregister.h"

#include <QString>
#include <cstdint>
#include <optional>

// The temperature-sensor codes 0x2500 + i x 0x100 (i 0..15) and their whole
// degrees; codes between two rows are interpolated on a straight line.
struct TemperatureCode {
    int code;
    double stored; // as the meter's table keeps it, one decimal
};
extern const TemperatureCode TemperatureCodeTable[16];
// Degrees of a code; nothing outside the table (and for -1).
std::optional<double> CodeToTemperature(std::int64_t code);

namespace stats {

// What every reader is handed.
struct Reading {
    StatLine line;
    int variant = 1;  // heat-calculation variant of the meter
    int version = 0;  // meter version times ten
    QString heatUnit; // "ГКал" or "ГДж"
};

// Payload decoders.
// "123.456" from the bytes 0x56 0x34 0x12 (characters 5,6,3 . 4,1,2).
QString flowText(const QString &payload);
// A flow text with a hex letter is no answer from the flow sensor.
bool flowAnswered(const QString &text);
// A mass plus its millions counter, computed wide (the counter reaches
// 65535, its product far beyond 32 bits).
double massWithMillions(float mass, unsigned millions);
// Characters 3,4,1,2,7,8,5,6 as a signed 32-bit integer (FFFFFFFF is -1).
std::optional<std::int32_t> int32Text(const QString &payload);

// Two-channel window, one channel (1 or 2).
struct ChannelLines {
    QString mass;        // Label1
    QString heat;        // Label3
    QString temperature; // Label5
    QString pressure;    // Label6
};
std::optional<ChannelLines> readChannel(const Reading &r, int channel);
struct FlowLines {
    QString massFlow;  // Label2
    QString heatPower; // Label4
};
std::optional<FlowLines> readFlows(const Reading &r, int channel);

// Three-channel window: the sensor states of a pipe from its status byte
// as bit text (character 8 is bit 0).
struct SensorStates {
    QString mass, heat, temperature, pressure;
};
SensorStates sensorStates(int channel, const QString &bitText, int variant);

struct PipeLines {
    QString mass, heat; // Label1, Label2 (page 1); Label4, Label5 (page 2)
    SensorStates states;
};
// `deviceVersion` decides whether the millions counter is read.
std::optional<PipeLines> readPipe(const Reading &r, int channel, int deviceVersion);

struct ColdWaterLines {
    QString volume;      // Label7
    QString finePart;    // Label8
    QString temperature; // Label9
};
// A fine part that reads FFFFFFFF is reported and leaves both volume lines
// empty; the temperature is still shown. A volume register whose whole
// cubic metres lie past the 64-bit integers is no number: reported, and the
// V3 line shows no value.
std::optional<ColdWaterLines> readColdWater(const Reading &r);

} // namespace stats
