#pragma once
// The record layouts of a data file, one parser per file version:
//   version 1.x   16-byte record, one line of 32 hex characters, scaled integers
//   version 2.x   32-byte record, two lines joined (64 characters), meter floats
//   version 3 on  32-byte record with the hour byte first, Qk and volume V
// Each parser turns one record group into one archive row, or says why not.
// Only a version-1 field that is not hexadecimal and, in versions 1 and 2,
// a date line that is no calendar date make the whole file malformed. Any
// other bad group is skipped and the file goes on: with its own message
// (the conversion and range messages of versions 2 and 3, "Файл повреждён"
// for a version-3 record of the wrong length, an unknown heat variant), or
// silently (a record or date text of the wrong length, an hour that is no
// hour). A version-3 date line that is no calendar date is read on: a range
// message that would name the day becomes "Ошибка в расчёте параметров
// теплоснабжения", and a record that passes every check cannot be written.
//
// Values are rounded to the decimals the poll's reader of the generation
// gives them. The error byte is stored most significant bit first, the
// order a poll writes into the same column.

#include "import/datafile.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace datafile {

struct ImportedRow {
    QDate tdate;
    QVariant thour; // null for the daily rows of version 1
    double Q1 = 0, M1 = 0, T1 = 0, P1 = 0, Q2 = 0, M2 = 0, T2 = 0, P2 = 0;
    QString err;
    QString type;   // "D" daily, "H" hourly
    QVariant dQ;    // versions 1 and 2; null when the heat came out negative
    QVariant Qk, V; // version 3
};

struct RecordResult {
    enum class Kind {
        Row,       // the group's row
        Rejected,  // skipped with a message for the operator
        Skipped,   // skipped without one
        Malformed, // the file cannot be imported
    };
    Kind kind = Kind::Malformed;
    ImportedRow row;    // Kind::Row
    QString message;    // Rejected: shown to the operator; Malformed: why
    int lineOffset = 0; // 0 the group's first line, 1 or 2 its record lines
};

// A date line "dd.mm.yyyy" of digits that makes a calendar date; an
// invalid date otherwise.
QDate dateOfLine(const QString &dateText);

// The group's record text (one or two record lines joined), its date line
// "dd.mm.yyyy", the type "D" or "H", the hour line ("час:" and two digits,
// three blanks for a daily group) and the file's heat-calculation variant.
// Version 1: a daily group scales the heat and mass of each channel by the
// channel's flow scale code as the poll does, when the file carries it;
// without one, and in every hourly group, they are tenths.
RecordResult ParseFileRecordV1(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText, int variant, const FlowScaleCodes &codes = {});
RecordResult ParseFileRecordV2(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText, int variant);
RecordResult ParseFileRecordV3(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText);

} // namespace datafile
