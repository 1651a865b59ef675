#pragma once
// The scratch table `tmp` of an import and its merge into the meter's
// archive table "rk"+factory number.
//
// The merge goes row by row: a daily row is matched by its date, an hourly
// row by its date and hour. A row the archive lacks is added; a row it
// already holds is kept, except a row dated today, which the file's row
// replaces (today's rows may have been stored before the day was over).
// Nothing the file does not replace is deleted. Rows are copied by column
// name, so an archive keeps its columns whatever layout the file has.
//
// Callers run these inside one transaction.

#include "import/recordparsers.h"
#include "platform/database.h"

#include <QDate>
#include <QVector>

namespace datafile {

constexpr const char *kTmp = "tmp";

// The column set of tmp and of a new archive table by file version: the
// set with Qk and V below version 1 and from version 3 on, else the one
// with dQ.
db::TableDef archiveDefForFileVersion(float version);

// Drops and creates tmp with the layout, a temporary table of the
// connection, and inserts the rows through one prepared statement.
void FillTmp(const QVector<ImportedRow> &rows, const db::TableDef &def);

// Merges tmp into the archive table of the (validated) factory number;
// `today` is the date the computer's clock shows. tmp keeps only the rows
// that were added.
void MergeTmpIntoArchive(const QString &zavnom, const QDate &today);

} // namespace datafile
