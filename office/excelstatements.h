#pragma once
// The Excel branch of the archive windows' statement command over the
// spreadsheet office, and the office's share of start-up and exit.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"

// The Excel branch of the statement: start-up hands it to the archive
// windows' statement. While the office starts the host says so.
void runOfficeExcelStatement(const ArchiveSelection &selection, int heatVariant, ProgressHost &host);
// Starts the office in the background where Excel statements are made at
// all (a report folder is set), so that the first statement waits less.
void prepareOfficeExcel();
// Stops an office that a run of this program on the same data folder
// started and left when it was killed. Called at start-up.
void stopLeftOverOffice();
// Before the way out: changes the operator made in a workbook shown in
// our office and did not save are saved, where `ask` after a Yes to the
// question naming the file; the office stopping would drop them.
void keepOfficeWork(bool ask);
// Stops the office this run started. Called on the way out.
void stopStartedOffice();
