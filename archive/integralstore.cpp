/*
 * Writes one integral row into the meter's own table, creating the table on demand, and switches
 * the shared date and decimal formats to day first with dots.
 */
#include "integralstore.h"

#include "data/datamodule.h"
#include "link/integralrow.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/log.h"
#include "platform/messages.h"

namespace integral {

namespace {
QVariant stored(std::optional<float> value, int decimals)
{
    // An absent reading becomes a NULL typed as Double; a present one is stored with its given
    // decimals.
    return value ? QVariant(Formats::fixedValue(double(*value), decimals)) : QVariant(QMetaType(QMetaType::Double));
}
} // namespace

bool storeRow(const QString &serial, const Row &row)
{
    QString table;
    try {
        table = db::integralTableName(serial);
        db::Database::createIfMissing(table, TDataModule1::integralDef());
    } catch (const db::DbError &e) {
        Log::write(QStringLiteral("Интегральные значения: таблица ") + serial, e.detail());
        // Failing to name or create the table only writes a log entry; the operator sees no
        // message.
        return false;
    }
    // From here on dates read day first until the next poll or activation.
    Formats::setDateSeparator(QLatin1Char('.'));
    Formats::setShortDateFormat(QStringLiteral("dd.mm.yyyy"));
    Formats::setDecimalSeparator(QLatin1Char('.'));
    try {
        db::Transaction tx;
        // The delete and the insert run in one transaction, and neither takes effect without the
        // commit, so a failed insert leaves the date's earlier row in place.
        db::Database::exec(QStringLiteral("delete from %1 where tdate=?").arg(db::quoted(table)), {row.date});
        db::Database::exec(QStringLiteral("insert into %1 (tdate,nar,Q1,M1,Q2,M2,V,mes) values (?,?,?,?,?,?,?,?)")
                               .arg(db::quoted(table)),
                           {row.date, row.operatingTime, stored(row.q1, 3), stored(row.m1, 3), stored(row.q2, 3),
                            stored(row.m2, 3), stored(row.v, 1), row.month});
        tx.commit();
    } catch (const db::DbError &e) {
        Log::write(QStringLiteral("Интегральные значения: запись в ") + table, e.detail());
        Messages::inform(QString::fromUtf8(kNotWritten));
        return false;
    }
    return true;
}

} // namespace integral
