/*
 * Fills the single ArchiveCommands object that the archive windows call: the statement, analysis
 * report, heat correction and consumption analysis. It also previews reports modally over the
 * host's owner window.
 */
#include "archivecommands.h"

#include "compute/consumptionanalysis.h"
#include "compute/heatcorrection.h"
#include "views/reportpreview.h"

void ArchiveCommandHost::showReports(const QVector<report::Report> &reports) { reportPreview()(reports, owner()); }

ArchiveCommands &archiveCommands()
{
    // A function-local static, created on first use and shared by every caller.
    static ArchiveCommands commands;
    return commands;
}

void registerArchiveCommands(const ExcelStatementBranch &excel, std::function<void()> prepareExcel)
{
    archiveCommands().prepareExcel = std::move(prepareExcel);
    archiveCommands().statement = [excel](const ArchiveSelection &selection, ArchiveCommandHost &host) {
        runStatement(selection, host, excel);
    };
    archiveCommands().analysisReport = runAnalysisReport;
    archiveCommands().heatCorrection = RunHeatCorrection;
    archiveCommands().consumptionAnalysis = [](const ArchiveSelection &selection, ArchiveCommandHost &host) {
        // The continuation looks up analysisReport only when it runs, so a hook replaced later is
        // the one called.
        RunConsumptionAnalysis(selection, host, [&] {
            if (archiveCommands().analysisReport)
                archiveCommands().analysisReport(selection, host);
        });
    };
}
