#pragma once
// Heat-consumption analysis: day by day over the archive period, the heat
// the meter recorded against the heat the heating system should have taken
// by its temperature schedule at that day's outdoor temperature and the
// supply mass the meter counted. The economy of the day is the difference.
//
// Contract:
// - AnalyseDay is a pure computation in 32-bit steps: each formula is
//   worked out in double and stored back into a float before the next uses
//   it. It gives nothing for a day whose relative load is negative (an
//   outdoor temperature above the room temperature has no real power).
// - RunConsumptionAnalysis is the windows' command: design values, table
//   `kerbo` filled with one row per day that has both a daily archive row
//   and an outdoor temperature, the subscriber's DR written, the caller's
//   report run over `kerbo`, then `kerbo` dropped. Every failure is a message;
//   days left out for their outdoor temperature are named in one message.
//   A data folder without outdoor temperatures (no table dbTemp) has no day
//   to analyse. A value that is no number (an overflow) is stored as NULL,
//   and DR and the days so stored are named in one message.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"

#include <QDate>
#include <functional>
#include <optional>

// The design values of one run.
struct AnalysisDesign {
    float t1 = 95;  // schedule's design supply temperature, °C
    float t2 = 70;  // design return temperature, °C
    float TP = 0;   // design room air temperature, °C
    float TV = -32; // design outdoor air temperature, °C
    float k = 1;    // 4.186 for a meter in Gcal, 1 for one in GJ
};

struct AnalysisDay {
    float Tp1 = 0, Tp2 = 0; // design supply and return temperatures of the day
    float Qr = 0;           // design heat of the day
    float EcQ = 0;          // economy: Qr - Qf, or Qr when Qf < 0
};

// One day from its outdoor temperature Tn, supply mass M1 and the meter's
// heat Qf. Nothing when TP equals TV or the relative load is negative.
std::optional<AnalysisDay> AnalyseDay(const AnalysisDesign &design, float Tn, float M1, float Qf);

// The design flow DR (t) from the mean hourly load D (Gcal/h).
float DesignFlow(float D, bool gcal);

// "Анализ потребления ТЭ" of both archive windows. `report` shows the
// analysis report over `kerbo` before the table is dropped; empty: none.
void RunConsumptionAnalysis(const ArchiveSelection &selection, ProgressHost &host, const std::function<void()> &report);
