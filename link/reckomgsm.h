#pragma once
// The GSM command channel: a GSM modem on a serial port of its own, asked
// for the SIM card's balance by a USSD request.
//
// One channel serves one request: built, OpenPort(), RequestBalance(),
// ClosePort(), destroyed. The request "at+cusd=1,\"<code>\"\r" is written
// and the answer collected in half-second passes: an ERROR line ends it
// at once; an OK line (or "0") is reported and allows 20 s (else 10 s) of
// silence for the network's answer, the first quoted text after the OK.
// Without an answer the request is written once more; a second silence
// ends it with "Балланс не удалось получить". The answer is UCS-2 hex,
// shown decoded. `cancelled`, raised by the window, ends the request at
// its next pass without a message.
//
// The port runs at the speed of the speed text (4800 Bd for a text that
// is no modem speed), 8 data bits, no parity, two stop bits, DTR on, RTS
// off, no flow control. Waits go through ModemClock.

#include "platform/serialdevice.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The balance window as the channel drives it.
class GsmView {
public:
    virtual ~GsmView() = default;
    virtual void clearMemo() = 0;
    virtual void addMemoLine(const QString &text) = 0;
    virtual int progress() const = 0;
    virtual void setProgress(int position) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    // "Запросить балланс" enabled or not.
    virtual void setRequestEnabled(bool enabled) = 0;
};

class RecKomGSM {
public:
    static constexpr int kFallbackBaud = 4800;
    // The collected reply text keeps its newest lines within this many
    // characters.
    static constexpr int kReplyChars = 5000;

    // `device` stands in for the channel's own port (a Qt serial port when
    // none is given). Nothing is opened yet.
    RecKomGSM(const QString &portName, const QString &speedText, const QString &ussdCode, GsmView &view,
              std::unique_ptr<SerialDevice> device = {});
    ~RecKomGSM();
    RecKomGSM(const RecKomGSM &) = delete;
    RecKomGSM &operator=(const RecKomGSM &) = delete;

    bool cancelled = false;
    const int baudRate;

    // True when the port is open; else shows "Ошибка в иницилизации порта !!!".
    bool OpenPort();
    // True with the answer (the quoted text, or the whole text after a
    // modem error) in `reply`; false without an answer, after a cancel, or
    // when the command cannot be written.
    bool SendCommand(const QByteArray &command, QString &reply);
    void RequestBalance();
    void ClosePort();

    // UCS-2 hex, four digits a character; a group that is not hex is
    // skipped, a last group of fewer than four digits dropped.
    static QString DecodeUcs2Text(const QString &hexText);

private:
    GsmView &m_view;
    std::unique_ptr<SerialDevice> m_comPort;
    QString m_portName;
    QByteArray m_ussdCommand;
};
