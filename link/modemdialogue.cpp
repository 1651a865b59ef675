/*
 * Drives the local modem on the main serial port, every wait going through ModemClock. openLine
 * saves the port's settings and opens it for a dial; dial writes the command and judges the
 * collected reply each half second; DialModem tells the operator the outcome; hangUp escapes to
 * command mode, sends ATH0 and closes the line. m_lineBeforeDial is shared by openLine and
 * closeLine, so closeLine restores only what an earlier openLine saved, and m_escapes counts '+'
 * across SendModemEscape calls.
 */
#include "modemdialogue.h"

#include "link/modemclock.h"
#include "link/modemtext.h"
#include "platform/messages.h"
#include "platform/pump.h"

namespace {
constexpr int kAfterWriteMs = 200;
constexpr int kAnswerPolls = 20;
constexpr int kAnswerPollMs = 800;
constexpr int kEscapeBytesRead = 5;
constexpr int kBeforeEscapeMs = 1000;
constexpr int kAfterEscapeMs = 2000;

// dial converts only a settled verdict, so Waiting falls through to NoAnswer together with
// NoAnswer itself.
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

// A speed ModemLineSpeed does not list, such as "2400" or empty text, dials at 1200; a listed one
// comes back trimmed, " 9600 " as "9600".
QString ModemDialogue::DialSpeedText(const QString &speedText)
{
    return ModemLineSpeed(speedText) ? speedText.trimmed() : QStringLiteral("1200");
}

std::optional<QString> ModemDialogue::DialRefusal(bool modem, const QString &telephone)
{
    if (!modem)
        return QStringLiteral("Выберите в НАСТРОЙКАХ   модем");
    // Any "no" inside the text refuses it before the character test is reached.
    if (telephone.contains(QLatin1String("no")))
        return QStringLiteral(" Телефон не известен .");
    // The number goes into an AT command: nothing that could end or chain it.
    if (!TelephoneIsDialable(telephone))
        return QStringLiteral("Номер телефона может содержать только цифры, пробелы и знаки + - ( ) * # , ! @ W P T");
    return std::nullopt;
}

bool ModemDialogue::openLine(const QString &port)
{
    // Saved before any change, so the failure path below and closeLine both give back exactly the
    // line as it was.
    m_lineBeforeDial = m_device.settings();
    SerialSettings line = m_lineBeforeDial;
    line.dtr = false;
    line.rts = true;
    line.flowControl = SerialSettings::FlowControl::None;
    line.stopBits = SerialSettings::StopBits::One;
    m_device.setSettings(line);
    m_device.setPortName(port);
    if (m_device.open())
        return true;
    Messages::inform(QStringLiteral("Ошибка при инициализации порта"));
    m_device.setSettings(m_lineBeforeDial);
    return false;
}

void ModemDialogue::closeLine()
{
    m_device.close();
    m_device.setSettings(m_lineBeforeDial);
}

DialOutcome ModemDialogue::dial(const QByteArray &dialCommand, const QString &speedText, DialView &view)
{
    // Cleared so that result words from an earlier dial cannot decide this one.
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
    // A failed write returns without a read; DialModem's finish still closes the window.
    if (!m_device.write(dialCommand))
        return DialOutcome::NoAnswer;
    ModemClock::current().pause(kAfterWriteMs);
    // The time-out counts from after the first 200 ms pause; at 500 ms a pass, 180000 ms allows
    // about 360 passes.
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
            // Each read judges the whole kept reply, so a result word split across two reads is
            // found once its line end arrives.
            if (const DialVerdict v = ClassifyDialReply(m_reply); v != DialVerdict::Waiting)
                return toOutcome(v);
        }
        processPendingEvents();
        if (ModemClock::current().now() - start >= kDialTimeoutMs)
            return DialOutcome::TimedOut;
    }
}

int ModemDialogue::DialModem(const QByteArray &dialCommand, const QString &speedText, DialView &view)
{
    int result = -1;
    // A cancel returns before finish and clear, leaving the window and the line's buffers to the
    // caller.
    switch (dial(dialCommand, speedText, view)) {
    case DialOutcome::Cancelled:
        return -1;
    case DialOutcome::Connected:
        Messages::inform(QStringLiteral("Модемы соединились"));
        result = 5;
        break;
    case DialOutcome::Busy:
        Messages::inform(QStringLiteral("Модем занят"));
        break;
    case DialOutcome::NoAnswer:
    case DialOutcome::TimedOut:
        Messages::inform(QStringLiteral("Нет ответа от удалённого модема"));
        break;
    }
    view.finish();
    m_device.clear();
    return result;
}

void ModemDialogue::waitForAnswer()
{
    // The count is taken before the pause, so bytes that have begun to arrive get one more 800 ms;
    // with nothing arriving the wait lasts 20 × 800 ms = 16 s.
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
    // Only the call that brings the count to 3 waits and resets it to 0; the two before return at
    // once.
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

void ModemDialogue::hangUp(const std::function<void(const QString &)> &showStatus)
{
    ModemClock &clock = ModemClock::current();
    showStatus(QStringLiteral("Кладу трубку."));
    // The silent pauses before and after the three '+' are the guard times a Hayes modem needs to
    // take them as an escape rather than data.
    clock.pause(kBeforeEscapeMs);
    SendModemEscape();
    SendModemEscape();
    SendModemEscape();
    clock.pause(kAfterEscapeMs);
    HangUpModem();
    Messages::inform(QStringLiteral("Модем отключен"));
    showStatus(QStringLiteral("Кладу трубку"));
    closeLine();
}
