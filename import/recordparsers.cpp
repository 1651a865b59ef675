#include "recordparsers.h"

#include "archive/archivev1.h"
#include "archive/archivev2.h"
#include "archive/archivev3.h"
#include "link/metercodec.h"
#include "platform/formats.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace datafile {

namespace {

const QString kDamaged = damagedFileText();

RecordResult malformed(const QString &why, int lineOffset = 0)
{
    return {RecordResult::Kind::Malformed, {}, why, lineOffset};
}
RecordResult rejected(const QString &why)
{
    return {RecordResult::Kind::Rejected, {}, why};
}

// Record lines hold 32 characters each.
constexpr int kLineChars = 32;

// The message of a field that is not hexadecimal; the heat of channel 1 has
// its own wording.
QString conversionMessage(const char *field)
{
    if (qstrcmp(field, "q1") == 0)
        return QStringLiteral("Ошибка при преобразование числа(q1) \nстока: ");
    return QStringLiteral("Ошибка при преобразование числа(") + QString::fromUtf8(field) +
           QStringLiteral(")\nстрока: ");
}

// Reads the fields of one record. A field is the record's bytes in reading
// order, each byte named by the position of its first character (from 1).
// The first field that is not hexadecimal is kept as the failure.
class FieldReader {
public:
    explicit FieldReader(const QString &record) : m_record(record) {}

    std::uint64_t read(std::initializer_list<int> positions, const char *field, const char *tail = "")
    {
        const QString text = characters(positions);
        const auto v = codec::hexValue(text);
        if (!v) {
            if (m_failure.isEmpty()) {
                m_failure = conversionMessage(field) + text + QLatin1String(tail);
                m_failedAt = std::min(positions);
            }
            return 0;
        }
        return *v;
    }
    QString characters(std::initializer_list<int> positions) const
    {
        QString text;
        for (int p : positions)
            text += m_record.mid(p - 1, 2);
        return text;
    }
    bool failed() const { return !m_failure.isEmpty(); }
    // Malformed, naming the record line of the failing field.
    RecordResult failure() const { return malformed(m_failure, 1 + (m_failedAt - 1) / kLineChars); }

private:
    const QString &m_record;
    QString m_failure;
    int m_failedAt = 1;
};

// The group's date and, for an hourly group, its hour, once the record has
// the length of its layout; otherwise why the group cannot be read.
struct GroupKey {
    QDate date;
    QVariant hour;
    std::optional<RecordResult> failure;
};

GroupKey readGroupKey(const QString &record, int length, const QString &dateText, bool hourly, const QString &hourText)
{
    GroupKey key;
    if (record.size() != length || dateText.size() != 10) {
        key.failure = malformed(kDamaged, record.size() != length ? 1 : 0);
        return key;
    }
    bool okDay = false, okMonth = false, okYear = false;
    const int day = dateText.mid(0, 2).toInt(&okDay);
    const int month = dateText.mid(3, 2).toInt(&okMonth);
    const int year = dateText.mid(6, 4).toInt(&okYear);
    key.date = QDate(year, month, day);
    if (!okDay || !okMonth || !okYear || !key.date.isValid()) {
        key.failure = malformed(QStringLiteral("Неверная дата: ") + dateText);
        return key;
    }
    if (hourly) {
        bool ok = false;
        const int hour = hourText.right(2).toInt(&ok);
        if (hourText.size() != 6 || !ok || hour == -1) {
            key.failure = malformed(kDamaged);
            return key;
        }
        key.hour = hour;
    }
    return key;
}

bool inRange(float value)
{
    return value >= 0.0f && double(value) < 4294967296.0;
}

double stored(double value, int decimals)
{
    return Formats::fixedValue(value, decimals);
}

// Up to 15 significant digits, trailing zeros dropped.
double storedGeneral(double value)
{
    return QString::number(value, 'g', 15).toDouble();
}

QString errorBits(std::uint64_t byte)
{
    return codec::ByteToBitText(unsigned(byte & 0xFFu));
}

// The row with the columns every layout fills alike; heat and mass are
// the layout's own, rounded to the decimals of their channel.
struct Readings {
    double q1, q2, m1, m2;
    std::uint64_t t1, t2, p1, p2, err;
};
ImportedRow makeRow(const QDate &date, const QVariant &hour, const QString &type, const Readings &r, int decimals1,
                    int decimals2)
{
    ImportedRow row;
    row.tdate = date;
    row.thour = hour;
    row.type = type;
    row.Q1 = stored(r.q1, decimals1);
    row.Q2 = stored(r.q2, decimals2);
    row.M1 = stored(r.m1, decimals1);
    row.M2 = stored(r.m2, decimals2);
    row.T1 = stored(r.t1 * 0.1, 1);
    row.T2 = stored(r.t2 * 0.1, 1);
    row.P1 = stored(r.p1 * 0.01, 2);
    row.P2 = stored(r.p2 * 0.01, 2);
    row.err = errorBits(r.err);
    return row;
}

} // namespace

namespace {
// A channel of a version-1 record: a daily group with the channel's code
// is scaled as the poll's daily reader scales it; an hourly group as the
// hourly reader, in tenths. Files without codes were always read in
// tenths, and still are.
FlowScale channelScaleV1(bool daily, const std::optional<int> &code)
{
    if (daily && code)
        return flowScale(*code);
    return kHourlyScaleV1;
}
} // namespace

RecordResult ParseFileRecordV1(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText, int variant, const FlowScaleCodes &codes)
{
    const bool hourly = type == QLatin1String("H");
    const GroupKey key = readGroupKey(record, 32, dateText, hourly, hourText);
    if (key.failure)
        return *key.failure;

    FieldReader f(record);
    const auto q1 = f.read({5, 3}, "q1");
    const auto q2 = f.read({9, 7}, "q2");
    const auto m1 = f.read({13, 11}, "m1");
    const auto m2 = f.read({17, 15}, "m2");
    const auto t1 = f.read({21, 19}, "t1");
    const auto t2 = f.read({25, 23}, "t2");
    const auto p1 = f.read({27}, "p1");
    const auto p2 = f.read({29}, "p2");
    const auto err = f.read({31}, "err");
    if (f.failed())
        return f.failure();

    const bool daily = type.contains(QLatin1Char('D'));
    const FlowScale s1 = channelScaleV1(daily, codes.du1), s2 = channelScaleV1(daily, codes.du2);
    const double q1v = q1 * s1.factor, q2v = q2 * s2.factor;
    ImportedRow row = makeRow(key.date, key.hour, type, {q1v, q2v, m1 * s1.factor, m2 * s2.factor, t1, t2, p1, p2, err},
                              s1.decimals, s2.decimals);
    // An unknown variant gives heat 0 here; a negative heat is left empty.
    const double dq = heatOfPeriod(variant, q1v, q2v).value_or(0.0);
    if (dq >= 0)
        row.dQ = daily ? stored(dq, 3) : storedGeneral(dq);
    return {RecordResult::Kind::Row, row, {}};
}

RecordResult ParseFileRecordV2(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText, int variant)
{
    const bool hourly = type.contains(QLatin1Char('H'));
    const GroupKey key = readGroupKey(record, 64, dateText, hourly, hourText);
    if (key.failure)
        return *key.failure;

    FieldReader f(record);
    const auto q1w = f.read({5, 3, 9, 7}, "q1", " ");
    const auto q2w = f.read({13, 11, 17, 15}, "q2", " ");
    const auto m1w = f.read({21, 19, 25, 23}, "m1");
    const auto m2w = f.read({29, 27, 33, 31}, "m2", " ");
    const auto t1 = f.read({37, 35}, "t1", " ");
    const auto t2 = f.read({41, 39}, "t2", " ");
    const auto p1 = f.read({43}, "p1", " ");
    const auto p2 = f.read({45}, "p2", " ");
    const auto err = f.read({47}, "err", " ");
    const auto hourByte = hourly ? 0 : f.read({49}, "час", " ");
    if (f.failed())
        return f.failure();

    // Messages name the day as yyyy.mm.dd.
    const QString day =
        dateText.mid(6, 4) + QLatin1Char('.') + dateText.mid(3, 2) + QLatin1Char('.') + dateText.mid(0, 2);
    const float q1 = codec::DecodeMeterFloat(q1w), q2 = codec::DecodeMeterFloat(q2w);
    const float m1 = codec::DecodeMeterFloat(m1w), m2 = codec::DecodeMeterFloat(m2w);
    if (!inRange(q1))
        return rejected(QStringLiteral("Ошибка в расчете Q1 за число ") + day);
    if (!inRange(q2))
        return rejected(QStringLiteral("Ошибка в расчете Q2 за число ") + day);
    if (!inRange(m1))
        return rejected(QStringLiteral("Ошибка в расчете M1 за число ") + day);
    if (!inRange(m2))
        return rejected(QStringLiteral("Ошибка в расчете M2 за число ") + day + QLatin1Char(' '));
    const auto dq = heatOfPeriod(variant, q1, q2);
    if (!dq)
        return rejected(QStringLiteral("Не известен вариант расчета тепла"));

    // Heat and mass keep the decimals the poll's reader gives them.
    const int decimals = DailyFormatV2().decimals().q;
    const QVariant hour = hourly ? key.hour : QVariant(int(hourByte));
    ImportedRow row = makeRow(key.date, hour, type, {q1, q2, m1, m2, t1, t2, p1, p2, err}, decimals, decimals);
    if (*dq >= 0)
        row.dQ = stored(*dq, 3);
    return {RecordResult::Kind::Row, row, {}};
}

RecordResult ParseFileRecordV3(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText)
{
    const bool hourly = type == QLatin1String("H");
    const GroupKey key = readGroupKey(record, 64, dateText, hourly, hourText);
    if (key.failure)
        return *key.failure;

    FieldReader f(record);
    const auto hourByte = hourly ? 0 : f.read({3}, "час");
    const auto q1w = f.read({7, 5, 11, 9}, "q1");
    const auto q2w = f.read({15, 13, 19, 17}, "q2");
    const auto m1w = f.read({23, 21, 27, 25}, "m1");
    const auto m2w = f.read({31, 29, 35, 33}, "m2");
    const auto t1 = f.read({39, 37}, "t1");
    const auto t2 = f.read({43, 41}, "t2");
    const auto p1 = f.read({45}, "p1");
    const auto p2 = f.read({47}, "p2");
    const auto qkw = f.read({51, 49, 55, 53}, "qk");
    const auto v = f.read({61, 59, 57}, "v");
    const auto err = f.read({63}, "err");
    if (f.failed())
        return f.failure();

    const QString day = Formats::dateToText(key.date);
    const float q1 = codec::DecodeMeterFloat(q1w), q2 = codec::DecodeMeterFloat(q2w);
    const float m1 = codec::DecodeMeterFloat(m1w), m2 = codec::DecodeMeterFloat(m2w);
    if (!inRange(q1))
        return rejected(QStringLiteral("Ошибка при преобразование числа(q1)\nстрока: ") + f.characters({7, 5, 11, 9}));
    if (!inRange(q2))
        return rejected(QStringLiteral("Ошибка в расчете Q2 за   ") + day);
    if (!inRange(m1))
        return rejected(QStringLiteral("Ошибка в расчете M1 за   ") + day);
    if (!inRange(m2))
        return rejected(QStringLiteral("Ошибка в расчете M2 за   ") + day);

    const ArchiveFormat::Decimals d = DailyFormatV3().decimals();
    const QVariant hour = hourly ? key.hour : QVariant(int(hourByte));
    ImportedRow row = makeRow(key.date, hour, type, {q1, q2, m1, m2, t1, t2, p1, p2, err}, d.q, d.q);
    row.Qk = stored(codec::DecodeMeterFloat(qkw), d.qk);
    row.V = stored(v * 0.1, d.v);
    return {RecordResult::Kind::Row, row, {}};
}

} // namespace datafile
