/*
 * Runs the simulated modem: serve polls the pty master and the attached meter device, and
 * fromProgram splits the program's bytes. In command mode they form a line up to CR for command,
 * which copies the scripted outcomes under m_mutex and answers through reply. In data mode they go
 * on to the meter while "+++" is watched for. m_online and m_dataMode are atomics the test may
 * read; m_line and m_plus belong to the serving thread.
 */
#include "testmodem.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
const QByteArray kCrLf = "\r\n";

// "OK" becomes "\r\nOK\r\n".
QByteArray resultLine(const QString &word) { return kCrLf + word.toLatin1() + kCrLf; }

// Each UTF-16 unit becomes four upper-case hex digits: "A" gives "0041", U+0411 gives "0411".
QByteArray ucs2Hex(const QString &text)
{
    QByteArray hex;
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}
} // namespace

TestModem::TestModem() = default;

TestModem::~TestModem()
{
    // The serving thread is stopped before m_meter is closed, so it no longer polls or writes that
    // descriptor.
    stop();
    if (m_meter >= 0)
        ::close(m_meter);
}

bool TestModem::attachMeter(const QString &devicePath)
{
    // O_NOCTTY keeps the device from becoming the process's controlling terminal; raw mode lets
    // the meter's bytes pass unchanged.
    m_meter = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_meter >= 0)
        makeRaw(m_meter);
    return m_meter >= 0;
}

void TestModem::setEcho(bool echo) { setLocked(m_echo, echo); }

void TestModem::setDialOutcome(DialOutcome outcome, const QString &connectText)
{
    // Outcome and text change under one lock, so the serving thread never pairs a new outcome with
    // the old text.
    std::lock_guard lock(m_mutex);
    m_dial = outcome;
    m_connectText = connectText;
}

void TestModem::setUssdOutcome(UssdOutcome outcome, const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_ussd = outcome;
    m_ussdText = text;
}

void TestModem::setSplitGap(int ms) { setLocked(m_splitGap, ms); }

void TestModem::setAnswersHangUp(bool answers) { setLocked(m_answersHangUp, answers); }

QByteArray TestModem::received() const { return locked(m_received); }

QStringList TestModem::commands() const { return locked(m_commands); }

PtyLineSettings TestModem::lineAtLastCommand() const { return locked(m_lineAtCommand); }

void TestModem::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
    m_commands.clear();
}

void TestModem::serve()
{
    while (!m_stop) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_meter, POLLIN, 0}};
        // Without a meter only the master's entry is polled.
        const int n = ::poll(fds, m_meter >= 0 ? 2 : 1, 20);
        // A timeout or failed poll just goes round again, which also rechecks m_stop.
        if (n <= 0)
            continue;
        char buf[256];
        if (fds[0].revents & POLLIN) {
            const ssize_t got = ::read(m_master, buf, sizeof buf);
            if (got > 0)
                fromProgram(QByteArray(buf, int(got)));
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // No one has the slave side open: wait for the next opener.
            sleepUnless(m_stop, 10);
        }
        // In command mode the meter's bytes are still read, and so discarded rather than left
        // queued.
        if (m_meter >= 0 && (fds[1].revents & POLLIN)) {
            const ssize_t got = ::read(m_meter, buf, sizeof buf);
            // The meter's answers reach the program only while data flows.
            if (got > 0 && m_dataMode)
                writeAll(m_master, QByteArray(buf, int(got)), m_stop);
        }
    }
}

void TestModem::fromProgram(const QByteArray &bytes)
{
    bool echo;
    {
        std::lock_guard lock(m_mutex);
        // Every byte is logged, data-mode traffic and "+++" included.
        m_received += bytes;
        echo = m_echo;
    }
    for (const char c : bytes) {
        if (m_dataMode) {
            // Counts '+' in a row, reset by any other byte. With "ab+++" the first two '+' already
            // reach the meter and only the third switches to command mode.
            m_plus = c == '+' ? m_plus + 1 : 0;
            if (m_plus == 3) {
                m_plus = 0;
                // m_online stays true after the escape; only ATH or ATH0 clears it.
                m_dataMode = false;
                if (locked(m_answersHangUp))
                    reply({}, resultLine(QStringLiteral("OK")));
                continue;
            }
            if (m_meter >= 0)
                writeAll(m_meter, QByteArray(1, c), m_stop);
            continue;
        }
        if (echo)
            writeAll(m_master, QByteArray(1, c), m_stop);
        // A line ends at CR alone and LF is ignored; beyond 1024 characters further bytes are
        // dropped.
        if (c == '\r') {
            const QString line = QString::fromLatin1(m_line);
            m_line.clear();
            // The command runs before the rest of the chunk, so after a CONNECT the remaining
            // bytes go on in data mode.
            command(line);
        } else if (c != '\n' && m_line.size() < 1024) {
            m_line += c;
        }
    }
}

void TestModem::command(const QString &line)
{
    const QString upper = line.trimmed().toUpper();
    // Lines not starting with AT, compared trimmed and upper-cased, are neither logged nor
    // answered.
    if (!upper.startsWith(QLatin1String("AT")))
        return;
    DialOutcome dial;
    QString connectText;
    UssdOutcome ussd;
    QString ussdText;
    bool answersHangUp;
    {
        std::lock_guard lock(m_mutex);
        m_commands << line;
        // The settings are copied now because the pty loses them once the program closes its side.
        m_lineAtCommand = lineSettings();
        dial = m_dial;
        connectText = m_connectText;
        ussd = m_ussd;
        ussdText = m_ussdText;
        answersHangUp = m_answersHangUp;
    }
    // Any line starting with ATD dials; the number is not checked.
    if (upper.startsWith(QLatin1String("ATD"))) {
        switch (dial) {
        case DialOutcome::Connect:
            reply({}, resultLine(connectText));
            m_online = true;
            m_dataMode = true;
            m_plus = 0;
            break;
        case DialOutcome::Busy:
            reply({}, resultLine(QStringLiteral("BUSY")));
            break;
        case DialOutcome::NoCarrier:
            reply({}, resultLine(QStringLiteral("NO CARRIER")));
            break;
        case DialOutcome::NoAnswer:
            reply({}, resultLine(QStringLiteral("NO ANSWER")));
            break;
        case DialOutcome::NoDialtone:
            reply({}, resultLine(QStringLiteral("NO DIALTONE")));
            break;
        case DialOutcome::OkOnly:
            reply({}, resultLine(QStringLiteral("OK")));
            break;
        case DialOutcome::Silence:
            break;
        }
    } else if (upper == QLatin1String("ATH") || upper == QLatin1String("ATH0")) {
        m_online = false;
        if (answersHangUp)
            reply({}, resultLine(QStringLiteral("OK")));
    } else if (upper.startsWith(QLatin1String("AT+CUSD=1,"))) {
        switch (ussd) {
        case UssdOutcome::Answer:
            // OK is the lead and the +CUSD line the last part, so a split gap cuts only the +CUSD
            // line.
            reply(resultLine(QStringLiteral("OK")), kCrLf + "+CUSD: 0,\"" + ucs2Hex(ussdText) + "\",72" + kCrLf);
            break;
        case UssdOutcome::Error:
            reply({}, resultLine(QStringLiteral("ERROR")));
            break;
        case UssdOutcome::OkOnly:
            reply({}, resultLine(QStringLiteral("OK")));
            break;
        case UssdOutcome::Silence:
            break;
        }
    } else {
        reply({}, resultLine(QStringLiteral("OK")));
    }
}

void TestModem::reply(const QByteArray &lead, const QByteArray &last)
{
    const int gap = locked(m_splitGap);
    if (!writeAll(m_master, lead, m_stop))
        return;
    if (gap <= 0) {
        writeAll(m_master, last, m_stop);
        return;
    }
    // The last part is cut in halves: "\r\nOK\r\n" goes out as "\r\nO", a pause, then "K\r\n". A
    // stop during the pause leaves the second half unsent.
    const qsizetype half = last.size() / 2;
    if (writeAll(m_master, last.left(half), m_stop) && sleepUnless(m_stop, gap))
        writeAll(m_master, last.mid(half), m_stop);
}
