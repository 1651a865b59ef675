/*
 * Turns the older-generation scenario statements into writes on a scenario's meter memory. Each
 * handler parses its words with parseStatement into a Statement (a date, the required whole
 * numbers, then key=value pairs), builds a RecordV1, a RecordV2 or the integral values from it,
 * and passes them to the matching write function. A handler that fails to parse returns false with
 * the reason in its error string and writes nothing.
 */
#include "scenariostatements.h"

#include "tools/meterimage_gen1.h"
#include "tools/meterimage_gen2.h"

#include <QDate>
#include <QSet>

namespace {
// The words after the keyword: a date, `positional` whole numbers, then
// key=value pairs among `keys`.
struct Statement {
    QDate date;
    QList<int> numbers;
    QHash<QString, double> values;
    unsigned err = 0;
    double value(const char *key, double fallback = 0) const { return values.value(QLatin1String(key), fallback); }
};

// A pair without '=' (eq -1) or with nothing before it (eq 0) sets nothing, leaves ok false and
// fails, as does a key outside `keys`. A repeated key keeps its last value.
std::optional<Statement> parseStatement(const QStringList &args, int positional, const QSet<QString> &keys,
                                        QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    Statement s;
    if (args.size() < 1 + positional)
        return fail(QStringLiteral("a date (yyyy-mm-dd) and %1 number(s) expected").arg(positional));
    s.date = QDate::fromString(args[0], Qt::ISODate);
    if (!s.date.isValid())
        return fail(QStringLiteral("bad date ") + args[0]);
    // Words 1..positional must be whole numbers, so "hourly1 2009-03-15 5 Q1=1" gives numbers {5}.
    for (int i = 1; i <= positional; ++i) {
        bool ok = false;
        s.numbers << args[i].toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("bad number ") + args[i]);
    }
    for (int i = 1 + positional; i < args.size(); ++i) {
        const qsizetype eq = args[i].indexOf(QLatin1Char('='));
        const QString key = args[i].left(eq), text = args[i].mid(eq + 1);
        bool ok = false;
        // err is taken by every statement whatever `keys` holds, read as hex: "err=1A" gives 26.
        if (eq > 0 && key == QLatin1String("err"))
            s.err = text.toUInt(&ok, 16);
        else if (eq > 0 && keys.contains(key))
            s.values.insert(key, text.toDouble(&ok));
        if (!ok)
            return fail(QStringLiteral("bad value ") + args[i]);
    }
    return s;
}

// The record values shared by daily and hourly statements of both generations; any left out read
// as 0 through Statement::value.
const QSet<QString> kRecordKeys = {"Q1", "Q2", "M1", "M2", "T1", "T2", "P1", "P2"};

RecordV1 recordV1(const Statement &s)
{
    return {s.value("Q1"), s.value("Q2"), s.value("M1"), s.value("M2"), s.value("T1"),
            s.value("T2"), s.value("P1"), s.value("P2"), s.err};
}

// The heats and masses are narrowed to float in this record, while temperatures and pressures stay
// double.
RecordV2 recordV2(const Statement &s, int hourByte)
{
    return {hourByte, float(s.value("Q1")), float(s.value("Q2")), float(s.value("M1")), float(s.value("M2")),
            s.value("T1"), s.value("T2"), s.value("P1"), s.value("P2"), s.err};
}
} // namespace

QHash<QString, MeterScenario::Handler> olderGenerationStatements()
{
    using Args = const QStringList &;
    return {
        {QStringLiteral("daily1"),
         [](MeterScenario &m, Args a, QString *e) {
             // unit1 and unit2 fall back to 0.1 when the statement leaves them out.
             const auto s = parseStatement(a, 0, kRecordKeys + QSet<QString>{"unit1", "unit2"}, e);
             if (s)
                 writeDailyV1(m.memory, s->date, recordV1(*s), s->value("unit1", 0.1), s->value("unit2", 0.1));
             return s.has_value();
         }},
        {QStringLiteral("hourly1"),
         [](MeterScenario &m, Args a, QString *e) {
             const auto s = parseStatement(a, 1, kRecordKeys, e);
             if (s)
                 writeHourlyV1(m.memory, s->date, s->numbers[0], recordV1(*s));
             return s.has_value();
         }},
        {QStringLiteral("daily2"),
         [](MeterScenario &m, Args a, QString *e) {
             const auto s = parseStatement(a, 0, kRecordKeys + QSet<QString>{"hour"}, e);
             if (s)
                 writeDailyV2(m.memory, s->date, recordV2(*s, int(s->value("hour"))));
             return s.has_value();
         }},
        {QStringLiteral("hourly2"),
         [](MeterScenario &m, Args a, QString *e) {
             const auto s = parseStatement(a, 1, kRecordKeys, e);
             // The positional number serves both as the archive hour and as the record's hour
             // byte.
             if (s)
                 writeHourlyV2(m.memory, s->date, s->numbers[0], recordV2(*s, s->numbers[0]));
             return s.has_value();
         }},
        {QStringLiteral("integrals2"),
         [](MeterScenario &m, Args a, QString *e) {
             // This statement has its own key set and no temperatures or pressures; an err word
             // still parses but is not used.
             const auto s = parseStatement(
                 a, 0, {"M1", "Q1", "M2", "Q2", "fineM1", "fineQ1", "fineM2", "fineQ2"}, e);
             if (s)
                 writeIntegralsV2(m.memory, {float(s->value("M1")), float(s->value("Q1")), float(s->value("M2")),
                                             float(s->value("Q2")), s->value("fineM1"), s->value("fineQ1"),
                                             s->value("fineM2"), s->value("fineQ2"), s->date});
             return s.has_value();
         }},
    };
}
