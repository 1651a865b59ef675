#pragma once
// Helpers for scenario statements that fill a meter image from plain
// values: "name value" pairs after a date (and an hour).

#include "tools/meterscenario.h"

#include <QDate>
#include <QHash>
#include <functional>
#include <optional>

namespace scenariowords {

inline bool scenarioError(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

using Fields = QHash<QString, std::function<bool(const QString &)>>;

// "name value" pairs into fields; false with the reason when a name or a
// value is not understood.
inline bool readPairs(const QStringList &words, const Fields &fields, QString *error)
{
    if (words.size() % 2 != 0)
        return scenarioError(error, QStringLiteral("values come as name and number"));
    for (int i = 0; i < words.size(); i += 2) {
        const auto field = fields.constFind(words[i]);
        if (field == fields.cend())
            return scenarioError(error, QStringLiteral("unknown value ") + words[i]);
        if (!(*field)(words[i + 1]))
            return scenarioError(error, QStringLiteral("bad number for ") + words[i]);
    }
    return true;
}

template <typename T> std::function<bool(const QString &)> number(T &target)
{
    return [&target](const QString &word) {
        bool ok = false;
        const double v = word.toDouble(&ok);
        if (ok)
            target = T(v);
        return ok;
    };
}

// Two hex digits of an error byte.
inline std::function<bool(const QString &)> errorByte(unsigned &target)
{
    return [&target](const QString &word) {
        bool ok = false;
        target = word.toUInt(&ok, 16) & 0xFF;
        return ok;
    };
}

inline std::optional<QDate> isoDate(const QString &word)
{
    const QDate d = QDate::fromString(word, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The date of a statement, with an hour 1..24 after it when `withHour`.
struct When {
    QDate date;
    int hour = 0;
};
inline std::optional<When> readWhen(const QStringList &words, bool withHour, QString *error)
{
    const auto date = words.isEmpty() ? std::nullopt : isoDate(words[0]);
    const int hour = withHour && words.size() > 1 ? words[1].toInt() : 0;
    if (!date || (withHour && (hour < 1 || hour > 24))) {
        scenarioError(error, withHour ? QStringLiteral("a date yyyy-mm-dd and an hour 1..24 expected")
                                      : QStringLiteral("a date yyyy-mm-dd expected"));
        return std::nullopt;
    }
    return When{*date, hour};
}

} // namespace scenariowords
