#pragma once
// A simulated Hayes modem on a pseudo-terminal pair.
//
// The modem holds the master side; the program under test opens
// slavePath() like any serial port. In command mode it collects a line up
// to CR (echoing what it hears when echo is on) and answers with verbose
// result words framed by CR LF:
//   ATD<number>          the scripted dial outcome; CONNECT enters data mode
//   AT+CUSD=1,"<code>"   the scripted USSD outcome: OK, then
//                        +CUSD: 0,"<UCS-2 hex>",72
//   ATH / ATH0           hangs up, OK
//   any other AT line    OK
// In data mode bytes pass both ways to an attached device (a test meter's
// pty), so a meter poll runs over the modem; three '+' in a row return to
// command mode with OK (no guard times).
//
// The modem serves from a thread of its own; every setter may be called
// while it runs, except attachMeter().

#include "tools/pty.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

class TestModem final : public PtyServer {
public:
    enum class DialOutcome { Connect, Busy, NoCarrier, NoAnswer, NoDialtone, OkOnly, Silence };
    enum class UssdOutcome { Answer, Error, OkOnly, Silence };

    TestModem();
    ~TestModem() override;
    TestModem(const TestModem &) = delete;
    TestModem &operator=(const TestModem &) = delete;

    void setEcho(bool echo);
    // The answer to ATD; `connectText` is the result line of a connection.
    void setDialOutcome(DialOutcome outcome, const QString &connectText = QStringLiteral("CONNECT 9600"));
    // The answer to the USSD request; `text` is sent as UCS-2 hex.
    void setUssdOutcome(UssdOutcome outcome, const QString &text = {});
    // 0: every answer goes out in one write; else its last line is cut in
    // two writes this many milliseconds apart.
    void setSplitGap(int ms);
    // False: "+++" and ATH0 get no answer (a modem that stays silent).
    void setAnswersHangUp(bool answers);
    // Data mode talks to this device; call before start().
    bool attachMeter(const QString &devicePath);

    // Every byte the program sent, in order, and the command lines heard.
    QByteArray received() const;
    QStringList commands() const;
    // The line settings as they were when the last command line ended
    // (a pty forgets them once the program closes its side).
    PtyLineSettings lineAtLastCommand() const;
    // A call is up (in data mode or escaped to command mode).
    bool online() const { return m_online; }
    void clearLog();

private:
    void serve() override;
    void fromProgram(const QByteArray &bytes);
    void command(const QString &line);
    void reply(const QByteArray &lead, const QByteArray &last);
    int m_meter = -1;
    std::atomic<bool> m_online{false};
    std::atomic<bool> m_dataMode{false};

    bool m_echo = true;
    DialOutcome m_dial = DialOutcome::Connect;
    QString m_connectText = QStringLiteral("CONNECT 9600");
    UssdOutcome m_ussd = UssdOutcome::Answer;
    QString m_ussdText;
    int m_splitGap = 0;
    bool m_answersHangUp = true;
    QByteArray m_received;
    QStringList m_commands;
    PtyLineSettings m_lineAtCommand;

    QByteArray m_line; // serving thread only
    int m_plus = 0;    // serving thread only
};
