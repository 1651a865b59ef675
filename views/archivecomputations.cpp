/*
 * Sets the heat-correction and consumption-analysis hooks exactly as registerArchiveCommands does,
 * so whichever of the two runs last leaves its assignment in place.
 */
#include "archivecomputations.h"

#include "compute/consumptionanalysis.h"
#include "compute/heatcorrection.h"
#include "views/archivecommands.h"

void registerArchiveComputations()
{
    archiveCommands().heatCorrection = RunHeatCorrection;
    archiveCommands().consumptionAnalysis = [](const ArchiveSelection &selection, ArchiveCommandHost &host) {
        RunConsumptionAnalysis(selection, host, [&] {
            if (archiveCommands().analysisReport)
                archiveCommands().analysisReport(selection, host);
        });
    };
}
