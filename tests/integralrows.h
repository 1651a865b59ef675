#pragma once
// Storing what an integral reader read, and reading back the rows stored
// in "S" + factory number.

#include "archive/integralstore.h"
#include "platform/database.h"

#include <QDate>
#include <QVariantMap>

// What the poll does with a reader's values: stores them for the meter
// the tests read, 12345678. True when a row was written.
inline bool readAndStore(const std::optional<integral::Row> &row)
{
    return row && integral::storeRow(QStringLiteral("12345678"), *row);
}

// The columns of the table's row of `date`; empty when there is none.
inline QVariantMap integralRow(const QString &table, const QDate &date)
{
    QSqlQuery q =
        db::Database::exec("select nar,Q1,M1,Q2,M2,V,mes from " + db::quoted(table) + " where tdate=?", {date});
    QVariantMap row;
    if (q.next())
        for (const char *c : {"nar", "Q1", "M1", "Q2", "M2", "V", "mes"})
            row.insert(c, q.value(c));
    return row;
}

// Rows in the table; 0 when it was never made.
inline int integralRowCount(const QString &table)
{
    if (!db::Database::tableExists(table))
        return 0;
    return db::Database::scalar("select count(*) from " + db::quoted(table))->toInt();
}
