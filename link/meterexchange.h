#pragma once
// One request/reply transaction with an RK-52 heat calculator, and the pure
// rules around it: the request text, the expected reply length, the
// controller's channel select and the acceptance of a reply.
//
// Request: " @" + network number (2 decimal digits) + address (4 upper-case
// hex digits) + command letter: 'J' a 16-byte block (32 hex characters),
// 'K' a short register and 'L' current flows (10 hex characters each).
// Reply: the echo of the 9 request characters (absent with the no-echo flag)
// followed by the payload in upper-case hex; no checksum, no terminator: a
// reply is known by its exact length.

#include <QString>

class MeterExchange {
public:
    virtual ~MeterExchange() = default;
    // Writes the request and collects exactly the expected number of
    // characters, allowing the silence time-out between characters.
    // True: `reply` holds exactly the expected characters.
    // False: nothing usable arrived; the line's buffers are empty again.
    virtual bool ExchangeWithMeter(const QString &request, QString &reply, bool noEcho) = 0;
    // Writes the communication controller's channel select for a line
    // (1..13); nothing comes back.
    virtual void SelectControllerChannel(int line) = 0;
};

// " @05002AK" for network number 5, address 0x2A, letter 'K'.
QString MeterRequest(int nomer, int address, QChar letter);

// One register the identifications read: its address and command letter.
struct IdentRegister {
    int address;
    char letter;
};
// "#0A" for line 1 ... "#CA" for line 13.
QString ChannelSelectCommand(int line);
// Characters expected back: echo + 32 for 'J', echo + 10 for 'K' and 'L'.
int ExpectedReplyLength(const QString &request, bool noEcho);

// What a caller tests in a reply it got.
struct ReplyRules {
    bool positionTest = false; // the command letter must not stand past position 10
    bool lengthFloor = false;  // the payload must hold at least 10 characters
};

enum class ReplyVerdict { Accepted, LetterTooFar, TooShort, NotHex };

struct ReplyCheck {
    ReplyVerdict verdict;
    QString payload; // the reply without its echo (set when accepted)
    bool ok() const { return verdict == ReplyVerdict::Accepted; }
};

// Strips the echo up to and including the request's command letter and
// checks the rest as upper-case hex under the caller's rules.
ReplyCheck AcceptReply(const QString &request, const QString &reply, const ReplyRules &rules);
