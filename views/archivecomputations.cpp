#include "archivecomputations.h"

#include "compute/archiveselection.h"
#include "compute/consumptionanalysis.h"
#include "compute/heatcorrection.h"

void registerArchiveComputations()
{
    archiveCommands().heatCorrection = RunHeatCorrection;
    archiveCommands().consumptionAnalysis = RunConsumptionAnalysis;
}
