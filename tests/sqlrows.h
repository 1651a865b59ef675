#pragma once
// The rows of a query, each a map of column name to value (test helper).

#include "platform/database.h"

#include <QSqlRecord>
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
