#include "integralrow.h"

#include "data/datamodule.h"
#include "link/meterexchange.h"
#include "link/retryquestion.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

namespace integral {

bool exchange(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r, const QString &request, QString &reply)
{
    host.pump();
    RetryQuestion retry(QStringLiteral("Ошибка в обмене с РК52 с номером ") + QString::number(r.nomer) +
                        QStringLiteral(" !\r\r    Повторить ? "));
    for (;;) {
        reply.clear();
        if (link.ExchangeWithMeter(request, reply, r.kc))
            return true;
        host.pump();
        if (!retry.failed())
            return false;
    }
}

bool readRegisters(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r, std::span<const Register> registers,
                   const std::function<void(int address, const QString &payload)> &decode)
{
    for (const Register &reg : registers) {
        const QString request = MeterRequest(r.nomer, reg.address, QLatin1Char(reg.letter));
        const int attempts = reg.repeatRefused ? kRefusedAttempts : 1;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            QString reply;
            if (!exchange(link, host, r, request, reply))
                return false;
            const ReplyCheck check = AcceptReply(request, reply, {});
            if (check.ok()) {
                host.stepProgress();
                decode(reg.address, check.payload);
                break;
            }
        }
        host.pump();
    }
    return true;
}

DateTexts dateTexts(const QString &payload)
{
    if (payload.size() < 10)
        return {QStringLiteral("0"), QStringLiteral("0")};
    return {QStringLiteral("20") + payload.mid(8, 2) + '.' + payload.mid(6, 2) + '.' + payload.mid(4, 2),
            payload.mid(6, 2) + '.' + payload.mid(8, 2)};
}

MeterDate meterDate(const QString &text)
{
    if (text.size() != 10)
        return {};
    for (QChar c : text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    return {true, date.isValid() ? std::optional<QDate>(date) : std::nullopt};
}

namespace {
QVariant stored(std::optional<float> value, int decimals)
{
    return value ? QVariant(Formats::fixedValue(double(*value), decimals)) : QVariant(QMetaType(QMetaType::Double));
}
} // namespace

bool storeRow(const QString &serial, const Row &row)
{
    QString table;
    try {
        table = db::integralTableName(serial);
        db::Database::createIfMissing(table, TDataModule1::integralDef());
    } catch (const db::DbError &) {
        return false;
    }
    // From here on dates read day first until the next poll or activation.
    Formats::setDateSeparator(QLatin1Char('.'));
    Formats::setShortDateFormat(QStringLiteral("dd.mm.yyyy"));
    Formats::setDecimalSeparator(QLatin1Char('.'));
    try {
        db::Transaction tx;
        db::Database::exec(QStringLiteral("delete from %1 where tdate=?").arg(db::quoted(table)), {row.date});
        db::Database::exec(QStringLiteral("insert into %1 (tdate,nar,Q1,M1,Q2,M2,V,mes) values (?,?,?,?,?,?,?,?)")
                               .arg(db::quoted(table)),
                           {row.date, row.operatingTime, stored(row.q1, 3), stored(row.m1, 3), stored(row.q2, 3),
                            stored(row.m2, 3), stored(row.v, 1), row.month});
        tx.commit();
    } catch (const db::DbError &) {
        Messages::inform(QString::fromUtf8(kNotWritten));
        return false;
    }
    return true;
}

} // namespace integral
