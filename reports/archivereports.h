#pragma once
// The report commands of the archive windows: "Отчёт " (the daily or hourly
// statement, previewed with the certificate after it, or handed to the
// Excel export) and the consumption analysis report over table kerbo.
//
// Contract:
// - The statement checks that exactly one shetchik row joins the
//   subscriber ("Нарушена целостность базы данных" otherwise) and reads the
//   heat variant and the version before either branch.
// - A query that fails is reported ("Поймано исключение :" and the
//   failure in the operator's words; the database's own text goes to the
//   log) and nothing is shown; no failure ends the program.
// - Values printed blank for being no number (an overflow) are named in one
//   message before the reports are shown: the statement's rows, its
//   totals, the certificate's rows.
// - Messages go through Messages; the finished reports to the host.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"
#include "reports/bandreport.h"

#include <QVector>
#include <functional>

// Where a command's reports go: the archive windows preview them and return
// when the preview closes; tests keep them.
class ReportHost : public ProgressHost {
public:
    virtual void showReports(const QVector<report::Report> &reports) = 0;
};

// The Excel branch of the statement, after its common start: the heat
// variant read from the meter row and the subscriber/meter join checked.
using ExcelStatementBranch = std::function<void(const ArchiveSelection &, int heatVariant, ProgressHost &)>;

// "Отчёт " of both archive windows; a selection for Excel goes to `excel`
// (nothing happens while it is empty).
void runStatement(const ArchiveSelection &selection, ReportHost &host, const ExcelStatementBranch &excel = {});
// The analysis report over the rows of table kerbo.
void runAnalysisReport(const ArchiveSelection &selection, ReportHost &host);
