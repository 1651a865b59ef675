/*
 * Reads one statistics register with retries, asks the operator after runs of failures and gives
 * up after a bounded number of questions.
 */
#include "statregister.h"

#include "link/meterexchange.h"
#include "platform/messages.h"

#include <QThread>

QString StatRetryQuestion(int nomer, bool leadingBlanks)
{
    return (leadingBlanks ? QStringLiteral("  ") : QString()) + QStringLiteral("Ошибка в обмене с РК52 с номером ") +
           QString::number(nomer) + QStringLiteral(" !\r\r    Повторить ? ");
}

std::optional<QString> ReadStatRegister(const StatLine &line, StatRegister reg, const QString &question)
{
    const QString request = MeterRequest(line.nomer, reg.address, QLatin1Char(reg.letter));
    int failures = 0;
    int questions = 0;
    // Events are pumped before the first attempt and after each failure, so the abandon check can
    // see a fresh request.
    line.host.pump();
    QString reply;
    for (;;) {
        if (line.host.abandoned())
            return std::nullopt;
        if (line.exchange.ExchangeWithMeter(request, reply, line.noEcho))
            break;
        line.host.setProgressMaximum(6);
        line.host.pump();
        if (line.host.abandoned())
            return std::nullopt;
        // Six silent failures precede each question; once kStatMaxQuestions have been asked, the
        // next run ends with a message instead of a question.
        if (failures > 5) {
            failures = 0;
            if (questions == kStatMaxQuestions) {
                Messages::inform(QStringLiteral("Нет ответа от прибора"));
                return std::nullopt;
            }
            ++questions;
            if (!Messages::askYesNo(question))
                return std::nullopt;
        }
        QThread::msleep(1);
        ++failures;
    }
    const ReplyCheck check = AcceptReply(request, reply, {});
    if (!check.ok()) {
        Messages::inform(QStringLiteral("Не понятен ответ от прибора \r возможно разрушился протокол обмена"));
        return std::nullopt;
    }
    // Progress steps only after an accepted reply.
    line.host.stepProgress();
    return check.payload;
}
