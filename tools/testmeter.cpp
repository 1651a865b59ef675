/*
 * Runs the simulated meter: serve polls the pty master and passes bytes to handleInput, which
 * splits the stream into channel selects and requests; answer looks up the reply in the memory and
 * applies the first matching fault, and send writes it at once or paced per character. Everything
 * the test thread sets or reads is guarded by m_mutex, while m_input is touched only by the
 * serving thread.
 */
#include "testmeter.h"

#include "tools/pty.h"

#include <QElapsedTimer>

#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace {
// A request left half-way is dropped after this much silence, as a meter
// resynchronises on the next request.
constexpr int kInputResetMs = 300;

// Only upper-case hex counts, so "#aA" is not taken as a channel select.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
} // namespace

TestMeter::TestMeter() = default;

TestMeter::~TestMeter() { stop(); }

void TestMeter::setNetworkNumber(int nomer) { setLocked(m_nomer, nomer); }

void TestMeter::setEcho(bool echo) { setLocked(m_echo, echo); }

void TestMeter::setControllerLine(int line) { setLocked(m_controllerLine, line); }

void TestMeter::setCharacterBaud(int baud) { setLocked(m_baud, baud); }

void TestMeter::setMemory(const MeterMemory &memory) { setLocked(m_memory, memory); }

// The edit runs holding m_mutex, so it must not call other members of this meter that lock it, as
// std::mutex is not recursive.
void TestMeter::editMemory(const std::function<void(MeterMemory &)> &edit)
{
    std::lock_guard lock(m_mutex);
    edit(m_memory);
}

void TestMeter::addFault(const MeterFault &fault)
{
    std::lock_guard lock(m_mutex);
    m_faults << fault;
}

void TestMeter::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

QStringList TestMeter::requests() const { return locked(m_requests); }

QStringList TestMeter::channelSelects() const { return locked(m_selects); }

void TestMeter::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_selects.clear();
}

bool TestMeter::sleepUnlessStopped(int ms) { return sleepUnless(m_stop, ms); }

void TestMeter::serve()
{
    QElapsedTimer sinceInput;
    sinceInput.start();
    while (!m_stop) {
        pollfd pfd{m_master, POLLIN, 0};
        // The 20 ms timeout lets the loop see m_stop soon after it is raised.
        const int n = ::poll(&pfd, 1, 20);
        if (n > 0 && (pfd.revents & POLLIN)) {
            char buf[256];
            const ssize_t got = ::read(m_master, buf, sizeof buf);
            if (got > 0) {
                sinceInput.restart();
                handleInput(QByteArray(buf, int(got)));
                continue;
            }
        }
        if (n > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
            // No one has the slave side open: wait for the next opener.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A partial request with no new byte for over 300 ms is dropped, so the next request
        // starts from an empty buffer.
        if (!m_input.isEmpty() && sinceInput.elapsed() > kInputResetMs)
            m_input.clear();
    }
}

// Returns with an incomplete frame kept in m_input for the next read; any byte that starts no
// known frame is dropped one at a time until a '#', ' ' or '@' leads.
void TestMeter::handleInput(const QByteArray &bytes)
{
    m_input += bytes;
    while (!m_input.isEmpty()) {
        const char first = m_input.at(0);
        if (first == '#') {
            if (m_input.size() < 3)
                return;
            if (isHexDigit(m_input.at(1)) && m_input.at(2) == 'A') {
                const int line = QByteArray(1, m_input.at(1)).toInt(nullptr, 16) + 1;
                std::lock_guard lock(m_mutex);
                m_selects << QString::fromLatin1(m_input.left(3));
                m_selectedLine = line;
                m_input.remove(0, 3);
            } else {
                m_input.remove(0, 1);
            }
            continue;
        }
        if (first == ' ' || first == '@') {
            // A request with its leading space takes 9 characters, one starting at '@' takes 8.
            const int size = first == ' ' ? 9 : 8;
            if (m_input.size() < size)
                return;
            const QString text = QString::fromLatin1(m_input.left(size));
            if (parseMeterRequest(text)) {
                m_input.remove(0, size);
                answer(text);
            } else {
                // Dropping one byte only lets a request that starts inside the rejected text still
                // be found.
                m_input.remove(0, 1);
            }
            continue;
        }
        m_input.remove(0, 1);
    }
}

void TestMeter::answer(const QString &request)
{
    // handleInput calls this only after parseMeterRequest accepted the same text, so the
    // dereference has a value.
    const ParsedRequest r = *parseMeterRequest(request);
    QByteArray out;
    std::optional<MeterFault> fault;
    {
        std::lock_guard lock(m_mutex);
        // Every parsed request is logged, also those the meter then leaves unanswered.
        m_requests << request;
        if (r.nomer != m_nomer)
            return;
        // m_selectedLine starts at 0, so a meter behind a controller line stays silent until the
        // first matching select.
        if (m_controllerLine > 0 && m_selectedLine != m_controllerLine)
            return;
        const auto payload = m_memory.payloadHex(r.address, r.letter);
        if (!payload)
            return;
        // The first fault in order of adding that has replies left and fits the address wins.
        // times -1 never counts down; times 2 affects two replies and then stays in the list at 0.
        for (MeterFault &f : m_faults) {
            if (f.times == 0 || (f.address >= 0 && f.address != r.address))
                continue;
            if (f.times > 0)
                --f.times;
            fault = f;
            break;
        }
        QByteArray echo = m_echo ? request.toLatin1() : QByteArray();
        QByteArray body = payload->toLatin1();
        if (fault) {
            switch (fault->kind) {
            case MeterFault::Kind::Silence:
                return;
            case MeterFault::Kind::ShortReply:
                body.chop(2);
                break;
            case MeterFault::Kind::ExtraBytes:
                body += "00";
                break;
            case MeterFault::Kind::GarbledEcho:
                if (echo.isEmpty()) {
                    // Without an echo the first two characters of the body are overwritten
                    // instead.
                    body.replace(0, 2, "?#");
                } else {
                    echo.replace('@', '#');
                    echo[echo.size() - 1] = '?';
                }
                break;
            case MeterFault::Kind::ShiftedEcho:
                // Two characters added in front and two cut from the end keep the reply's length.
                echo.prepend("**");
                body.chop(2);
                break;
            case MeterFault::Kind::LowerCaseHex:
                body = body.toLower();
                break;
            case MeterFault::Kind::Stall:
                break;
            }
        }
        out = echo + body;
    }
    // Sending happens after the lock is released, so pacing and stalls do not hold back the test's
    // setters; the stall points at the local copy of the fault.
    send(out, fault && fault->kind == MeterFault::Kind::Stall ? &*fault : nullptr, int(request.size()));
}

void TestMeter::send(const QByteArray &bytes, const MeterFault *stall, int requestChars)
{
    const int baud = locked(m_baud);
    if (baud <= 0 && !stall) {
        writeAll(m_master, bytes, m_stop);
        return;
    }
    // One character at a time: 11 bits a character at the given speed.
    const double charMs = baud > 0 ? 11000.0 / baud : 0.0;
    QElapsedTimer clock;
    clock.start();
    double due = requestChars * charMs;
    for (int i = 0; i < bytes.size() && !m_stop; ++i) {
        // After a stall the clock and the due time start over, so the pause is not caught up by
        // sending faster.
        if (stall && stall->stallEvery > 0 && i > 0 && i % stall->stallEvery == 0) {
            if (!sleepUnlessStopped(stall->stallMs))
                return;
            clock.restart();
            due = 0;
        }
        due += charMs;
        const qint64 wait = qint64(due) - clock.elapsed();
        if (wait > 0 && !sleepUnlessStopped(int(wait)))
            return;
        // The master is non-blocking; a full buffer is retried every millisecond until the byte is
        // taken or the meter stops.
        while (::write(m_master, bytes.constData() + i, 1) != 1)
            if (!sleepUnlessStopped(1))
                return;
    }
}
