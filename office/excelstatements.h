#pragma once
// Registers the Excel branch of the archive windows' statement command
// (archiveCommands().excelStatement) over the spreadsheet office. Called
// once at start-up.

void registerExcelStatements();
