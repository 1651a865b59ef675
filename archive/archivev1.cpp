/*
 * Decodes the 16-byte records of versions 1.x for the archive reader. Each format gives the memory
 * address of a date's record and tests the record's first byte against the date. It then decodes
 * bytes 1..15 into an ArchiveRow and supplies the status texts. Daily records scale each channel
 * by its own flow scale code, fixed when the format is built, while hourly records use tenths for
 * both channels.
 */
#include "archivev1.h"

#include "archive/archivefields.h"
#include "link/metercodec.h"

using namespace archivefields;

// Example: day 5 of March lies at 0x4000 + 2*0x200 + 4*16 = 0x4440; hour 3 of day 2 lies at 0x1000
// + 0x180 + 2*16 = 0x11A0.
int dailyAddressV1(int month, int day) { return 0x4000 + (month - 1) * 0x200 + (day - 1) * 16; }
int hourlyAddressV1(int day, int hour) { return 0x1000 + (day - 1) * 0x180 + (hour - 1) * 16; }

FlowScale flowScale(int code)
{
    // Example: code 40 gives x0.1 with one decimal and 90 gives x1 with none; a negative code
    // fails both tests and also falls to x1.
    if (code >= 0 && code <= 31)
        return {0.01, 2};
    if ((code >= 32 && code <= 80) || code == 100)
        return {0.1, 1};
    return {1.0, 0};
}

namespace {
// Bytes 1..15 with the heats and masses of each channel scaled by its factor.
std::optional<ArchiveRow> decodeValues(QStringView record, double factor1, double factor2)
{
    ArchiveRow row;
    // Q1 and M1 take the first channel's factor, Q2 and M2 the second's, so a raw word of 1234
    // with factor 0.01 becomes 12.34. Any unreadable word rejects the whole record.
    for (auto [field, byteIndex, factor] :
         {std::tuple{&row.Q1, 1, factor1}, {&row.Q2, 3, factor2}, {&row.M1, 5, factor1}, {&row.M2, 7, factor2}}) {
        const auto w = codec::word16(record, byteIndex);
        if (!w)
            return std::nullopt;
        *field = *w * factor;
    }
    // Temperatures start at byte 9 and pressures at byte 13; the error bits sit at byte 15.
    if (!decodeConditions(record, 9, 13, 15, row))
        return std::nullopt;
    return row;
}
} // namespace

int DailyFormatV1::address(const QDate &date, int) const { return dailyAddressV1(date.month(), date.day()); }

ArchiveFormat::RecordTest DailyFormatV1::testRecord(QStringView record, const QDate &date, int) const
{
    if (erasedMark(record))
        return {RecordTest::Skip,
                QStringLiteral(" В RK-52M нет информации за число ") + dailyDate(date) + QLatin1Char('.')};
    // A year byte that is not two decimal digits cannot equal the date's year either, so it is
    // skipped with the same text as a record of another year.
    if (codec::bcdValue(record.left(2)) != date.year() % 100)
        return {RecordTest::Skip,
                QStringLiteral(" В RK-52 нет информации за число ") + dailyDate(date) + QLatin1Char('.')};
    return {};
}

std::optional<ArchiveRow> DailyFormatV1::decode(QStringView record, const QDate &, int) const
{
    return decodeValues(record, m_channel1.factor, m_channel2.factor);
}

QString DailyFormatV1::failureText(const QDate &date, int) const
{
    return QStringLiteral("Ошибочное значение за число ") + dailyDate(date);
}

QString DailyFormatV1::successText(const QDate &date, int) const
{
    return QStringLiteral("прочитана информация за  ") + dailyDate(date) + QLatin1Char('.');
}

int HourlyFormatV1::address(const QDate &date, int hour) const { return hourlyAddressV1(date.day(), hour); }

ArchiveFormat::RecordTest HourlyFormatV1::testRecord(QStringView record, const QDate &date, int hour) const
{
    // An erased slot and a slot of another month or year read alike.
    if (!monthAndYearDigitMatch(record, date))
        return {RecordTest::Skip, failureText(date, hour)};
    return {};
}

std::optional<ArchiveRow> HourlyFormatV1::decode(QStringView record, const QDate &, int hour) const
{
    // The hour comes from the caller's loop, because the hourly record holds none.
    auto row = decodeValues(record, kHourlyScaleV1.factor, kHourlyScaleV1.factor);
    if (row)
        row->thour = hour;
    return row;
}

QString HourlyFormatV1::failureText(const QDate &date, int hour) const
{
    return QStringLiteral("Ошибочное значение за ") + hourAndDate(hour, date);
}

QString HourlyFormatV1::successText(const QDate &date, int hour) const
{
    return QStringLiteral("Прочитаны данные за ") + hourAndDate(hour, date);
}
