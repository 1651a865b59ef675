#pragma once
// What both statistics windows share: the main window's open port handed
// over by the opener, their own copy of the meter exchange on it (their own
// silence time-out through modems), the controller's channel select before
// every refresh, the gauge, and a refresh that never runs inside another.
//
// The window reads the visible channel when it is first shown and whenever
// the operator switches channels; there is no timer. The reads pump events
// so the operator can switch channels or close the window meanwhile: a
// channel switch during a refresh does not start a second one inside it,
// it makes the running one give up at its next register and read the
// channel now shown; closing the window ends the reading the same way.
// The window never opens, closes or configures the port.

#include "link/serialmeterexchange.h"
#include "link/statreadings.h"
#include "link/statregister.h"

#include <QDialog>
#include <memory>

class QProgressBar;
class SerialDevice;

// The meter and line as the main window knows them.
struct StatSource {
    int nomer = 0;    // network number
    bool kc = false;  // a communication controller is on the line (no echo)
    int nomerks = 0;  // the controller line 1..13
    QString heatUnit; // "ГКал" or "ГДж"
    int directTimeoutMs = SerialMeterExchange::kDirectTimeoutMs;
};

class StatWindow : public QDialog, private StatHost {
    Q_OBJECT
public:
    StatWindow(QWidget *owner, int modemTimeoutMs);
    ~StatWindow() override;

    // Set by the opener before the window is shown.
    SerialDevice *Comm1 = nullptr; // the main window's open port
    bool async = false;            // the port is held open by the opener
    int variant = 0;               // heat-calculation variant
    int version = 0;               // meter version times ten
    StatSource source;

    // The exchange of this window (made on the first refresh).
    SerialMeterExchange *meterLink() const { return m_link.get(); }
    // Refreshes completed so far.
    int refreshes() const { return m_refreshes; }
    bool refreshing() const { return m_refreshing; }

protected:
    // One refresh: clear, channel select, read the visible channel, gauge 0.
    void refresh();
    virtual void clearValues() = 0;
    virtual void readVisible() = 0;
    // The line the readers use.
    StatLine line();
    // What a reader of the meter with this network number is handed.
    stats::Reading reading(int nomer);
    // True once the reading under way is no longer wanted.
    bool abandoned() override;
    void setGauge(QProgressBar *gauge) { m_gauge = gauge; }

    void showEvent(QShowEvent *event) override;

private:
    void setProgress(int value) override;
    void setProgressMaximum(int maximum) override;
    void stepProgress() override;
    void pump() override;

    std::unique_ptr<SerialMeterExchange> m_link;
    int m_modemTimeoutMs;
    QProgressBar *m_gauge = nullptr;
    bool m_refreshing = false;
    bool m_superseded = false;
    bool m_shown = false;
    int m_refreshes = 0;
};
