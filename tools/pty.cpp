/*
 * Opens a pseudo-terminal whose master side the test meter serves, reads the line settings set on
 * it, and runs the server on its own thread. start opens the master and launches serve; stop
 * raises m_stop, joins the thread and closes the master. The sleeping and writing helpers return
 * early once that flag is set.
 */
#include "pty.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

void makeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
}

int openPtyMaster(QString *slavePath, QString *error)
{
    int fd = -1;
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return -1;
    };
    // The POSIX order is open, grant, unlock, then name. Each failure closes the descriptor and
    // reports which call failed, with errno's text.
    fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return fail("posix_openpt");
    if (grantpt(fd) != 0)
        return fail("grantpt");
    if (unlockpt(fd) != 0)
        return fail("unlockpt");
    const char *name = ptsname(fd);
    if (!name)
        return fail("ptsname");
    if (slavePath)
        *slavePath = QString::fromLocal8Bit(name);
    makeRaw(fd);
    // The master is made non-blocking, so a write returns at once and writeAll's retry loop can
    // keep checking the stop flag.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

PtyLineSettings ptyLineSettings(int fd)
{
    PtyLineSettings s;
    termios tio{};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return s;
    static const QList<QPair<speed_t, int>> speeds = {
        {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
        {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
    };
    // A speed not in this list leaves baudRate at its default.
    for (const auto &[code, baud] : speeds)
        if (cfgetospeed(&tio) == code)
            s.baudRate = baud;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
    }
    s.parity = tio.c_cflag & PARENB;
    s.twoStopBits = tio.c_cflag & CSTOPB;
    s.hardwareFlow = tio.c_cflag & CRTSCTS;
    s.softwareFlow = tio.c_iflag & (IXON | IXOFF);
    return s;
}

bool sleepUnless(const std::atomic<bool> &stop, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!stop) {
        // Sleeps in steps of at most 10 ms, so a stop request is seen within about that time. It
        // returns true only when the full time passed.
        const qint64 left = ms - t.elapsed();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(left, 10)));
    }
    return false;
}

bool writeAll(int fd, const QByteArray &bytes, const std::atomic<bool> &stop)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (stop)
            return false;
        // A short write advances by the bytes taken. Any result of 0 or less waits 1 ms and tries
        // again, so only the stop flag ends a write that makes no progress.
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w > 0)
            done += w;
        else if (!sleepUnless(stop, 1))
            return false;
    }
    return true;
}

PtyServer::~PtyServer() { stop(); }

bool PtyServer::start(QString *error)
{
    // A second start while the master is open does nothing.
    if (m_master >= 0)
        return true;
    m_master = openPtyMaster(&m_slavePath, error);
    if (m_master < 0)
        return false;
    // The flag is cleared before the thread starts, so an earlier stop does not end the new thread
    // at once.
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void PtyServer::stop()
{
    // A repeated stop finds no thread to join and the master already at -1, so the destructor may
    // follow an explicit stop.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
