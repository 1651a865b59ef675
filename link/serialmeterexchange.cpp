/*
 * Runs one request–reply exchange with a meter over a serial device. The request is written, then
 * the count of waiting bytes is polled until it reaches the expected length or the line stays
 * silent past the time-out, and only an exact count is read. Any failure clears the device before
 * returning false. The clock and the after-read hook are replaceable function objects; by default
 * they are a process-wide monotonic timer and pending-event processing.
 */
#include "serialmeterexchange.h"

#include "platform/messages.h"
#include "platform/pump.h"
#include "platform/serialdevice.h"

#include <QElapsedTimer>

namespace {
// Milliseconds since the first call; the timer is started once, on first use.
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

SerialMeterExchange::SerialMeterExchange(SerialDevice &device, std::function<bool()> modemLine)
    : m_device(device), m_modemLine(std::move(modemLine)), m_now(monotonicMs), m_afterRead(processPendingEvents)
{
}

void SerialMeterExchange::setSilenceTimeouts(int directMs, int modemMs)
{
    m_directMs = directMs;
    m_modemMs = modemMs;
}

void SerialMeterExchange::setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

void SerialMeterExchange::setAfterRead(std::function<void()> afterRead) { m_afterRead = std::move(afterRead); }

// An empty modemLine counts as a direct line.
int SerialMeterExchange::silenceTimeout() const { return m_modemLine && m_modemLine() ? m_modemMs : m_directMs; }

bool SerialMeterExchange::ExchangeWithMeter(const QString &request, QString &reply, bool noEcho)
{
    reply.clear();
    const qint64 expected = ExpectedReplyLength(request, noEcho);
    const int timeout = silenceTimeout();
    if (!m_device.write(request.toLatin1())) {
        m_device.clear();
        return false;
    }

    // Each growth in the waiting count restarts the silence window: with a 1000 ms time-out and
    // bytes arriving at 400 ms, the wait ends no earlier than 1400 ms.
    qint64 start = m_now();
    qint64 count = 0;
    qint64 last = 0;
    for (;;) {
        count = m_device.bytesWaiting();
        if (count > last)
            start = m_now();
        last = count;
        if (count >= expected)
            break;
        const qint64 silent = m_now() - start;
        if (silent >= timeout)
            break;
        m_device.waitForBytes(int(timeout - silent));
    }

    // Too many bytes fail as well as too few; clearing drops them before the next exchange.
    if (count != expected) {
        m_device.clear();
        return false;
    }
    reply = QString::fromLatin1(m_device.read(expected));
    if (reply.size() != expected) {
        m_device.clear();
        reply.clear();
        return false;
    }
    if (m_afterRead)
        m_afterRead();
    return true;
}

void SerialMeterExchange::SelectControllerChannel(int line) { m_device.write(ChannelSelectCommand(line).toLatin1()); }

bool OpenDirectLine(SerialDevice &device, const QString &port)
{
    device.setPortName(port);
    if (device.open())
        return true;
    Messages::inform(QStringLiteral("Ошибка в иницилизации порта"));
    return false;
}
