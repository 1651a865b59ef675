#pragma once
// The commands an archive window starts over its ArchiveSelection, and the
// window they run in. The computations and reports below know no window:
// this unit hands them the window as their host and wires them into the
// hooks the window calls.

#include "compute/archiveselection.h"
#include "reports/archivereports.h"

#include <functional>

class QWidget;

// The window a command runs in: the preview is modal over owner(), the
// gauge CGauge1 shows progress (0..100; the commands set and reset it).
class ArchiveCommandHost : public ReportHost {
public:
    virtual QWidget *owner() = 0;
    // Previews the reports modal over owner() through reportPreview().
    void showReports(const QVector<report::Report> &reports) override;
};

// The commands of the archive windows (an empty hook does nothing; tests
// put their own in).
struct ArchiveCommands {
    // "Отчёт ": the statement (print preview, or Excel when selection.excel).
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> statement;
    // "Коррекция данных": heat correction of the period.
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> heatCorrection;
    // The archive window opened or its Excel choice was ticked: the office
    // behind the Excel statements may start now, so that the first
    // statement waits less.
    std::function<void()> prepareExcel;
    // "Анализ потребления ТЭ": the consumption analysis and its report.
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> consumptionAnalysis;
    // The analysis report over the rows the analysis left in table kerbo
    // (previewed; returns when the preview closes).
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> analysisReport;
};
ArchiveCommands &archiveCommands();

// Fills archiveCommands(): the statement with `excel` as its Excel branch,
// the analysis report, the heat correction and the consumption analysis,
// and `prepareExcel` as the hook of the same name. Called once at start-up.
void registerArchiveCommands(const ExcelStatementBranch &excel, std::function<void()> prepareExcel = {});
