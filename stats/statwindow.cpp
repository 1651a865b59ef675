/*
 * Runs the reads of both statistics windows. The exchange is made lazily on the port the opener
 * handed over. refresh guards against being entered again while readers pump events: a nested call
 * only marks the running one superseded, the readers see abandoned and stop, and the loop reads
 * again while the window is visible.
 */
#include "statwindow.h"

#include "data/datamodule.h"
#include "data/subscribercursor.h"
#include "platform/pump.h"

#include <QProgressBar>
#include <QTimer>

StatWindow::StatWindow(QWidget *owner, int modemTimeoutMs) : QDialog(owner), m_modemTimeoutMs(modemTimeoutMs) {}

StatWindow::~StatWindow() = default;

StatLine StatWindow::line()
{
    if (!m_link) {
        // The subscriber's "modem" field picks the silence allowed, looked
        // up at every exchange.
        m_link = std::make_unique<SerialMeterExchange>(
            *Comm1, [] { return DataModule1 && DataModule1->QueryTable1->asBool(QStringLiteral("modem")); });
        // The time-outs come from source as it stood when the exchange was first made.
        m_link->setSilenceTimeouts(source.directTimeoutMs, m_modemTimeoutMs);
    }
    return StatLine{*m_link, *this, source.nomer, source.kc};
}

stats::Reading StatWindow::reading(int nomer)
{
    StatLine l = line();
    l.nomer = nomer;
    return {l, variant, version, source.heatUnit};
}

void StatWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Read once the window stands on the screen.
    QTimer::singleShot(0, this, [this] {
        clearValues();
        refresh();
    });
}

void StatWindow::refresh()
{
    if (m_refreshing) {
        m_superseded = true;
        return;
    }
    if (!Comm1)
        return;
    m_refreshing = true;
    // Example: the operator moves from tab 1 to tab 2 mid-read. pump delivers currentChanged, the
    // nested refresh sets m_superseded, the reader returns, and the loop runs once more for tab 2.
    do {
        m_superseded = false;
        clearValues();
        if (source.kc)
            line().exchange.SelectControllerChannel(source.nomerks);
        readVisible();
        if (m_gauge)
            m_gauge->setValue(0);
    } while (m_superseded && isVisible());
    m_refreshing = false;
    // Only outer refreshes are counted, so a nested call adds nothing.
    ++m_refreshes;
}

bool StatWindow::abandoned() { return m_superseded || !isVisible(); }

void StatWindow::setProgress(int value)
{
    if (m_gauge)
        m_gauge->setValue(value);
}

void StatWindow::setProgressMaximum(int maximum)
{
    if (m_gauge)
        m_gauge->setMaximum(maximum);
}

void StatWindow::stepProgress()
{
    if (m_gauge)
        m_gauge->setValue(m_gauge->value() + 1);
}

void StatWindow::pump() { processPendingEvents(); }
