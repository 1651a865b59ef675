/*
 * Reads the identification registers of a meter one by one through the exchange, retrying silent
 * ones, then checks each reply and decodes its payload into a MeterIdentity. The order of
 * IdentRegisters matters: the cold-water plug needs the variant read before it, and the flag needs
 * the version. Every early end returns an IdentResult without identity. Only the factory-number
 * check can ask for the gauge to be kept. AbonentDirectory answers the factory-number lookups from
 * the abonent table.
 */
#include "meteridentification.h"

#include "link/metercodec.h"
#include "link/meterexchange.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/pump.h"

#include <QThread>

namespace ident {
// Only the first two characters are taken: a one-character payload gives "3." and an empty one
// gives ".".
QString versionText(const QString &payload) { return payload.mid(0, 1) + QLatin1Char('.') + payload.mid(1, 1); }

// Odd positions 1, 3 … 15 are taken, so "0102030405060708" gives "12345678"; a payload shorter
// than 16 characters gives a shorter number.
QString factoryNumber(const QString &payload)
{
    QString n;
    for (int i = 1; i < 16 && i < payload.size(); i += 2)
        n += payload[i];
    return n;
}

// Pairs start on even positions only, so in "A9C0" the 9C at positions 1–2 is not found; a last
// unpaired character is never looked at.
bool holdsGcalByte(const QString &payload)
{
    for (int i = 0; i + 1 < payload.size(); i += 2)
        if (payload[i] == QLatin1Char('9') && payload[i + 1] == QLatin1Char('C'))
            return true;
    return false;
}

// The first two payload characters are read as a hex byte and written in decimal, "0F" giving
// "15".
QString tcwText(const QString &payload, int variant)
{
    if (variant != 1 && variant != 4)
        return QStringLiteral("XX");
    return QString::number(codec::hexValueOr(QStringView(payload).left(2)));
}
} // namespace ident

// Every abonent row with exactly this factory number, or an empty list when there is none; a
// database error goes to the caller.
QList<SubscriberDirectory::Entry> AbonentDirectory::findByFactoryNumber(const QString &zavnom)
{
    QList<Entry> found;
    QSqlQuery q = db::Database::exec(QStringLiteral("select name, adress from abonent where zavnom = ?"), {zavnom});
    while (q.next())
        found << Entry{db::asText(q.value(0)), db::asText(q.value(1))};
    return found;
}

MeterIdentification::MeterIdentification(MeterExchange &exchange, StopBox &stop, IdentStatus &status,
                                         SubscriberDirectory &directory)
    : m_exchange(exchange), m_stop(stop), m_status(status), m_directory(directory)
{
}

MeterIdentification::Check MeterIdentification::checkFactoryNumber(const IdentSubscriber &subscriber,
                                                                   const QString &number)
{
    QList<SubscriberDirectory::Entry> found;
    // A failed lookup is shown and rejects the meter with the gauge reset.
    try {
        found = m_directory.findByFactoryNumber(number);
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Опознание счётчика"));
        return Check::Rejected;
    }
    // A factory number belongs to one subscriber at most, so two rows or more mean the table
    // itself is wrong.
    if (found.size() >= 2) {
        Messages::inform(QStringLiteral("Нарушена целостность базы данных"));
        return Check::RejectedKeepGauge;
    }
    // With one row the meter must belong to this subscriber; with no row any subscriber may take
    // it.
    if (found.size() == 1) {
        const auto &row = found.first();
        // The whole name and address must match: "Школа 5" is not "Школа 51".
        if (row.name != subscriber.name || row.adress != subscriber.adress) {
            Messages::inform(QStringLiteral("счётчик с номером : ") + number + QStringLiteral(" записан у абонента ") +
                             row.name + QStringLiteral("\nc адресом ") + row.adress +
                             QStringLiteral(". \nперейдите на этот абонент"));
            return Check::Rejected;
        }
    }
    // A subscriber without a full stored number takes the meter's number;
    // one with an 8-character number accepts only that meter.
    if (subscriber.zavnom.size() != 8 || subscriber.zavnom.contains(number))
        return Check::Accepted;
    // The stored 8-character number does not contain the one read, for example stored "12345678"
    // and read "87654321"; the gauge is kept.
    Messages::inform(QStringLiteral("Прочитан счётчик с другим заводским номером. \nВ базе данных прочитан счётчик ") +
                     subscriber.zavnom + QStringLiteral(" .\nИз прибора прочитан номер : ") + number +
                     QStringLiteral(" "));
    return Check::RejectedKeepGauge;
}

IdentResult MeterIdentification::run(const IdentSubscriber &subscriber)
{
    // No identity and the gauge reset: the result of every early end except the factory-number
    // rejections.
    const IdentResult ended{};
    MeterIdentity id;
    // While the first register is still unanswered, a silent try leaves the gauge as it stands;
    // after that, each silent try takes back one step.
    bool first = true;
    for (const IdentRegister &reg : IdentRegisters) {
        const QString request = MeterRequest(subscriber.nomer, reg.address, QLatin1Char(reg.letter));
        QString reply;
        int retries = 0;
        // Each pass is one try, and the stop box is checked before every try, so a stop ends the
        // identification between tries.
        for (;;) {
            if (m_stop.stopRequested())
                return ended;
            if (m_exchange.ExchangeWithMeter(request, reply, subscriber.noEcho))
                break;
            m_status.setGaugeAlarm(true);
            if (!first && m_status.progress() > 0)
                m_status.setProgress(m_status.progress() - 1);
            processPendingEvents();
            // With kSilentRetries at 3, a register is tried four times before the operator is
            // asked; a yes starts another four.
            if (retries < kSilentRetries) {
                ++retries;
                QThread::msleep(1);
                continue;
            }
            m_status.setProgress(0);
            if (!Messages::askYesNo(QStringLiteral("Нет ответа от прибора\r Повторить ?")))
                return ended;
            retries = 0;
            m_status.setProgress(0);
        }
        m_status.setGaugeAlarm(false);
        first = false;

        // A command letter past the echo gets its own message; every other rejected reply gets the
        // general one.
        const ReplyCheck check = AcceptReply(request, reply, ReplyRules{true, false});
        if (check.verdict == ReplyVerdict::LetterTooFar) {
            Messages::inform(QStringLiteral("Обнаружена ошибка в ответе от прибора"));
            return ended;
        }
        if (!check.ok()) {
            Messages::inform(QStringLiteral("Не понятен ответ от прибора"));
            return ended;
        }
        const QString &payload = check.payload;
        const QString c1c2 = payload.left(2);

        switch (reg.address) {
        case 0x0C:
            id.v = codec::bcdValue(c1c2);
            // Called before the -1 check, so an unreadable version hides the columns.
            m_status.showVersionColumns(id.v >= 30);
            // A version that is hex but not decimal ("3A") is a reply this
            // program cannot use: the poll ends, the program goes on.
            if (id.v == -1) {
                Messages::inform(QStringLiteral("ошибка в переводе числа"));
                return ended;
            }
            id.version = ident::versionText(payload);
            break;
        case 0x08:
            id.heatVariant = codec::bcdValue(c1c2);
            // Handed to the window before the check, so the window keeps even -1.
            m_status.setVariant(id.heatVariant);
            id.variant = c1c2;
            // Without a valid variant no heat can be computed: the poll ends
            // here rather than storing records under variant -1.
            if (id.heatVariant == -1) {
                Messages::inform(QStringLiteral("Ошибка в переводе числа"));
                return ended;
            }
            break;
        case 0x50: {
            const QString number = ident::factoryNumber(payload);
            const Check c = checkFactoryNumber(subscriber, number);
            // Both rejections end the poll; only RejectedKeepGauge leaves the gauge where it
            // stands.
            if (c != Check::Accepted)
                return IdentResult{std::nullopt, c != Check::RejectedKeepGauge};
            id.zavnom = number;
            m_status.setZavnom(number);
            break;
        }
        case 0xD0:
            id.vnar = payload.left(6);
            break;
        case 0x0D:
            // Uses heatVariant from register 0x08, which is read earlier.
            id.TCW = ident::tcwText(payload, id.heatVariant);
            break;
        case 0x15:
            // Meters below version 2.0 always count in GJ here; gcal decides both the flag text
            // and the heat titles.
            id.gcal = id.v >= 20 && ident::holdsGcalByte(payload);
            id.flag = id.gcal ? c1c2 : QStringLiteral("XX");
            m_status.setHeatTitles(id.gcal, id.v >= 30);
            break;
        case 0x40:
            id.du1 = int(codec::hexValueOr(c1c2));
            break;
        case 0x41:
            id.du2 = int(codec::hexValueOr(c1c2));
            break;
        }
        // One step per register answered, eight in all, matching Poll::kIdentSteps.
        m_status.setProgress(m_status.progress() + 1);
    }
    return IdentResult{id, true};
}
