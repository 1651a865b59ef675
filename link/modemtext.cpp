/*
 * Text rules for a Hayes modem: commands built from the operator's input after a character check,
 * a collected reply kept within a bound, and result words read only from complete lines.
 * forEachCompleteLine is the shared scanner behind CompleteLines, HasOkLine, HasErrorLine and
 * QuotedAnswerAfterOk, and ClassifyDialReply goes through CompleteLines, so a line still being
 * received never counts as a result.
 */
#include "modemtext.h"

#include <QRegularExpression>

#include <array>

namespace {
// Stands for the cut head of a line longer than the bound.
const QChar kCutMark(0x2026); // …

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Calls `line` with each complete line (trimmed, not empty) and the
// position just after it; stops when it returns true.
template <typename F> void forEachCompleteLine(const QString &text, F line)
{
    // Text after the last CR or LF is never passed; "\r\n" leaves an empty line between its two
    // ends, which is skipped.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineEnd(text[i]))
            continue;
        const QString l = text.mid(start, i - start).trimmed();
        start = i + 1;
        if (!l.isEmpty() && line(l, start))
            return;
    }
}

bool isOneOf(const QString &line, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (line.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isConnectLine(const QString &line)
{
    // "CONNECT", "CONNECT 9600", "CONNECT 9600/RLP"
    static const QRegularExpression separator(QStringLiteral("[ /]"));
    // Splits at the first blank or slash, so "CONNECT 9600/RLP" gives "CONNECT", while "CONNECTED"
    // stays whole and does not match.
    const QString first = line.section(separator, 0, 0);
    return first.compare(QLatin1String("CONNECT"), Qt::CaseInsensitive) == 0;
}

bool allOf(const QString &text, bool (*allowed)(QChar))
{
    for (const QChar c : text)
        if (!allowed(c))
            return false;
    return true;
}

bool isDialChar(QChar c)
{
    // W, P and T are allowed in both cases; digits are ASCII only.
    static const QString extra = QStringLiteral(" +-()*#,!@WPTwpt");
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || extra.contains(c);
}

bool isUssdChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') || c == QLatin1Char('#');
}
} // namespace

void AppendBounded(QString &reply, const QString &more, int maxChars)
{
    reply += more;
    if (reply.size() <= maxChars)
        return;
    // The newest characters, with room for the mark of a cut line.
    const qsizetype cut = reply.size() - qMax(maxChars - 1, 0);
    // When the character before the cut ends a line, the kept text begins a whole line and needs
    // no mark.
    const bool atLineStart = isLineEnd(reply[cut - 1]);
    reply.remove(0, cut);
    if (atLineStart)
        return;
    qsizetype end = 0;
    while (end < reply.size() && !isLineEnd(reply[end]))
        ++end;
    // When a line end lies in the kept text, the partial first line is dropped through that end,
    // so the result may be shorter than maxChars − 1.
    if (end < reply.size()) {
        // The cut line is complete: it goes whole.
        reply.remove(0, end + 1);
        return;
    }
    // The cut line goes on in the next text: its mark keeps its tail, and
    // whatever is appended to it, from reading as a line of its own.
    reply.prepend(kCutMark);
}

QStringList CompleteLines(const QString &text)
{
    QStringList lines;
    forEachCompleteLine(text, [&](const QString &line, qsizetype) {
        lines << line;
        return false;
    });
    return lines;
}

DialVerdict ClassifyDialReply(const QString &text)
{
    // The three searches run over all lines in order of priority, so a later CONNECT beats an
    // earlier BUSY.
    const QStringList lines = CompleteLines(text);
    for (const QString &l : lines)
        if (isConnectLine(l))
            return DialVerdict::Connected;
    for (const QString &l : lines)
        if (isOneOf(l, {"BUSY"}))
            return DialVerdict::Busy;
    for (const QString &l : lines)
        if (isOneOf(l, {"NO CARRIER", "NO ANSWER", "NO DIALTONE", "NO DIAL TONE"}))
            return DialVerdict::NoAnswer;
    return DialVerdict::Waiting;
}

bool TelephoneIsDialable(const QString &telephone) { return allOf(telephone, isDialChar); }

std::optional<QByteArray> DialCommand(const QString &telephone)
{
    if (!TelephoneIsDialable(telephone))
        return std::nullopt;
    // toLatin1 loses nothing here, since the check admits only ASCII characters.
    return "ATD" + telephone.toLatin1() + '\r';
}

// TelephoneIsDialable accepts empty text, while an empty code is refused here.
bool UssdCodeIsValid(const QString &code) { return !code.isEmpty() && allOf(code, isUssdChar); }

QByteArray UssdCommand(const QString &code)
{
    if (!UssdCodeIsValid(code))
        return {};
    return "at+cusd=1,\"" + code.toLatin1() + "\"\r";
}

int ModemLineSpeed(const QString &speedText)
{
    static constexpr std::array kSpeeds{300, 600, 1200, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
    bool ok = false;
    // Trimmed first, so " 9600" matches; "9600 bps" fails toInt and gives 0.
    const int n = speedText.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    for (const int s : kSpeeds)
        if (s == n)
            return s;
    return 0;
}

bool HasOkLine(const QString &text)
{
    bool found = false;
    // The lambda's result both sets found and stops the scan, so found stays true at the first
    // match and is false when no line matched.
    forEachCompleteLine(text, [&](const QString &line, qsizetype) { return found = isOneOf(line, {"OK", "0"}); });
    return found;
}

bool HasErrorLine(const QString &text)
{
    bool found = false;
    forEachCompleteLine(text, [&](const QString &line, qsizetype) {
        return found =
                   isOneOf(line, {"ERROR", "4"}) || line.startsWith(QLatin1String("+CME ERROR"), Qt::CaseInsensitive);
    });
    return found;
}

std::optional<QString> QuotedAnswerAfterOk(const QString &text)
{
    qsizetype after = -1;
    forEachCompleteLine(text, [&](const QString &line, qsizetype end) {
        if (!isOneOf(line, {"OK", "0"}))
            return false;
        after = end;
        return true;
    });
    if (after < 0)
        return std::nullopt;
    // The search starts just after the OK line, so a quoted code in the command's echo before it
    // is passed by; a quote without its closing partner gives nothing, and the caller goes on
    // waiting.
    const qsizetype open = text.indexOf(QLatin1Char('"'), after);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return std::nullopt;
    return text.mid(open + 1, close - open - 1);
}
