#pragma once
// Pseudo-terminal helpers shared by the test meter and the test modem.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// The line settings the program's side has set on a pty, read back from
// the master side.
struct PtyLineSettings {
    int baudRate = 0;
    int dataBits = 0;
    bool parity = false;
    bool twoStopBits = false;
    bool hardwareFlow = false;
    bool softwareFlow = false;
};

// Opens a raw, non-blocking master and gives its slave's path; -1 with a
// reason in `error` when the system has no pseudo-terminals to give.
int openPtyMaster(QString *slavePath, QString *error = nullptr);
PtyLineSettings ptyLineSettings(int fd);
// Puts an open terminal into raw mode: no echo, no line editing, no
// translation of CR and LF.
void makeRaw(int fd);
// Writes every byte to a non-blocking descriptor, retrying while it is
// full; false when `stop` was raised first.
bool writeAll(int fd, const QByteArray &bytes, const std::atomic<bool> &stop);
// Sleeps in short steps; false when `stop` was raised first.
bool sleepUnless(const std::atomic<bool> &stop, int ms);

// An emulator serving the master side of a pty from a thread of its own;
// the program under test opens slavePath() like any serial port.
// A subclass's destructor calls stop() before its members go.
class PtyServer {
public:
    virtual ~PtyServer();
    // Opens the pseudo-terminal pair and starts serving; false with a
    // reason when the system has no pseudo-terminals to give.
    bool start(QString *error = nullptr);
    void stop();
    QString slavePath() const { return m_slavePath; }
    // The line settings the program's side has set on the pty.
    PtyLineSettings lineSettings() const { return ptyLineSettings(m_master); }

protected:
    virtual void serve() = 0;

    // The settings and logs the serving thread shares with the test are
    // read and written under m_mutex.
    template <typename T> T locked(const T &member) const
    {
        std::lock_guard lock(m_mutex);
        return member;
    }
    template <typename T> void setLocked(T &member, const T &value)
    {
        std::lock_guard lock(m_mutex);
        member = value;
    }

    mutable std::mutex m_mutex;
    int m_master = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};

private:
    std::thread m_thread;
};
