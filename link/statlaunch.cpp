/*
 * Reads three identification registers in order with shared retry counting and checks each reply.
 * The replies become the version, the heat-unit flag and the variant. A stop, a refusal or a bad
 * value ends the launch with nothing.
 */
#include "statlaunch.h"

#include "link/metercodec.h"
#include "link/meterexchange.h"
#include "platform/messages.h"
#include "platform/pump.h"

#include <QThread>

StatLaunch::StatLaunch(MeterExchange &exchange, StopBox &stop, LaunchGauge &gauge)
    : m_exchange(exchange), m_stop(stop), m_gauge(gauge)
{
}

std::optional<StatIdentity> StatLaunch::run(int nomer, bool noEcho)
{
    // Order matters: the 0x15 flag uses the version already read from 0x0C.
    static constexpr IdentRegister kRegisters[] = {{0x0C, 'K'}, {0x15, 'J'}, {0x08, 'K'}};
    StatIdentity id;
    // Declared outside the register loop, so failures add up across registers: failures 1 to 6 are
    // silent and the 7th asks.
    int retries = 0;
    for (const IdentRegister &reg : kRegisters) {
        const QString request = MeterRequest(nomer, reg.address, QLatin1Char(reg.letter));
        QString reply;
        for (;;) {
            if (m_stop.stopRequested())
                return std::nullopt;
            if (m_exchange.ExchangeWithMeter(request, reply, noEcho))
                break;
            m_gauge.setAlarm(true);
            // The gauge climbs once per failure and drops to 0 at the question.
            m_gauge.setProgress(m_gauge.progress() + 1);
            processPendingEvents();
            if (retries < kSilentRetries) {
                QThread::msleep(1);
                ++retries;
                continue;
            }
            m_gauge.setProgress(0);
            if (!Messages::askYesNo(QStringLiteral("Нет ответа от прибора\r Повторить ?")))
                return std::nullopt;
            retries = 0;
            m_gauge.setProgress(0);
        }
        m_gauge.setAlarm(false);

        // A rejected reply ends the launch at once, without retrying.
        const ReplyCheck check = AcceptReply(request, reply, {});
        if (!check.ok()) {
            Messages::inform(QStringLiteral("Не понятен ответ от прибора"));
            return std::nullopt;
        }
        const QString c1c2 = check.payload.left(2);
        switch (reg.address) {
        case 0x0C:
            id.version = codec::bcdValue(c1c2);
            // A version this program cannot read ends the launch, not the program.
            if (id.version == -1) {
                Messages::inform(QStringLiteral("ошибка в переводе числа"));
                return std::nullopt;
            }
            break;
        case 0x15:
            // The flag needs both a 9C anywhere in the payload and a version of at least 2.0.
            id.gcal = check.payload.contains(QStringLiteral("9C")) && id.version >= 20;
            break;
        case 0x08:
            id.variant = codec::bcdValue(c1c2);
            if (id.variant < 1 || id.variant > 4) {
                Messages::inform(QStringLiteral("Вариант тепла : ") +
                                 (id.variant == -1 ? c1c2 : QString::number(id.variant)) +
                                 QStringLiteral(" \n Вариант расчёта тепла : от 1  до 3 "));
                return std::nullopt;
            }
            break;
        }
        m_gauge.setProgress(m_gauge.progress() + 1);
    }
    return id;
}
