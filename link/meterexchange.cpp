/*
 * Builds the meter request and the controller's channel select as text, predicts a reply's length
 * from the request's command letter, and checks a received reply. AcceptReply asks commandLetter
 * for the letter, cuts the echo through it and then requires the rest to be upper-case hex under
 * the caller's ReplyRules.
 */
#include "meterexchange.h"

namespace {
// A null QChar when none of J, K or L occurs; AcceptReply then strips nothing.
QChar commandLetter(const QString &request)
{
    // The three tests run in this order, a later hit replacing an earlier one.
    QChar letter;
    for (QChar c : {QLatin1Char('J'), QLatin1Char('K'), QLatin1Char('L')})
        if (request.contains(c))
            letter = c;
    return letter;
}

bool isUpperHex(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F');
}
} // namespace

QString MeterRequest(int nomer, int address, QChar letter)
{
    return QStringLiteral(" @%1%2%3")
        .arg(nomer, 2, 10, QLatin1Char('0'))
        .arg(QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0')))
        .arg(letter);
}

QString ChannelSelectCommand(int line) { return QStringLiteral("#%1A").arg(QString::number(line - 1, 16).toUpper()); }

// Tested in the same J, K, L order as commandLetter, so the last letter present decides: "
// @05002AK" has 9 characters and expects 19, or 10 with noEcho.
int ExpectedReplyLength(const QString &request, bool noEcho)
{
    const int n = int(request.size());
    int expected = n;
    if (request.contains(QLatin1Char('J')))
        expected = n + 32;
    if (request.contains(QLatin1Char('K')))
        expected = n + 10;
    if (request.contains(QLatin1Char('L')))
        expected = n + 10;
    if (noEcho)
        expected -= n;
    return expected;
}

ReplyCheck AcceptReply(const QString &request, const QString &reply, const ReplyRules &rules)
{
    const QChar letter = commandLetter(request);
    // p is the index just past the letter: in an echo " @05002AK..." the K stands at index 8, so p
    // is 9. With no letter in the reply, indexOf gives -1 and p is 0, so the whole reply is
    // checked as payload.
    const int p = letter.isNull() ? 0 : int(reply.indexOf(letter)) + 1;
    if (rules.positionTest && p > 10)
        return {ReplyVerdict::LetterTooFar, {}};
    const QString rest = p > 0 ? reply.mid(p) : reply;
    if (rules.lengthFloor && rest.size() < 10)
        return {ReplyVerdict::TooShort, {}};
    for (QChar c : rest)
        if (!isUpperHex(c))
            return {ReplyVerdict::NotHex, {}};
    return {ReplyVerdict::Accepted, rest};
}
