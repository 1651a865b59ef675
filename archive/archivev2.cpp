/*
 * Decodes the 32-byte records of versions 2.x, which lie at the addresses of version 3.0 and
 * later. The first byte is tested against the date, and bytes 1..23 decode alike in both kinds. A
 * daily row keeps the hour byte of its record, while an hourly row takes the loop hour.
 */
#include "archivev2.h"

#include "archive/archivefields.h"
#include "archive/archivev3.h"
#include "link/metercodec.h"

using namespace archivefields;

namespace {
// Bytes 1..23, the same in the daily and the hourly record.
std::optional<ArchiveRow> decodeValues(QStringView record)
{
    ArchiveRow row;
    // Heats and masses start at byte 1, temperatures at 17 and pressures at 21, with the error
    // bits at 23. If either part fails, the record is rejected.
    if (!decodeHeatsAndMasses(record, 1, row) || !decodeConditions(record, 17, 21, 23, row))
        return std::nullopt;
    return row;
}
} // namespace

int DailyFormatV2::address(const QDate &date, int) const { return dailyAddressV3(date.month(), date.day()); }

ArchiveFormat::RecordTest DailyFormatV2::testRecord(QStringView record, const QDate &date, int) const
{
    if (erasedMark(record))
        return {RecordTest::Skip,
                QStringLiteral(" В RK-52M нет информации за число ") + dailyDate(date) + QLatin1Char('.')};
    const int year = codec::bcdValue(record.left(2));
    // A year that is not two decimal digits is skipped with no text. A readable year that differs
    // from the date's is reported.
    if (year < 0)
        return {RecordTest::SkipSilently, {}};
    if (year != date.year() % 100)
        return {RecordTest::Skip,
                QStringLiteral(" В RK-52 нет информации за число ") + dailyDate(date) + QLatin1Char('.')};
    return {};
}

std::optional<ArchiveRow> DailyFormatV2::decode(QStringView record, const QDate &, int) const
{
    auto row = decodeValues(record);
    // The hour byte at 24 must be readable too: a record with good values but an unreadable hour
    // is still rejected.
    const auto hourByte = codec::byteAt(record, 24);
    if (!row || !hourByte)
        return std::nullopt;
    row->thour = int(*hourByte);
    return row;
}

QString DailyFormatV2::failureText(const QDate &date, int) const
{
    return QStringLiteral("Ошибочное значение за число ") + dailyDate(date);
}

QString DailyFormatV2::successText(const QDate &date, int) const
{
    return QStringLiteral("прочитана информация за  ") + dailyDate(date) + QLatin1Char('.');
}

int HourlyFormatV2::address(const QDate &date, int hour) const { return hourlyAddressV3(date.day(), hour); }

ArchiveFormat::RecordTest HourlyFormatV2::testRecord(QStringView record, const QDate &date, int hour) const
{
    // An erased record fails here too: no month is F.
    if (!monthAndYearDigitMatch(record, date))
        return {RecordTest::Skip, QStringLiteral("Нет данных за ") + hourAndDate(hour, date)};
    return {};
}

std::optional<ArchiveRow> HourlyFormatV2::decode(QStringView record, const QDate &, int hour) const
{
    auto row = decodeValues(record);
    if (row)
        row->thour = hour;
    return row;
}

QString HourlyFormatV2::failureText(const QDate &date, int hour) const
{
    return QStringLiteral("Ошибочное значение за ") + hourAndDate(hour, date);
}

QString HourlyFormatV2::successText(const QDate &date, int hour) const
{
    return QStringLiteral("Прочитаны данные за ") + hourAndDate(hour, date);
}
