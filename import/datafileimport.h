#pragma once
// Importing one text data file into the database.
//
// The whole file is read and checked before anything is written: a file
// that cannot be read (too few lines, a bad header value, a record that is
// not hexadecimal or has the wrong length, a date that is no date, a line
// that belongs to no group) is refused with a message naming the file and
// the line, and changes nothing. Groups whose recorded values are out of
// range are only skipped, each with its message, as the poll skips them.
// Then, in one transaction: the meter row, the subscriber row, tmp, the
// archive table and the merge. A failure there rolls everything back.

#include "import/datafile.h"
#include "import/recordparsers.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace datafile {

// The record group whose first line (date line or hour line) is line i:
// joins its record lines and hands them to the parser of the file version.
// Below version 1 no group is read (Kind::Rejected with no message).
RecordResult ParseFileRecord(const QStringList &lines, int i, const DataFileHeader &header, const QString &dateText,
                             const QString &hourText);

struct WalkResult {
    QVector<ImportedRow> rows; // one per daily date and per hourly date and hour
    std::optional<FileProblem> problem;
};

// Walks the daily and hourly sections from line 12. Messages of rejected
// groups are shown as they are met.
WalkResult walkSections(const QStringList &lines, const DataFileHeader &header);

enum class ImportStatus {
    Written, // rows merged into the archive
    Empty,   // meter and subscriber recorded, the file held no row
    Refused, // nothing changed; message says why
};

struct ImportOutcome {
    ImportStatus status = ImportStatus::Refused;
    QString message; // for Refused
    int rows = 0;
};

// Imports the file at `path`. Needs the tables abonent and shetchik.
ImportOutcome ImportDataFile(const QString &path, const QDate &today = QDate::currentDate());

} // namespace datafile
