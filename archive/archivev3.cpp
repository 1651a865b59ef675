/*
 * Decodes the 32-byte records of version 3.0 and later and places them in memory. Both kinds share
 * the decoding of bytes 2..31, which adds Qk and V to the heats, masses, temperatures and
 * pressures. The daily kind adds the hour byte at 1, and the hourly kind takes the loop hour.
 */
#include "archivev3.h"

#include "archive/archivefields.h"
#include "link/metercodec.h"

// Example: day 1 of February lies at 0x1000 + 0x400 = 0x1400. Hour 24 of day 1 lies at 0x9000 +
// 23*32 = 0x92E0, the last slot before day 2 starts 0x300 further on.
int dailyAddressV3(int month, int day) { return 0x1000 + (month - 1) * 0x400 + (day - 1) * 32; }
int hourlyAddressV3(int day, int hour) { return 0x9000 + (day - 1) * 0x300 + (hour - 1) * 32; }

using namespace archivefields;

namespace {
// Bytes 2..31, the same in the daily and the hourly record.
std::optional<ArchiveRow> decodeValues(QStringView record)
{
    ArchiveRow row;
    if (!decodeHeatsAndMasses(record, 2, row) || !decodeConditions(record, 18, 22, 31, row))
        return std::nullopt;
    // Qk is a MeterFloat at byte 24, and V is a 24-bit count in tenths at byte 28, so a raw 12345
    // gives 1234.5. A failure of either rejects the record.
    const auto qk = codec::meterFloat(record, 24);
    const auto v = codec::word24(record, 28);
    if (!qk || !v)
        return std::nullopt;
    row.Qk = double(*qk);
    row.V = *v * 0.1;
    return row;
}
} // namespace

int DailyFormatV3::address(const QDate &date, int) const { return dailyAddressV3(date.month(), date.day()); }

ArchiveFormat::RecordTest DailyFormatV3::testRecord(QStringView record, const QDate &date, int) const
{
    // An empty record, a year that is not two decimal digits and a record of
    // another year all read as "nothing for this date".
    const int year = codec::bcdValue(record.left(2));
    if (year < 0 || year != date.year() % 100)
        return {RecordTest::Skip,
                QStringLiteral(" В RK-52M нет информации за число ") + dailyDate(date) + QLatin1Char('.')};
    return {};
}

std::optional<ArchiveRow> DailyFormatV3::decode(QStringView record, const QDate &, int) const
{
    // The hour byte is read before the values, so an unreadable hour rejects the record without
    // decoding the rest.
    const auto hourByte = codec::byteAt(record, 1);
    if (!hourByte)
        return std::nullopt;
    auto row = decodeValues(record);
    if (row)
        row->thour = int(*hourByte);
    return row;
}

QString DailyFormatV3::failureText(const QDate &date, int) const
{
    return QStringLiteral("Ошибочное значение за число ") + dailyDate(date) + QLatin1Char('.');
}

QString DailyFormatV3::successText(const QDate &date, int) const
{
    return QStringLiteral("прочитана информация за  ") + dailyDate(date) + QLatin1Char('.');
}

int HourlyFormatV3::address(const QDate &date, int hour) const { return hourlyAddressV3(date.day(), hour); }

ArchiveFormat::RecordTest HourlyFormatV3::testRecord(QStringView record, const QDate &date, int hour) const
{
    // An empty record is skipped without a status text; only a filled record of another month or
    // year is reported as missing data.
    if (erasedMark(record))
        return {RecordTest::SkipSilently, {}};
    if (!monthAndYearDigitMatch(record, date))
        return {RecordTest::Skip, QStringLiteral("Нет данных за ") + hourAndDate(hour, date)};
    return {};
}

std::optional<ArchiveRow> HourlyFormatV3::decode(QStringView record, const QDate &, int hour) const
{
    auto row = decodeValues(record);
    if (row)
        row->thour = hour;
    return row;
}

QString HourlyFormatV3::failureText(const QDate &date, int hour) const
{
    return QStringLiteral("ошибочное значение за ") + hourAndDate(hour, date);
}

QString HourlyFormatV3::successText(const QDate &date, int hour) const
{
    return QStringLiteral("Прочитаны данные за ") + hourAndDate(hour, date);
}
