/*
 * Carries the register exchanges of the integral readers and takes apart the meter's date
 * register. readRegisters sends each register through exchange and passes the replies that
 * AcceptReply accepts to the caller's decoder. dateTexts and meterDate turn the date payload into
 * texts and then into a checked QDate.
 */
#include "integralrow.h"

#include "link/meterexchange.h"
#include "link/retryquestion.h"

namespace integral {

bool exchange(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r, const QString &request, QString &reply)
{
    host.pump();
    RetryQuestion retry(QStringLiteral("Ошибка в обмене с РК52 с номером ") + QString::number(r.nomer) +
                        QStringLiteral(" !\r\r    Повторить ? "));
    // Each attempt starts from an empty reply. A false from retry.failed() ends the read with
    // false; anything else sends the request again.
    for (;;) {
        reply.clear();
        if (link.ExchangeWithMeter(request, reply, r.kc))
            return true;
        host.pump();
        if (!retry.failed())
            return false;
    }
}

bool readRegisters(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r,
                   std::span<const Register> registers,
                   const std::function<void(int address, const QString &payload)> &decode)
{
    for (const Register &reg : registers) {
        const QString request = MeterRequest(r.nomer, reg.address, QLatin1Char(reg.letter));
        const int attempts = reg.repeatRefused ? kRefusedAttempts : 1;
        // When every attempt is refused, the register is passed over undecoded and the next one is
        // read.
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
    // Characters 4-5, 6-7 and 8-9 are bytes 2, 3 and 4, so "0000150324" gives "2024.03.15" and
    // "03.24".
    return {QStringLiteral("20") + payload.mid(8, 2) + '.' + payload.mid(6, 2) + '.' + payload.mid(4, 2),
            payload.mid(6, 2) + '.' + payload.mid(8, 2)};
}

MeterDate meterDate(const QString &text)
{
    if (text.size() != 10)
        return {};
    // The separators at positions 4 and 7 are not tested, so "2024.02.30" gives digits true and no
    // date.
    for (QChar c : text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    return {true, date.isValid() ? std::optional<QDate>(date) : std::nullopt};
}

} // namespace integral
