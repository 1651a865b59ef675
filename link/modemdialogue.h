#pragma once
// The dialogue with the local modem on the main serial port: dialling the
// subscriber's modem and hanging up.
//
// Line: openLine() opens the port for a dial with DTR off, RTS on, no flow
// control and one stop bit; closeLine() closes it and gives it back the
// settings it had before, so a direct poll afterwards runs at the meter's
// speed and framing again.
//
// Dial: the line goes to the dial speed with DTR and RTS on, the
// connection window opens, the dial command is written, and every half
// second the bytes waiting are added to the reply text, which is judged by
// whole result lines (see modemtext.h). The dial ends on CONNECT, BUSY or a
// NO ... word, on the operator's cancel, or after kDialTimeoutMs without a
// result word (a modem that only says OK or ERROR, or says nothing).
// DialModem() says the outcome to the operator, closes the connection
// window and clears the line's buffers (not after a cancel).
//
// Hang-up: three '+' written back to back, the third followed by a wait of
// up to 20 polls for the modem's answer (at most five bytes of it are read
// and dropped), then "ATH0\r" and a wait of up to 20 polls whose answer is
// left unread. Neither depends on what the modem says. hangUp() runs the
// whole sequence with its pauses and messages and closes the line.
//
// All waits go through ModemClock; the port is the caller's.

#include "platform/serialdevice.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The connection window as the dial drives it.
class DialView {
public:
    virtual ~DialView() = default;
    // Clears the reply texts and the progress, shows the speed, shows the
    // window without modality and brings it to the front.
    virtual void open(const QString &speedText) = 0;
    // The operator's cancel (the window's button or close box).
    virtual bool cancelled() const = 0;
    virtual void clearCancel() = 0;
    virtual bool isShown() const = 0;
    // One waiting pass (the first is 1): to the front, progress a step a second.
    virtual void pass(int number) = 0;
    // After a read: the byte total and the whole reply text so far.
    virtual void received(int total, const QString &replyText) = 0;
    // The dial has its outcome: the window closes.
    virtual void finish() = 0;
};

enum class DialOutcome { Connected, Busy, NoAnswer, Cancelled, TimedOut };

// Whether the subscriber's line can serve a poll or a statistics run now:
// a modem subscriber needs the modems connected; a direct one needs them
// parted, since their call holds the port. The refusal's text, or nothing.
std::optional<QString> LineRefusal(bool modemSubscriber, bool modemsConnected);

class ModemDialogue {
public:
    static constexpr int kPassMs = 500;
    // The connection window's bar fills once in this time.
    static constexpr int kDialTimeoutMs = 180'000;
    // The reply text kept; older lines are dropped beyond it.
    static constexpr int kMaxReplyChars = 4096;

    explicit ModemDialogue(SerialDevice &device);

    // The speed the dial runs at for a speed text: one of the modem
    // speeds, else "1200".
    static QString DialSpeedText(const QString &speedText);
    // Why a subscriber cannot be dialled, before the line is touched: no
    // modem, a telephone that says "no", or one that cannot be dialled.
    static std::optional<QString> DialRefusal(bool modem, const QString &telephone);

    // Opens the port for a dial; false after "Ошибка при инициализации
    // порта", the line's settings given back.
    bool openLine(const QString &port);
    void closeLine();

    DialOutcome dial(const QByteArray &dialCommand, const QString &speedText, DialView &view);
    // The dial with its outcome said: 5 when the modems report a
    // connection, -1 otherwise.
    int DialModem(const QByteArray &dialCommand, const QString &speedText, DialView &view);
    // One '+'; the third call in a row waits for the modem's answer.
    void SendModemEscape();
    // "ATH0\r" and the wait for the answer.
    void HangUpModem();
    // "Разъединиться от модема": the status texts go to `showStatus`
    // ("Кладу трубку." before, "Кладу трубку" after), "Модем отключен" to
    // the operator; the line is closed at the end.
    void hangUp(const std::function<void(const QString &)> &showStatus);

    const QString &replyText() const { return m_reply; }

private:
    // Polls up to 20 times, 800 ms apart, until bytes are waiting.
    void waitForAnswer();

    SerialDevice &m_device;
    SerialSettings m_lineBeforeDial;
    QString m_reply;
    int m_escapes = 0;
};
