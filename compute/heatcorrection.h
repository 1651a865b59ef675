#pragma once
// Heat correction to the cold-water temperature: the meter counts heat from
// the cold-water temperature programmed in it (TCW); the operator stores the
// real one (TXW). Every daily and hourly row of the archive period gets in
// Qk1 the heat that the enthalpy difference makes on its mass difference:
//   Qk1 = (M1 - M2) x (h(TCW) - h(TXW)), two decimals.
//
// Contract:
// - WaterEnthalpy is a pure lookup (GJ per tonne); nothing outside
//   0..161.9 °C.
// - CorrectArchiveHeat touches only Qk1 of the period's rows, daily then
//   hourly; each pass ends with its own message. A row whose update fails
//   keeps its Qk1 and is counted: a pass with failures says how many rows it
//   left, never that the correction was done. An hourly row without an hour
//   (NULL or no number) is left so, since its update would name no row of
//   its own. A correction that is no number is stored as NULL and its rows
//   are named in one message.
// - RunHeatCorrection is the window's command: confirmation (current
//   window only), the meter's TCW and TXW, the lookup, then the passes.
//   Every failure becomes a message; nothing is thrown out of it.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"

#include <QDate>
#include <QString>
#include <optional>

// Specific enthalpy of water at t °C (GJ/t); nothing outside the table.
std::optional<double> WaterEnthalpy(double t);

// The correction of one row from its masses and the two enthalpies, as the
// stored value (two decimals); an infinity when the 32-bit product
// overflows, which is stored as NULL.
double HeatCorrectionValue(float m1, float m2, float hTCW, float hTXW);

struct CorrectionPeriod {
    ArchiveSelection::Window window = ArchiveSelection::Window::Current;
    QDate from, to;
};

// The two passes over rk<serial>; serial already validated.
void CorrectArchiveHeat(const QString &serial, float hTCW, float hTXW, const CorrectionPeriod &period,
                        ProgressHost &host);

// "Коррекция данных" of both archive windows.
void RunHeatCorrection(const ArchiveSelection &selection, ProgressHost &host);
