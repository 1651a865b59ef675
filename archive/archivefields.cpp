/*
 * Reads meter floats and 16-bit and 8-bit fields out of an archive record's hex text into an
 * ArchiveRow, and builds the status-text pieces; each reader gives false or nothing as soon as one
 * field is missing or refused.
 */
#include "archivefields.h"

#include "link/metercodec.h"
#include "platform/formats.h"

#include <cmath>

namespace archivefields {

std::optional<double> archiveFloat(QStringView record, int byteIndex)
{
    const auto f = codec::meterFloat(record, byteIndex);
    if (!f)
        return std::nullopt;
    const double v = *f;
    // Example: 4294967295.7 truncates to 4294967295 and passes; 4294967296.0 is refused.
    if (v < 0 || std::trunc(v) > 4294967295.0)
        return std::nullopt;
    return v;
}

bool decodeHeatsAndMasses(QStringView record, int first, ArchiveRow &row)
{
    // The fields sit 4 bytes apart: with first = 0 they are read at bytes 0, 4, 8 and 12. A
    // refusal returns at once and leaves the fields already read set in the row.
    for (double *field : {&row.Q1, &row.Q2, &row.M1, &row.M2}) {
        const auto v = archiveFloat(record, first);
        if (!v)
            return false;
        *field = *v;
        first += 4;
    }
    return true;
}

bool decodeConditions(QStringView record, int t, int p, int err, ArchiveRow &row)
{
    const auto t1 = codec::word16(record, t), t2 = codec::word16(record, t + 2);
    const auto p1 = codec::byteAt(record, p), p2 = codec::byteAt(record, p + 1);
    const auto e = codec::byteAt(record, err);
    if (!t1 || !t2 || !p1 || !p2 || !e)
        return false;
    // Example: a raw temperature of 653 gives 65.3, and a raw pressure of 57 gives 0.57.
    row.T1 = *t1 * 0.1;
    row.T2 = *t2 * 0.1;
    row.P1 = *p1 * 0.01;
    row.P2 = *p2 * 0.01;
    row.err = codec::ByteToBitText(*e);
    return true;
}

QString dailyDate(const QDate &date) { return date.toString(QStringLiteral("yyyy.MM.dd")); }

QString hourAndDate(int hour, const QDate &date)
{
    return QString::number(hour) + QStringLiteral(" час  ") + Formats::dateToText(date) + QLatin1Char(' ');
}

bool erasedMark(QStringView record)
{
    return record.size() >= 2 && (record[0] == QLatin1Char('F') || record[1] == QLatin1Char('F'));
}

bool monthAndYearDigitMatch(QStringView record, const QDate &date)
{
    // Each character is one hex digit, so for July 2019 the record must start with "79".
    const auto month = codec::hexValue(record.mid(0, 1)), year = codec::hexValue(record.mid(1, 1));
    return month && year && int(*month) == date.month() && int(*year) == date.year() % 10;
}

} // namespace archivefields
