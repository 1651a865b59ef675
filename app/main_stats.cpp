// Main window: "Статистика", the live statistics of the connected meter.

#include "app/main.h"

#include "app/newestinstance.h"
#include "link/statlaunch.h"
#include "platform/messages.h"
#include "stats/statform.h"
#include "stats/statformm.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Serves StatLaunch as both the stop box and the gauge, through CheckBox3 and CGauge1. It lives on
// the stack only while the launch runs.
class LaunchControls final : public StopBox, public LaunchGauge {
public:
    explicit LaunchControls(TMainForm &form) : m_form(form) {}
    bool stopRequested() override { return m_form.CheckBox3->isChecked(); }
    void setAlarm(bool alarm) override { m_form.setGaugeAlarm(alarm); }
    int progress() const override { return m_form.CGauge1->value(); }
    void setProgress(int value) override { m_form.CGauge1->setValue(value); }

private:
    TMainForm &m_form;
};

// What both windows get from the main window.
template <typename Window>
void handOver(TMainForm &form, Window &window, const StatIdentity &id, const StatSource &source)
{
    // The port pointer and async flag are copied as they stand when the window opens; variant and
    // version come from the launch.
    window.Comm1 = form.Comm1;
    window.async = form.async;
    window.variant = id.variant;
    window.version = id.version;
    window.source = source;
}
} // namespace

void TMainForm::connectStats() { connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click); }

void TMainForm::Button2Click()
{
    if (!subscriberTableReady(QStringLiteral("Не создана база данных абонентов")))
        return;
    // Order matters: the row's connection is copied, the refusal is checked, then the line is
    // held. From here on every exit goes through EndPollEarly.
    takeConnection();
    if (!lineAvailable())
        return;
    // On a direct line only the port name is set: speed and framing stay
    // as they were left.
    if (!holdLine())
        return;
    setGaugeAlarm(false);
    // The launch reports progress on a three-step gauge.
    CGauge1->setMaximum(3);
    CGauge1->setValue(0);

    LaunchControls controls(*this);
    // If the launch fails or is stopped, the direct port is closed and the buttons return to idle.
    const std::optional<StatIdentity> id = StatLaunch(meterLink(), controls, controls).run(nomer, kc);
    if (!id) {
        EndPollEarly();
        return;
    }
    CGauge1->setValue(0);
    setGridColumnTitle(QStringLiteral("Q1"), id->gcal ? QStringLiteral("Q1(Гкал)") : QStringLiteral("Q1(ГДж)"));
    setGridColumnTitle(QStringLiteral("Q2"), id->gcal ? QStringLiteral("Q2(Гкал)") : QStringLiteral("Q2(ГДж)"));
    heatUnit = id->gcal ? QStringLiteral("ГКал") : QStringLiteral("ГДж");
    DeviceVersion = id->version;

    // The source carries the line details and the direct-line timeout into the statistics window.
    const StatSource source{nomer, kc, nomerks, heatUnit, meterLink().directTimeout()};
    // Version 30 or above opens the three-channel window; for example, version 29 opens the
    // two-channel one on its first tab.
    if (id->version >= 30) {
        openModal(StatFormM, this, [&](TStatFormM &w) {
            handOver(*this, w, *id, source);
            w.deviceVersion = DeviceVersion;
            w.setWindowTitle(QStringLiteral("Статистические данные трёхканального теплосчётчика"));
        });
    } else {
        openModal(StatForm, this, [&](TStatForm &w) {
            handOver(*this, w, *id, source);
            w.TabControl1->setCurrentIndex(0);
            w.setWindowTitle(QStringLiteral("Статистические данные двухканального теплосчётчика"));
        });
    }
    // After the statistics window closes, the line is released in the same way as on failure.
    EndPollEarly();
}
