#pragma once
// Importing one text data file into the database.
//
// The whole file is read and checked before anything is written. A file
// whose header cannot be read, whose version is no number, that holds a
// version-1 field that is not hexadecimal or, in versions 1 and 2, a date
// line that is no calendar date, is refused with a message naming the file
// and the line, and changes nothing. Any other bad record group is only
// skipped and the rest of the file imports: with the parser's own message
// and the file line, or silently (a record of the wrong length, an hour
// that is no hour, a group cut off by the end of the file, a line that
// belongs to no group), counted for the closing message. The sections may
// come in either order. Then, in one transaction: the meter row, the
// subscriber row, the archive table and the merge of the rows into it. A
// failure there rolls everything back.

#include "import/datafile.h"
#include "import/recordparsers.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace datafile {

// The record group whose first line (date line or hour line) is line i,
// with its record lines (one or two joined): hands them to the parser of
// the file version. Below version 1 no group is read (Kind::Skipped).
RecordResult ParseFileRecord(const QString &record, const DataFileHeader &header, const QString &dateText,
                             const QString &hourText);

// A group skipped with the parser's message: the text and the file line
// (from 0) it concerns.
struct GroupMessage {
    QString text;
    int line = -1;
};

struct WalkResult {
    QVector<ImportedRow> rows; // one per daily date and per hourly date and hour
    std::optional<FileProblem> problem;
    QVector<GroupMessage> messages; // in file order
    int skipped = 0;                // groups and lines skipped silently
    int firstSkippedLine = -1;      // from 0
};

// Walks the daily and hourly sections from line 12. Shows nothing.
WalkResult walkSections(const FileLines &lines, const DataFileHeader &header);

// A skipped group's message as shown: its text and the file line.
QString groupMessageText(const GroupMessage &m);

enum class ImportStatus {
    Written, // rows merged into the archive
    Empty,   // meter and subscriber recorded, the file held no row
    Refused, // nothing changed; message says why
};

struct ImportOutcome {
    ImportStatus status = ImportStatus::Refused;
    QString message; // for Refused
    int rows = 0;
    int skipped = 0;           // groups skipped without a message of their own
    int firstSkippedLine = -1; // from 0
};

// What the operator reads when the import is over: "Данные записаны" when
// rows were written, and how many groups were skipped from which line;
// empty when there is nothing to say.
QString closingMessage(const ImportOutcome &outcome);

// Imports the file at `path`, showing the skipped groups' messages before
// it writes. Needs the tables abonent and shetchik.
ImportOutcome ImportDataFile(const QString &path, const QDate &today = QDate::currentDate());

} // namespace datafile
