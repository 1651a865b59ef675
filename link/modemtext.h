#pragma once
// The texts exchanged with a Hayes modem: the commands the program builds
// from what the operator typed, and the result words it reads back.
//
// A modem answers with whole lines ("\r\nCONNECT 9600\r\n"); a result is
// read only from a complete line that is that word, never from letters or
// digits somewhere in an echo of a command ("ATD81200" is no "1200",
// "at+cusd=1,\"*100#\"" holds no "0" result).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Appends to a collected reply and keeps only its newest `maxChars`,
// starting at a line boundary so that no cut line reads as a result word. A
// line longer than the bound keeps its newest part behind the mark "…",
// so that the rest of it, however it arrives, never reads as a result word
// ("…xxxBUSY" is no "BUSY").
void AppendBounded(QString &reply, const QString &more, int maxChars);

// The complete lines of a modem's text (ended by CR or LF), trimmed,
// empty ones left out; a last line without its end is not among them.
QStringList CompleteLines(const QString &text);

enum class DialVerdict { Waiting, Connected, Busy, NoAnswer };
// CONNECT (with or without a speed) wins over BUSY, which wins over
// NO CARRIER / NO ANSWER / NO DIALTONE, whichever came first.
DialVerdict ClassifyDialReply(const QString &text);

// A telephone number may hold digits, blanks and + - ( ) * # , ! @ and the
// dial modifiers W P T; nothing that ends or chains a command (CR, ';').
bool TelephoneIsDialable(const QString &telephone);
// "ATD" + telephone + CR; nothing for a number that is not dialable.
std::optional<QByteArray> DialCommand(const QString &telephone);

// A USSD code holds digits, '*' and '#' only, at least one of them.
bool UssdCodeIsValid(const QString &code);
// at+cusd=1,"<code>" + CR; empty for a code that is not valid.
QByteArray UssdCommand(const QString &code);

// The line speeds a modem speed text may name; 0 for any other text.
int ModemLineSpeed(const QString &speedText);

// GSM replies: an "OK" line (or its numeric form "0"), an "ERROR" line
// (or "4", or "+CME ERROR: n"), and the quoted answer that follows the
// first OK line (so a quoted code in an echo of the command is passed by).
bool HasOkLine(const QString &text);
bool HasErrorLine(const QString &text);
std::optional<QString> QuotedAnswerAfterOk(const QString &text);
