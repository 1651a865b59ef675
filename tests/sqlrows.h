#pragma once
// The rows of a query, each a map of column name to value (test helper).

#include "platform/database.h"

#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

inline QList<QVariantMap> selectRows(const QString &sql, const QVariantList &values = {})
{
    QList<QVariantMap> out;
    QSqlQuery q = db::Database::exec(sql, values);
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        out << row;
    }
    return out;
}

// Every row of a table as "col|col|...", nulls empty, ordered by kind,
// date and hour.
inline QStringList tableRowTexts(const QString &table)
{
    QStringList out;
    QSqlQuery q =
        db::Database::exec(QStringLiteral("select * from %1 order by type, tdate, thour").arg(db::quoted(table)));
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QString() : q.value(i).toString());
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}
