#include "modemdialogue.h"

#include "link/modemclock.h"
#include "link/modemtext.h"
#include "platform/pump.h"
#include "platform/serialdevice.h"

namespace {
constexpr int kAfterWriteMs = 200;
constexpr int kAnswerPolls = 20;
constexpr int kAnswerPollMs = 800;
constexpr int kEscapeBytesRead = 5;

DialOutcome toOutcome(DialVerdict v)
{
    switch (v) {
    case DialVerdict::Connected:
        return DialOutcome::Connected;
    case DialVerdict::Busy:
        return DialOutcome::Busy;
    case DialVerdict::NoAnswer:
    case DialVerdict::Waiting:
        break;
    }
    return DialOutcome::NoAnswer;
}
} // namespace

std::optional<QString> LineRefusal(bool modemSubscriber, bool modemsConnected)
{
    if (modemSubscriber && !modemsConnected)
        return QStringLiteral("Модемы не соеденены");
    // A direct line would read the meter behind the modems under this
    // subscriber's name and close the port beneath the call.
    if (!modemSubscriber && modemsConnected)
        return QStringLiteral("Рзъединитесь от модема");
    return std::nullopt;
}

ModemDialogue::ModemDialogue(SerialDevice &device) : m_device(device) {}

QString ModemDialogue::DialSpeedText(const QString &speedText)
{
    return ModemLineSpeed(speedText) ? speedText.trimmed() : QStringLiteral("1200");
}

DialOutcome ModemDialogue::dial(const QByteArray &dialCommand, const QString &speedText, DialView &view)
{
    m_reply.clear();
    int total = 0;
    const QString speed = DialSpeedText(speedText);
    SerialSettings line = m_device.settings();
    line.baudRate = 1200;
    m_device.setSettings(line);
    line.baudRate = speed.toInt();
    line.dtr = true;
    line.rts = true;
    m_device.setSettings(line);
    view.open(speed);

    view.clearCancel();
    if (!m_device.write(dialCommand))
        return DialOutcome::NoAnswer;
    ModemClock::current().pause(kAfterWriteMs);
    const qint64 start = ModemClock::current().now();
    for (int pass = 1;; ++pass) {
        if (view.cancelled())
            return DialOutcome::Cancelled;
        ModemClock::current().pause(kPassMs);
        if (view.isShown())
            view.pass(pass);
        if (const qint64 n = m_device.bytesWaiting(); n > 0) {
            const QByteArray bytes = m_device.read(n);
            AppendBounded(m_reply, QString::fromLatin1(bytes), kMaxReplyChars);
            total += int(bytes.size());
            if (view.isShown())
                view.received(total, m_reply);
            if (const DialVerdict v = ClassifyDialReply(m_reply); v != DialVerdict::Waiting)
                return toOutcome(v);
        }
        processPendingEvents();
        if (ModemClock::current().now() - start >= kDialTimeoutMs)
            return DialOutcome::TimedOut;
    }
}

void ModemDialogue::waitForAnswer()
{
    for (int poll = 0; poll < kAnswerPolls; ++poll) {
        const qint64 waiting = m_device.bytesWaiting();
        ModemClock::current().pause(kAnswerPollMs);
        processPendingEvents();
        if (waiting > 0)
            return;
    }
}

void ModemDialogue::SendModemEscape()
{
    ++m_escapes;
    m_device.write("+");
    if (m_escapes != 3)
        return;
    ModemClock::current().pause(kAfterWriteMs);
    processPendingEvents();
    waitForAnswer();
    m_escapes = 0;
    // The modem's OK is read and dropped, a byte at a time.
    for (int i = 0; i < kEscapeBytesRead && m_device.bytesWaiting() > 0; ++i)
        m_device.read(1);
}

void ModemDialogue::HangUpModem()
{
    m_device.write("ATH0\r");
    ModemClock::current().pause(kAfterWriteMs);
    waitForAnswer();
}
