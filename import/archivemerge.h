#pragma once
// The rows of an import merged into the meter's archive table
// "rk"+factory number.
//
// The merge goes row by row: a daily row is matched by its date, an hourly
// row by its date and hour. A row the archive lacks is added; a row it
// already holds is kept, except a row dated today, which the file's row
// replaces (today's rows may have been stored before the day was over).
// Nothing the file does not replace is deleted. The rows go straight into
// the archive, the daily ones first, each kind in the order given, with
// the columns that the file version's layout and the archive both have, so
// an archive keeps its columns whatever layout the file has.
//
// Callers run it inside one transaction.

#include "import/recordparsers.h"
#include "platform/database.h"

#include <QDate>
#include <QVector>

namespace datafile {

// The column set of a new archive table by file version: the set with Qk
// and V below version 1 and from version 3 on, else the one with dQ.
db::TableDef archiveDefForFileVersion(float version);

// Merges the rows, laid out by `def`, into the archive table of the
// (validated) factory number; `today` is the date the computer's clock
// shows.
void MergeRowsIntoArchive(const QVector<ImportedRow> &rows, const db::TableDef &def, const QString &zavnom,
                          const QDate &today);

} // namespace datafile
