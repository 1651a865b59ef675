#include "integralv3.h"

#include "app/modul.h"
#include "link/metercodec.h"
#include "link/meterexchange.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

#include <QThread>
#include <optional>

namespace {
struct Register {
    int address;
    char letter;
};
constexpr Register kRegisters[] = {
    {0x18, 'K'}, {0x19, 'K'}, {0x29, 'K'}, {0x2A, 'K'}, {0x1A, 'K'}, {0x1B, 'K'}, {0x2B, 'K'},
    {0x2C, 'K'}, {0x2D, 'K'}, {0x35, 'K'}, {0x31, 'K'}, {0xF4, 'J'}, {0xF6, 'J'},
};

struct Values {
    std::optional<float> m1, q1, m2, q2, v;
    std::optional<int> millionsM1, millionsM2;
    QString dateText, monthText;
};

// Exchanges one request, asking the operator after the 7th failure and
// after every 6 more; false when the operator answers No.
bool exchange(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r, const QString &request, QString &reply)
{
    host.pump();
    int failures = 0;
    for (;;) {
        reply.clear();
        if (link.ExchangeWithMeter(request, reply, r.kc))
            return true;
        host.pump();
        if (failures > 5) {
            failures = 0;
            if (!Messages::askYesNo(QStringLiteral("Ошибка в обмене с РК52 с номером ") + QString::number(r.nomer) +
                                    QStringLiteral(" !\r\r    Повторить ? ")))
                return false;
        }
        QThread::msleep(1);
        ++failures;
    }
}

void decode(int address, const QString &payload, Values &v)
{
    switch (address) {
    case 0x29:
        v.m1 = codec::meterFloat(payload, 0);
        break;
    case 0x2A:
        v.q1 = codec::meterFloat(payload, 0);
        break;
    case 0x2B:
        v.m2 = codec::meterFloat(payload, 0);
        break;
    case 0x2C:
        v.q2 = codec::meterFloat(payload, 0);
        break;
    case 0x2D:
        if (const auto f = codec::meterFloat(payload, 0))
            v.v = float(double(*f) * 0.1);
        break;
    case 0x31:
        if (payload.size() >= 10) {
            v.dateText = QStringLiteral("20") + payload.mid(8, 2) + '.' + payload.mid(6, 2) + '.' + payload.mid(4, 2);
            v.monthText = payload.mid(6, 2) + '.' + payload.mid(8, 2);
        } else {
            v.dateText = v.monthText = QStringLiteral("0");
        }
        break;
    case 0xF4:
    case 0xF6:
        if (const auto w = codec::word16(payload, 0))
            (address == 0xF4 ? v.millionsM1 : v.millionsM2) = int(*w);
        break;
    default:
        break;
    }
}

// "20yy.mm.dd" taken apart by position; nothing when not a valid date.
std::optional<QDate> meterDate(const QString &text)
{
    if (text.size() != 10)
        return std::nullopt;
    bool okY = false, okM = false, okD = false;
    const int y = text.mid(0, 4).toInt(&okY, 10), m = text.mid(5, 2).toInt(&okM, 10), d = text.mid(8, 2).toInt(&okD, 10);
    for (QChar c : text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const QDate date(y, m, d);
    if (!okY || !okM || !okD || !date.isValid())
        return std::nullopt;
    return date;
}

// A mass of version 3.7 and later is whole only with its millions.
std::optional<float> withMillions(std::optional<float> mass, std::optional<int> millions)
{
    if (!mass || *mass < 0)
        return mass;
    if (!millions)
        return std::nullopt;
    return float(double(*mass) + double(*millions) * 1000000.0);
}

QVariant stored(std::optional<float> value, int decimals)
{
    return value ? QVariant(Formats::fixedValue(double(*value), decimals)) : QVariant(QMetaType(QMetaType::Double));
}
} // namespace

bool ReadIntegralValuesV3(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r)
{
    Values v;
    for (const Register &reg : kRegisters) {
        if (reg.address == 0xF4 && r.version < 37)
            break;
        const QString request = MeterRequest(r.nomer, reg.address, QLatin1Char(reg.letter));
        QString reply;
        if (!exchange(link, host, r, request, reply))
            return false;
        const ReplyCheck check = AcceptReply(request, reply, {});
        if (check.ok()) {
            host.stepProgress();
            decode(reg.address, check.payload, v);
        }
        host.pump();
    }

    const auto date = meterDate(v.dateText);
    if (!date) {
        Messages::inform(QStringLiteral("Ощибка при чтении текущей даты из прибора!!"));
        return false;
    }
    if (r.version >= 37) {
        v.m1 = withMillions(v.m1, v.millionsM1);
        v.m2 = withMillions(v.m2, v.millionsM2);
    }
    if (!v.v) {
        Messages::inform(QStringLiteral("Интегральные параметры не записались, объём отрицательный!!!"));
        return false;
    }

    QString table;
    try {
        table = db::integralTableName(r.serial);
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
        db::Database::exec(QStringLiteral("delete from %1 where tdate=?").arg(db::quoted(table)), {*date});
        db::Database::exec(QStringLiteral("insert into %1 (tdate,nar,Q1,M1,Q2,M2,V,mes) values (?,?,?,?,?,?,?,?)")
                               .arg(db::quoted(table)),
                           {*date, r.operatingTime, stored(v.q1, 3), stored(v.m1, 3), stored(v.q2, 3),
                            stored(v.m2, 3), stored(v.v, 1), v.monthText});
        tx.commit();
    } catch (const db::DbError &) {
        Messages::inform(QStringLiteral("Интегральные параметры не записались  в базу данных, прочитайте ещё раз !!!!"));
        return false;
    }
    return true;
}
