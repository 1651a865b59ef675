#pragma once
// The Excel branch of the archive windows' statement command over the
// spreadsheet office, and the office's share of start-up and exit.

// Registers archiveCommands().excelStatement and prepareExcel (the office
// starts in the background when an archive window opens and a report
// folder is set). Called once at start-up.
void registerExcelStatements();
// Stops an office that a run of this program on the same data folder
// started and left when it was killed. Called at start-up.
void stopLeftOverOffice();
// Stops the office this run started. Called on the way out.
void stopStartedOffice();
