/*
 * Asks a GSM modem for the account balance by USSD. The constructor derives the baud and builds
 * the AT+CUSD command once; OpenPort opens the port at 8 data bits, no parity, two stop bits, DTR
 * on; RequestBalance sends the command through SendCommand and shows the outcome in the GsmView;
 * DecodeUcs2Text turns the hex answer into text. SendCommand polls every half second, first for an
 * OK or ERROR line and then for the quoted answer after OK, over two attempts; the cancelled flag,
 * read on each pass, ends it early. The destructor drops DTR and RTS before closing the port.
 */
#include "reckomgsm.h"

#include "link/modemclock.h"
#include "link/modemtext.h"
#include "platform/messages.h"
#include "platform/pump.h"
#include "platform/qtserialdevice.h"

namespace {
constexpr int kPassMs = 500;
constexpr int kFirstTimeoutMs = 10'000;
constexpr int kAnswerTimeoutMs = 20'000;
constexpr int kAttempts = 2;
constexpr int kProgressMaximum = 100;

// A speed text that ModemLineSpeed does not list falls back to kFallbackBaud.
int channelBaud(const QString &speedText)
{
    const int speed = ModemLineSpeed(speedText);
    return speed ? speed : RecKomGSM::kFallbackBaud;
}

bool isHexGroup(QStringView group)
{
    for (const QChar c : group)
        if (!QStringView(u"0123456789abcdefABCDEF").contains(c))
            return false;
    return true;
}
} // namespace

RecKomGSM::RecKomGSM(const QString &portName, const QString &speedText, const QString &ussdCode, GsmView &view,
                     std::unique_ptr<SerialDevice> device)
    : baudRate(channelBaud(speedText)), m_view(view),
      m_comPort(device ? std::move(device) : std::make_unique<QtSerialDevice>()), m_portName(portName),
      m_ussdCommand(UssdCommand(ussdCode))
{
}

RecKomGSM::~RecKomGSM() { ClosePort(); }

bool RecKomGSM::OpenPort()
{
    SerialSettings s;
    s.baudRate = baudRate;
    s.dataBits = 8;
    s.parity = SerialSettings::Parity::None;
    s.stopBits = SerialSettings::StopBits::Two;
    s.dtr = true;
    s.rts = false;
    s.flowControl = SerialSettings::FlowControl::None;
    m_comPort->setSettings(s);
    m_comPort->setPortName(m_portName);
    if (m_comPort->open())
        return true;
    Messages::inform(QStringLiteral("Ошибка в иницилизации порта !!!"));
    return false;
}

void RecKomGSM::ClosePort()
{
    if (!m_comPort->isOpen())
        return;
    SerialSettings s = m_comPort->settings();
    s.dtr = false;
    s.rts = false;
    m_comPort->setSettings(s);
    m_comPort->close();
}

bool RecKomGSM::SendCommand(const QByteArray &command, QString &reply)
{
    reply.clear();
    if (command.isEmpty())
        return false;
    ModemClock &clock = ModemClock::current();
    QString text;
    bool done = false;
    bool okSeen = false;
    int timeout = kFirstTimeoutMs;
    // Kept across attempts: it holds the byte count of the pass before.
    qint64 previous = 0;
    for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
        text.clear();
        m_comPort->clear();
        if (!m_comPort->write(command))
            return false;
        qint64 start = clock.now();
        for (;;) {
            if (cancelled)
                return false;
            clock.pause(kPassMs);
            // Progress advances a step each pass and wraps from 100 back to 0.
            m_view.setProgress(m_view.progress() + 1 > kProgressMaximum ? 0 : m_view.progress() + 1);
            processPendingEvents();
            const qint64 waiting = m_comPort->bytesWaiting();
            // The silence timer restarts whenever more bytes wait than on the pass before, so a
            // reply still arriving is not cut off.
            if (waiting > previous)
                start = clock.now();
            if (waiting > 0) {
                const QByteArray bytes = m_comPort->read(waiting);
                AppendBounded(text, QString::fromLatin1(bytes), kReplyChars);
                // An ERROR returns true with the raw text as reply; RequestBalance tells it from
                // an answer by testing that text again.
                if (HasErrorLine(text)) {
                    m_view.clearMemo();
                    m_view.addMemoLine(QStringLiteral("Команда недоступна."));
                    m_view.setProgress(0);
                    processPendingEvents();
                    reply = text;
                    return true;
                }
                if (!okSeen && HasOkLine(text)) {
                    okSeen = true;
                    m_view.addMemoLine(QStringLiteral("OK, ожидаем получение балланса."));
                    processPendingEvents();
                    // okSeen and timeout are not reset by a second attempt, which then waits 20 s
                    // from its own start.
                    start = clock.now();
                    timeout = kAnswerTimeoutMs;
                }
            }
            // With no bytes at all, each attempt ends after 10 s, about 20 s for both.
            if (clock.now() - start >= timeout)
                break;
            previous = waiting;
            // Tried on every pass, with or without new bytes.
            if (const auto answer = QuotedAnswerAfterOk(text)) {
                reply = *answer;
                done = true;
                break;
            }
        }
        processPendingEvents();
    }
    return done;
}

void RecKomGSM::RequestBalance()
{
    m_view.setProgress(0);
    m_view.setProgressMaximum(kProgressMaximum);
    m_view.setRequestEnabled(false);
    m_view.setProgress(1);
    QString reply;
    const bool answered = SendCommand(m_ussdCommand, reply);
    m_view.setProgress(0);
    m_view.setRequestEnabled(true);
    if (answered && HasErrorLine(reply)) {
        m_view.addMemoLine(QStringLiteral("ERROR"));
        return;
    }
    if (!answered) {
        // A cancel ends quietly; no answer at all is said so.
        if (!cancelled) {
            m_view.clearMemo();
            m_view.addMemoLine(QStringLiteral("Балланс не удалось получить"));
        }
        return;
    }
    m_view.clearMemo();
    m_view.addMemoLine(DecodeUcs2Text(reply));
    processPendingEvents();
}

QString RecKomGSM::DecodeUcs2Text(const QString &hexText)
{
    QString out;
    // Each four hex characters give one UTF-16 unit; a group with a non-hex character is skipped
    // and a tail shorter than four is dropped, so "0041004" gives "A".
    for (qsizetype at = 0; at + 4 <= hexText.size(); at += 4) {
        const QStringView group = QStringView(hexText).mid(at, 4);
        if (isHexGroup(group))
            out += QChar(char16_t(group.toUShort(nullptr, 16)));
    }
    return out;
}
