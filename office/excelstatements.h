#pragma once
// The Excel branch of the statement command over the spreadsheet office:
// start-up hands it to the archive windows' statement.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"

void runOfficeExcelStatement(const ArchiveSelection &selection, int heatVariant, ProgressHost &host);
