/*
 * Supplies the process-wide clock: the real one, counting from its first use, unless install() has
 * set another.
 */
#include "modemclock.h"

#include "platform/pump.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {
class RealClock final : public ModemClock {
public:
    RealClock() { m_timer.start(); }
    qint64 now() override { return m_timer.elapsed(); }
    // Sleeps in slices of at most 10 ms with pending events processed between them, so windows
    // keep responding during a wait.
    void pause(int ms) override
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            processPendingEvents();
            QThread::msleep(quint64(qBound(qint64(0), deadline.remainingTime(), qint64(10))));
        }
    }

private:
    QElapsedTimer m_timer;
};

ModemClock *g_installed = nullptr;
} // namespace

ModemClock &ModemClock::current()
{
    // Built on the first call of current(), so now() counts from then.
    static RealClock real;
    return g_installed ? *g_installed : real;
}

void ModemClock::install(ModemClock *clock) { g_installed = clock; }
