/*
 * Writes what a poll learned of a meter: recordPoll stamps the subscriber's abonent row, and store
 * updates or inserts the meter's shetchik row keyed by zavnom.
 */
#include "meterstore.h"

#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/formats.h"

void MeterStore::recordPoll(const QString &name, const QString &adress, const QString &zavnom, const QDateTime &time)
{
    // TR holds text from Formats::dateTimeToText; when no row matches the name and address,
    // nothing changes.
    db::Database::exec(QStringLiteral("update abonent set zavnom=?, TR=? where name=? and adress=?"),
                       {zavnom, Formats::dateTimeToText(time), name, adress});
}

void MeterStore::store(const MeterRecord &m)
{
    db::Database::createIfMissing(TDataModule1::kShetchik, TDataModule1::shetchikDef());
    const auto n = db::Database::scalar(QStringLiteral("select count(*) from shetchik where zavnom=?"), {m.zavnom});
    // A null count is taken as no row, so the insert path runs.
    if (n && n->toInt() > 0)
        db::Database::exec(QStringLiteral("update shetchik set vnar=?, variant=?, nvers=?, TCW=?, flag=?, du1=?, du2=? "
                                          "where zavnom=?"),
                           {m.vnar, m.variant, m.nvers, m.TCW, m.flag, m.du1, m.du2, m.zavnom});
    else
        db::Database::exec(QStringLiteral("insert into shetchik (zavnom,vnar,variant,nvers,TCW,flag,du1,du2) "
                                          "values (?,?,?,?,?,?,?,?)"),
                           {m.zavnom, m.vnar, m.variant, m.nvers, m.TCW, m.flag, m.du1, m.du2});
}
