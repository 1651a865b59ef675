#include "recordparsers.h"

#include "archive/archivev1.h"
#include "archive/archivev2.h"
#include "archive/archivev3.h"
#include "link/metercodec.h"
#include "platform/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace datafile {

namespace {

RecordResult malformed(const QString &why, int lineOffset = 0)
{
    return {RecordResult::Kind::Malformed, {}, why, lineOffset};
}
RecordResult rejected(const QString &why, int lineOffset = 0)
{
    return {RecordResult::Kind::Rejected, {}, why, lineOffset};
}
RecordResult skipped() { return {RecordResult::Kind::Skipped, {}, {}}; }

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
// The first field that is not hexadecimal is kept as the failure. A field
// is read straight from the record's characters: texts are built only for
// a message.
class FieldReader {
public:
    explicit FieldReader(const QString &record) : m_record(record) {}

    std::uint64_t read(std::initializer_list<int> positions, const char *field, const char *tail = "")
    {
        std::uint64_t v = 0;
        for (int p : positions) {
            const int high = p <= m_record.size() ? codec::hexDigit(m_record.at(p - 1)) : -1;
            const int low = p < m_record.size() ? codec::hexDigit(m_record.at(p)) : -1;
            if (high < 0 || low < 0)
                return unreadable(positions, field, tail);
            v = (v << 8) | unsigned(high << 4 | low);
        }
        return v;
    }
    // A value read but refused: the group's failure, unless one came first.
    // The message is asked for only then.
    template <typename Message> void check(bool ok, Message message, int position)
    {
        if (!ok && m_failure.isEmpty()) {
            m_failure = message();
            m_failedAt = position;
        }
    }
    QString characters(std::initializer_list<int> positions) const
    {
        QString text;
        for (int p : positions)
            text += m_record.mid(p - 1, 2);
        return text;
    }
    bool failed() const { return !m_failure.isEmpty(); }
    // The file is malformed (version 1), naming the record line of the
    // failing field.
    RecordResult malformedFile() const { return malformed(m_failure, failedLine()); }
    // The group is skipped with the field's message (versions 2 and 3).
    RecordResult rejectedGroup() const { return rejected(m_failure, failedLine()); }

private:
    // A field whose characters are not all hexadecimal digits (or that
    // the record is too short for).
    std::uint64_t unreadable(std::initializer_list<int> positions, const char *field, const char *tail)
    {
        const QString text = characters(positions);
        if (const auto v = codec::hexValue(text))
            return *v;
        if (m_failure.isEmpty()) {
            m_failure = conversionMessage(field) + text + QLatin1String(tail);
            m_failedAt = std::min(positions);
        }
        return 0;
    }
    int failedLine() const { return 1 + (m_failedAt - 1) / kLineChars; }
    const QString &m_record;
    QString m_failure;
    int m_failedAt = 1;
};

} // namespace

QDate dateOfLine(const QString &dateText)
{
    if (dateText.size() != 10)
        return {};
    int digits[10] = {};
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!dateText.at(i).isDigit() || dateText.at(i).unicode() > '9')
            return {};
        digits[i] = dateText.at(i).unicode() - '0';
    }
    return QDate(digits[6] * 1000 + digits[7] * 100 + digits[8] * 10 + digits[9], digits[3] * 10 + digits[4],
                 digits[0] * 10 + digits[1]);
}

namespace {

// How a parser takes a group whose date line is no calendar date.
enum class BadDate {
    EndsTheFile, // versions 1 and 2: the file cannot be imported
    ReadsOn,     // version 3: the fields are read all the same (the key's date stays invalid)
};

// The group's date and, for an hourly group, its hour; or what becomes of
// a group whose date text has the wrong length (skipped silently), whose
// hour is no hour (the same) or whose date is no date.
struct GroupKey {
    QDate date;
    QVariant hour;
    std::optional<RecordResult> failure;
};

GroupKey readGroupKey(const QString &dateText, bool hourly, const QString &hourText, BadDate badDate)
{
    GroupKey key;
    if (dateText.size() != 10) {
        key.failure = skipped();
        return key;
    }
    if (hourly) {
        bool ok = false;
        const int hour = QStringView(hourText).right(2).toInt(&ok);
        if (hourText.size() != 6 || !ok || hour == -1) {
            key.failure = skipped();
            return key;
        }
        key.hour = hour;
    }
    key.date = dateOfLine(dateText);
    if (!key.date.isValid() && badDate == BadDate::EndsTheFile)
        key.failure = malformed(QStringLiteral("Неверная дата: ") + dateText);
    return key;
}

bool inRange(float value) { return value >= 0.0f && double(value) < 4294967296.0; }

double stored(double value, int decimals) { return Formats::fixedValue(value, decimals); }

// Up to 15 significant digits, trailing zeros dropped.
double storedGeneral(double value) { return QString::number(value, 'g', 15).toDouble(); }

// The 256 texts are made once: the rows share them instead of each holding
// a copy of its own.
QString errorBits(std::uint64_t byte)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (unsigned b = 0; b < 256; ++b)
            t[b] = codec::ByteToBitText(b);
        return t;
    }();
    return texts[byte & 0xFFu];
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
    if (record.size() != 32)
        return skipped();
    const GroupKey key = readGroupKey(dateText, hourly, hourText, BadDate::EndsTheFile);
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
        return f.malformedFile();

    const bool daily = type.contains(QLatin1Char('D'));
    const FlowScale s1 = channelScaleV1(daily, codes.du1), s2 = channelScaleV1(daily, codes.du2);
    const double q1v = q1 * s1.factor, q2v = q2 * s2.factor;
    ImportedRow row = makeRow(key.date, key.hour, type, {q1v, q2v, m1 * s1.factor, m2 * s2.factor, t1, t2, p1, p2, err},
                              s1.decimals, s2.decimals);
    // An unknown variant gives heat 0 here; a negative heat is left empty.
    const double dq = heatOfPeriod(variant, q1v, q2v).value_or(0.0);
    if (dq >= 0)
        row.dQ = daily ? stored(dq, 3) : storedGeneral(dq);
    return {RecordResult::Kind::Row, std::move(row), {}};
}

RecordResult ParseFileRecordV2(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText, int variant)
{
    const bool hourly = type.contains(QLatin1Char('H'));
    if (record.size() != 64)
        return skipped();
    const GroupKey key = readGroupKey(dateText, hourly, hourText, BadDate::EndsTheFile);
    if (key.failure)
        return *key.failure;

    // Messages name the day as yyyy.mm.dd.
    const auto rangeMessage = [&dateText](const char *field, const char *tail = "") {
        return [=, &dateText] {
            return QStringLiteral("Ошибка в расчете ") + QLatin1String(field) + QStringLiteral(" за число ") +
                   dateText.mid(6, 4) + QLatin1Char('.') + dateText.mid(3, 2) + QLatin1Char('.') + dateText.mid(0, 2) +
                   QLatin1String(tail);
        };
    };
    // Each heat and mass is read and tested before the next; the first
    // failure is the group's message.
    FieldReader f(record);
    const float q1 = codec::DecodeMeterFloat(f.read({5, 3, 9, 7}, "q1", " "));
    f.check(inRange(q1), rangeMessage("Q1"), 3);
    const float q2 = codec::DecodeMeterFloat(f.read({13, 11, 17, 15}, "q2", " "));
    f.check(inRange(q2), rangeMessage("Q2"), 11);
    const float m1 = codec::DecodeMeterFloat(f.read({21, 19, 25, 23}, "m1"));
    f.check(inRange(m1), rangeMessage("M1"), 19);
    const float m2 = codec::DecodeMeterFloat(f.read({29, 27, 33, 31}, "m2", " "));
    f.check(inRange(m2), rangeMessage("M2", " "), 27);
    const auto t1 = f.read({37, 35}, "t1", " ");
    const auto t2 = f.read({41, 39}, "t2", " ");
    const auto p1 = f.read({43}, "p1", " ");
    const auto p2 = f.read({45}, "p2", " ");
    const auto err = f.read({47}, "err", " ");
    const auto hourByte = hourly ? 0 : f.read({49}, "час", " ");
    if (f.failed())
        return f.rejectedGroup();
    const auto dq = heatOfPeriod(variant, q1, q2);
    if (!dq)
        return rejected(QStringLiteral("Не известен вариант расчета тепла"));

    // Heat and mass keep the decimals the poll's reader gives them.
    const int decimals = DailyFormatV2().decimals().q;
    const QVariant hour = hourly ? key.hour : QVariant(int(hourByte));
    ImportedRow row = makeRow(key.date, hour, type, {q1, q2, m1, m2, t1, t2, p1, p2, err}, decimals, decimals);
    if (*dq >= 0)
        row.dQ = stored(*dq, 3);
    return {RecordResult::Kind::Row, std::move(row), {}};
}

RecordResult ParseFileRecordV3(const QString &record, const QString &dateText, const QString &type,
                               const QString &hourText)
{
    const bool hourly = type == QLatin1String("H");
    if (record.size() != 64)
        return rejected(damagedFileText(), 1);
    const GroupKey key = readGroupKey(dateText, hourly, hourText, BadDate::ReadsOn);
    if (key.failure)
        return *key.failure;

    // Messages name the day in the short date format in force. A date line
    // that is no calendar date (31.02) cannot be named: the check fails as
    // a whole, with the parser's own message.
    const auto rangeMessage = [&key](const char *field) {
        return [=, &key] {
            if (!key.date.isValid())
                return QStringLiteral("Ошибка в расчёте параметров теплоснабжения");
            return QStringLiteral("Ошибка в расчете ") + QLatin1String(field) + QStringLiteral(" за   ") +
                   Formats::dateToText(key.date);
        };
    };
    FieldReader f(record);
    const auto hourByte = hourly ? 0 : f.read({3}, "час");
    const float q1 = codec::DecodeMeterFloat(f.read({7, 5, 11, 9}, "q1"));
    f.check(
        inRange(q1),
        [&f] {
            return QStringLiteral("Ошибка при преобразование числа(q1)\nстрока: ") + f.characters({7, 5, 11, 9});
        },
        5);
    const float q2 = codec::DecodeMeterFloat(f.read({15, 13, 19, 17}, "q2"));
    f.check(inRange(q2), rangeMessage("Q2"), 13);
    const float m1 = codec::DecodeMeterFloat(f.read({23, 21, 27, 25}, "m1"));
    f.check(inRange(m1), rangeMessage("M1"), 21);
    const float m2 = codec::DecodeMeterFloat(f.read({31, 29, 35, 33}, "m2"));
    f.check(inRange(m2), rangeMessage("M2"), 29);
    const auto t1 = f.read({39, 37}, "t1");
    const auto t2 = f.read({43, 41}, "t2");
    const auto p1 = f.read({45}, "p1");
    const auto p2 = f.read({47}, "p2");
    const auto qkw = f.read({51, 49, 55, 53}, "qk");
    const auto v = f.read({61, 59, 57}, "v");
    const auto err = f.read({63}, "err");
    if (f.failed())
        return f.rejectedGroup();
    // A record whose fields all pass but whose date is no date cannot be
    // stored.
    if (!key.date.isValid())
        return rejected(QStringLiteral("Ошибка записи параметров теплоснабжения \n  в базу данных  "));

    const ArchiveFormat::Decimals d = DailyFormatV3().decimals();
    const QVariant hour = hourly ? key.hour : QVariant(int(hourByte));
    ImportedRow row = makeRow(key.date, hour, type, {q1, q2, m1, m2, t1, t2, p1, p2, err}, d.q, d.q);
    row.Qk = stored(codec::DecodeMeterFloat(qkw), d.qk);
    row.V = stored(v * 0.1, d.v);
    return {RecordResult::Kind::Row, std::move(row), {}};
}

} // namespace datafile
