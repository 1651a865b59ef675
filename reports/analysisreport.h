#pragma once
// The heat-consumption analysis report as report data: the rows of table
// kerbo under the subscriber's design values, with a two-row column head on
// every page whose heat units follow the meter, and totals and averages at
// the end. The two archive windows' reports differ in a few texts, column
// positions and number formats, chosen here by window.

#include "compute/archiveselection.h"
#include "reports/bandreport.h"

#include <QVariant>
#include <QVector>

struct AnalysisSubscriber {
    QString name, adress;
    QVariant D;  // mean hourly heating load, Gcal/h
    QVariant TP; // design room air temperature, °C
    QVariant DR; // design flow, t, as the analysis wrote it
};

// Heat in Gcal: the whole flag is "9C" and the version is 2.0 or more.
bool analysisInGcal(const QString &flag, const QString &nvers);
// A number as "%2.<decimals>f" with the given decimal separator; with
// `thousands` groups of three digits are set apart by a blank ("%2.2n"); a
// value that is no number prints blank.
QString analysisNumber(double value, int decimals, QChar separator, bool thousands = false);

report::Report buildAnalysisReport(ArchiveSelection::Window window, const AnalysisSubscriber &subscriber,
                                   const QString &flag, const QString &nvers, const QVector<QVariantMap> &rows);
