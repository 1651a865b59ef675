#pragma once
// The daily and hourly statement as report data, without a window: the
// column list of the select by window and heat variant, and the report
// (title block, column heads with their units, rows, totals, the heat
// consumed in the meter's heat unit, the correction note, the error-code
// legend) for both archive windows, in masses or volumes.
//
// The statement command reads the rows and hands them over with the
// operator's choices; everything the old report templates decided by
// script or by run-time settings is decided here.

#include "compute/archiveselection.h"
#include "reports/bandreport.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

struct StatementOptions {
    ArchiveSelection::Window window = ArchiveSelection::Window::Current;
    int variant = 1;            // heat variant 1..4
    QString flag;               // the meter's flag: "9C" inside means Gcal
    QString nvers;              // the version text ("3.9")
    char kind = 'D';            // 'D' daily, 'H' hourly
    bool volume = false;        // M1 and M2 are volumes from table temp
    bool volumeChannel = false; // current window: print the V column
    bool uncorrected = false;   // some row of the period has no heat correction
};

// The select list of the statement; empty for a variant outside 1..4.
QString statementColumns(ArchiveSelection::Window window, int variant, bool excel);
// "Ведомость суточных ..." or "Ведомость часовых ...".
QString statementTitle(char kind);
// The note on rows without heat correction.
QString uncorrectedNote();
// The statement; `meterRow` is the joined abonent and shetchik row (lower-
// case column names) the title block and the page footer print from.
report::Report buildStatement(const StatementOptions &options, const QVariantMap &meterRow,
                              const QVector<QVariantMap> &rows);
