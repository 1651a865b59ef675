#include "archivev3.h"

#include "link/metercodec.h"
#include "platform/formats.h"

#include <cmath>

int dailyAddressV3(int month, int day) { return 0x1000 + (month - 1) * 0x400 + (day - 1) * 32; }
int hourlyAddressV3(int day, int hour) { return 0x9000 + (day - 1) * 0x300 + (hour - 1) * 32; }

namespace {
// A meter float of the archive must lie in 0 <= value, whole part < 2^32.
std::optional<double> archiveFloat(QStringView record, int byteIndex)
{
    const auto f = codec::meterFloat(record, byteIndex);
    if (!f)
        return std::nullopt;
    const double v = *f;
    if (v < 0 || std::trunc(v) > 4294967295.0)
        return std::nullopt;
    return v;
}

// Bytes 2..31, the same in the daily and the hourly record.
std::optional<ArchiveRow> decodeValues(QStringView record)
{
    ArchiveRow row;
    for (auto [field, byteIndex] : {std::pair{&row.Q1, 2}, {&row.Q2, 6}, {&row.M1, 10}, {&row.M2, 14}}) {
        const auto v = archiveFloat(record, byteIndex);
        if (!v)
            return std::nullopt;
        *field = *v;
    }
    const auto t1 = codec::word16(record, 18), t2 = codec::word16(record, 20);
    const auto p1 = codec::byteAt(record, 22), p2 = codec::byteAt(record, 23);
    const auto qk = codec::meterFloat(record, 24);
    const auto v = codec::word24(record, 28);
    const auto err = codec::byteAt(record, 31);
    if (!t1 || !t2 || !p1 || !p2 || !qk || !v || !err)
        return std::nullopt;
    row.T1 = *t1 * 0.1;
    row.T2 = *t2 * 0.1;
    row.P1 = *p1 * 0.01;
    row.P2 = *p2 * 0.01;
    row.Qk = double(*qk);
    row.V = *v * 0.1;
    row.err = codec::ByteToBitText(*err);
    return row;
}

QString dailyDate(const QDate &date) { return date.toString(QStringLiteral("yyyy.MM.dd")); }
QString hourAndDate(int hour, const QDate &date)
{
    return QString::number(hour) + QStringLiteral(" час  ") + Formats::dateToText(date) + QLatin1Char(' ');
}
} // namespace

int DailyFormatV3::address(const QDate &date, int) const { return dailyAddressV3(date.month(), date.day()); }

ArchiveFormat::RecordTest DailyFormatV3::testRecord(QStringView record, const QDate &date, int) const
{
    // An empty record, a year that is not two decimal digits and a record of
    // another year all read as "nothing for this date".
    const int year = codec::bcdValue(record.left(2));
    if (year < 0 || year != date.year() % 100)
        return {RecordTest::Skip, QStringLiteral(" В RK-52M нет информации за число ") + dailyDate(date) + QLatin1Char('.')};
    return {};
}

std::optional<ArchiveRow> DailyFormatV3::decode(QStringView record, const QDate &, int) const
{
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
    if (record[0] == QLatin1Char('F') || record[1] == QLatin1Char('F'))
        return {RecordTest::SkipSilently, {}};
    const auto month = codec::hexValue(record.mid(0, 1)), year = codec::hexValue(record.mid(1, 1));
    if (!month || !year || int(*month) != date.month() || int(*year) != date.year() % 10)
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
