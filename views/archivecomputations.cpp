#include "archivecomputations.h"

#include "views/archiveselection.h"
#include "views/consumptionanalysis.h"
#include "views/heatcorrection.h"

void registerArchiveComputations()
{
    archiveCommands().heatCorrection = RunHeatCorrection;
    archiveCommands().consumptionAnalysis = RunConsumptionAnalysis;
}
