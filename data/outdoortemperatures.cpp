/*
 * Keeps one temperature per date in dbTemp. store replaces or adds within a transaction, remove
 * deletes by date and value, and list returns every row by date.
 */
#include "outdoortemperatures.h"

#include "data/bookkeeping.h"
#include "data/datamodule.h"
#include "platform/database.h"

void OutdoorTemperatures::store(const QDate &date, double temperature)
{
    // The count and the write share one transaction.
    db::Transaction tx;
    const auto n = db::Database::scalar(QStringLiteral("select count(*) from dbTemp where tdate = ?"), {date});
    if (n && n->toInt() > 0)
        db::Database::exec(QStringLiteral("update dbTemp set Temp = ? where tdate = ?"), {temperature, date});
    else
        db::Database::exec(QStringLiteral("insert into dbTemp(tdate,Temp) values(?,?)"), {date, temperature});
    tx.commit();
}

void OutdoorTemperatures::remove(const QDate &date, double temperature)
{
    // A row is deleted only when both the date and the stored value match.
    db::Database::exec(QStringLiteral("delete from dbTemp where tdate = ? and Temp = ?"), {date, temperature});
}

QVector<QVariantMap> OutdoorTemperatures::list()
{
    return db::selectRows(QStringLiteral("select * from dbTemp order by tdate"));
}
