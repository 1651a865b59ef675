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
//   log) and nothing is previewed; no failure ends the program.
// - Values printed blank for being no number (an overflow) are named in one
//   message before the preview: the statement's rows, its totals, the
//   certificate's rows.
// - Messages go through Messages; the preview through reportPreview().

#include "views/archiveselection.h"
#include "views/bandreport.h"

#include <QVector>

// Installs .statement and .analysisReport into archiveCommands().
void registerArchiveReports();

// "Отчёт " of both archive windows.
void runStatement(const ArchiveSelection &selection, ArchiveCommandHost &host);
// The analysis report over the rows of table kerbo.
void runAnalysisReport(const ArchiveSelection &selection, ArchiveCommandHost &host);
