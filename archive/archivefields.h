#pragma once
// Field readers and status-text pieces the archive formats of every
// generation share.

#include "archive/archiverow.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace archivefields {

// A meter float of an archive record, refused unless 0 <= value and its
// whole part fits 32 bits (the meter's counters never leave that range).
std::optional<double> archiveFloat(QStringView record, int byteIndex);

// Q1, Q2, M1, M2 as four archive floats from byte `first` on; false when
// one is refused.
bool decodeHeatsAndMasses(QStringView record, int first, ArchiveRow &row);
// T1, T2 (16-bit x 0.1 from byte `t`), P1, P2 (8-bit x 0.01 from byte `p`)
// and the error bits (byte `err`); false when a field is not there.
bool decodeConditions(QStringView record, int t, int p, int err, ArchiveRow &row);

// The date of the daily readers' texts: "yyyy.mm.dd".
QString dailyDate(const QDate &date);
// "7 час  " + the date in the program's short date format + " ".
QString hourAndDate(int hour, const QDate &date);

// An 'F' in the first two characters marks an erased record.
bool erasedMark(QStringView record);
// Byte 0 of an hourly record: month in the high digit, year mod 10 in the
// low digit.
bool monthAndYearDigitMatch(QStringView record, const QDate &date);

} // namespace archivefields
