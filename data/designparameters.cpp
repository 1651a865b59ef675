/*
 * Reads and writes a subscriber's design values across two tables: D from the abonent row, and TP
 * and TV from the separate design table. Both are matched by kBySubscriber, with name then address
 * bound. load gives nothing only when the abonent row is missing, and store writes both tables in
 * one transaction.
 */
#include "designparameters.h"

#include "data/datamodule.h"
#include "data/subscriberkey.h"
#include "platform/database.h"

std::optional<DesignValues> DesignParameters::load(const QString &name, const QString &adress)
{
    const auto rows = db::selectRows(QStringLiteral("select D from abonent where ") + kBySubscriber, {name, adress});
    if (rows.isEmpty())
        return std::nullopt;
    DesignValues values;
    // Row keys come back in lower case, so D is read as d, and TP and TV as tp and tv.
    values.D = rows.first().value(QStringLiteral("d"));
    // Without a design table, TP and TV stay null instead of failing.
    if (db::Database::tableExists(TDataModule1::kDesign)) {
        const auto design =
            db::selectRows(QStringLiteral("select TP, TV from design where ") + kBySubscriber, {name, adress});
        if (!design.isEmpty()) {
            values.TP = design.first().value(QStringLiteral("tp"));
            values.TV = design.first().value(QStringLiteral("tv"));
        }
    }
    return values;
}

void DesignParameters::store(const QString &name, const QString &adress, double tp, double tv, double d)
{
    db::Database::createIfMissing(TDataModule1::kDesign, TDataModule1::designDef());
    db::Transaction tx;
    db::Database::exec(QStringLiteral("update abonent set D = ? where ") + kBySubscriber, {d, name, adress});
    const auto n =
        db::Database::scalar(QStringLiteral("select count(*) from design where ") + kBySubscriber, {name, adress});
    // An existing design row is updated; otherwise one is inserted.
    if (n && n->toInt() > 0)
        db::Database::exec(QStringLiteral("update design set TP = ?, TV = ? where ") + kBySubscriber,
                           {tp, tv, name, adress});
    else
        db::Database::exec(QStringLiteral("insert into design(name,adress,TP,TV) values(?,?,?,?)"),
                           {name, adress, tp, tv});
    tx.commit();
}
