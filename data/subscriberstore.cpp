/*
 * Checks and writes subscriber rows of abonent, and keeps the design table and meter data in step
 * with them. insert and update run in a transaction and return a Result instead of throwing: a
 * db::DbError becomes Failed or Unavailable, along with the operator's text. remove lets errors
 * through. Every match uses kBySubscriber, so a null name or address compares as the empty string.
 */
#include "subscriberstore.h"

#include "data/bookkeeping.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/messages.h"

namespace {
// A failed write: the engine's text to the log, the operator's words to
// `error`.
SubscriberStore::Result failed(const db::DbError &e, QString *error)
{
    const QString text = Messages::failureText(e, QStringLiteral("Запись абонента"));
    if (error)
        *error = text;
    // Unavailable when the error says the database cannot be used, Failed otherwise.
    return e.unavailable() ? SubscriberStore::Result::Unavailable : SubscriberStore::Result::Failed;
}

QVariantList recordValues(const SubscriberRecord &r)
{
    // In the order of the columns that follow name and adress in insert and update. TP gets 1 or 0
    // for the imbalance switch and TV the percent, or 0 when the switch is off; port 3 becomes
    // COM3.
    return {r.nabor,
            r.kc,
            r.modem,
            r.nomerks,
            r.telephone,
            QStringLiteral("COM") + QString::number(r.port),
            r.nomer,
            r.imbalanceOn ? 1 : 0,
            r.imbalanceOn ? r.imbalancePercent : 0};
}

int countRows(const QString &table, const QString &where, const QVariantList &values)
{
    const auto n =
        db::Database::scalar(QStringLiteral("select count(*) from %1 where ").arg(db::quoted(table)) + where, values);
    return n ? n->toInt() : 0;
}
} // namespace

int SubscriberStore::portNumberFromText(const QString &port)
{
    // Only the character at position 3 is read: COM12 gives 1, and xCOM3 gives 1 because position
    // 3 holds M.
    if (!port.contains(QLatin1String("COM")) || port.size() < 4 || !port.at(3).isDigit())
        return 1;
    return port.at(3).digitValue();
}

std::optional<QString> SubscriberStore::refusal(const SubscriberRecord &r)
{
    if (r.name.isEmpty())
        return QStringLiteral("Не известен абонент");
    if (r.adress.isEmpty())
        return QStringLiteral("Не известен адрес абонент");
    // -1 marks a percent that was no number; it is refused only when the switch is on.
    if (r.imbalanceOn && r.imbalancePercent == -1)
        return QStringLiteral("Не указан небалланс масс");
    // Line 0 would make the channel select "#-1A".
    if (r.kc && !isControllerLine(r.nomerks))
        return controllerLineRequest();
    return std::nullopt;
}

SubscriberStore::Result SubscriberStore::insert(const SubscriberRecord &r, QString *error)
{
    try {
        db::Transaction tx;
        // zavnom starts empty, and MeterStore.recordPoll fills it after a poll.
        db::Database::createIfMissing(TDataModule1::kAbonent, TDataModule1::abonentDef());
        if (countRows(TDataModule1::kAbonent, kBySubscriber, {r.name, r.adress}) > 0)
            return Result::Duplicate;
        db::Database::exec(QStringLiteral("insert into abonent(name,adress,zavnom,nabor,kc,modem,nomerks,telephone,"
                                          "port,nomer,TP,TV) values(?,?,'',?,?,?,?,?,?,?,?,?)"),
                           QVariantList{r.name, r.adress} + recordValues(r));
        tx.commit();
        return Result::Stored;
    } catch (const db::DbError &e) {
        return failed(e, error);
    }
}

SubscriberStore::Result SubscriberStore::update(const QString &oldName, const QString &oldAdress,
                                                const SubscriberRecord &r, QString *error)
{
    try {
        db::Transaction tx;
        // Renaming onto another subscriber would leave two rows that every
        // later change finds together.
        if (countRows(TDataModule1::kAbonent,
                      kBySubscriber + QStringLiteral(" and not (") + kBySubscriber + QLatin1Char(')'),
                      {r.name, r.adress, oldName, oldAdress}) > 0)
            return Result::Duplicate;
        // Thirteen values for thirteen placeholders: new name and address, the nine record values,
        // then the old key.
        db::Database::exec(QStringLiteral("update abonent set name=?, adress=?, nabor=?, kc=?, modem=?, nomerks=?, "
                                          "telephone=?, port=?, nomer=?, TP=?, TV=? where ") +
                               kBySubscriber,
                           QVariantList{r.name, r.adress} + recordValues(r) + QVariantList{oldName, oldAdress});
        // The design temperatures follow their subscriber's new name.
        if (db::Database::tableExists(TDataModule1::kDesign))
            db::Database::exec(QStringLiteral("update design set name=?, adress=? where ") + kBySubscriber,
                               {r.name, r.adress, oldName, oldAdress});
        tx.commit();
        return Result::Stored;
    } catch (const db::DbError &e) {
        return failed(e, error);
    }
}

void SubscriberStore::remove(const QString &name, const QString &adress, const QString &zavnom)
{
    db::Transaction tx;
    db::Database::exec(QStringLiteral("delete from abonent where ") + kBySubscriber, {name, adress});
    if (db::Database::tableExists(TDataModule1::kDesign))
        db::Database::exec(QStringLiteral("delete from design where ") + kBySubscriber, {name, adress});
    // A meter that another subscriber still has keeps its row and archive.
    if (zavnom.size() == 8 && countRows(TDataModule1::kAbonent, QStringLiteral("zavnom = ?"), {zavnom}) == 0) {
        if (db::Database::tableExists(TDataModule1::kShetchik))
            db::Database::exec(QStringLiteral("delete from shetchik where zavnom = ?"), {zavnom});
        // The archive is dropped only for a number that passes db::isValidFactoryNumber.
        if (db::isValidFactoryNumber(zavnom))
            db::Database::dropTable(db::archiveTableName(zavnom));
    }
    tx.commit();
}

QVector<QVariantMap> SubscriberStore::fullList()
{
    // Rows with a null name are left out.
    return db::selectRows(QStringLiteral("select * from abonent where name is not null order by name"));
}

QVector<QVariantMap> SubscriberStore::search(const QString &column, const QString &text)
{
    // instr() matches the text as typed: '%' and '_' are plain characters
    // and letter case counts alike for Latin and Cyrillic letters.
    const QString col = column == QLatin1String("name") ? QStringLiteral("name") : QStringLiteral("adress");
    // The column is one of two fixed names, since it goes into the text unbound; any value but
    // name means adress.
    return db::selectRows(QStringLiteral("select * from abonent where instr(%1, ?) > 0 order by %1").arg(col), {text});
}
