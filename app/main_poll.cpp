// Main window: poll.

#include "app/main.h"
#include "data/datamodule.h"
#include "platform/messages.h"
#include "platform/pump.h"
#include "poll/poll.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

// Set after a poll that returns the meter, and by the statistics launch; a failed poll keeps the
// old value.
int DeviceVersion = 0;

namespace {
// The window's status label, gauge, stop box, hour spin boxes and grid as
// the poll sees them.
class WindowHost final : public PollHost {
public:
    // Holds a reference to the window, so it must not outlive it; the window owns it through
    // m_pollHost.
    explicit WindowHost(TMainForm &w) : m_w(w) {}

    void showStatus(const QString &text) override
    {
        m_w.Label1->setText(text);
        // Pumping events lets the label repaint while the poll blocks the event loop.
        processPendingEvents();
    }
    // Steps never push the gauge past its maximum.
    void stepProgress() override { m_w.CGauge1->setValue(qMin(m_w.CGauge1->value() + 1, m_w.CGauge1->maximum())); }
    void resetProgress() override { m_w.CGauge1->setValue(0); }
    // The gauge shows at least one step.
    void setProgress(int value, int maximum) override
    {
        m_w.CGauge1->setMaximum(qMax(maximum, 1));
        m_w.CGauge1->setValue(value);
    }
    int progress() const override { return m_w.CGauge1->value(); }
    void setProgress(int value) override { m_w.CGauge1->setValue(value); }
    // The stop box is shown only while a line is held (lineHeld shows it, goIdle unchecks and
    // hides it).
    bool stopRequested() override { return m_w.CheckBox3->isChecked(); }
    void clearStop() override { m_w.CheckBox3->setChecked(false); }
    int firstHour() override { return m_w.CSpinEdit1->value(); }
    int lastHour() override { return m_w.CSpinEdit2->value(); }
    void pump() override { processPendingEvents(); }
    void hourlyDone() override { m_w.DBGrid4->viewport()->update(); }
    // A failed exchange turns the gauge chunk black; a good one turns it red.
    void exchangeFailed() override { m_w.setGaugeAlarm(true); }
    void exchangeGood() override { m_w.setGaugeAlarm(false); }
    void setGaugeAlarm(bool alarm) override { m_w.setGaugeAlarm(alarm); }

    void showVersionColumns(bool show) override
    {
        m_w.setGridColumnVisible(QStringLiteral("Qk"), show);
        m_w.setGridColumnVisible(QStringLiteral("V"), show);
    }
    void setHeatTitles(bool gcal, bool withQk) override
    {
        // The Qk title uses a Cyrillic "к" and is changed only when withQk is set.
        const QString unit = gcal ? QStringLiteral("(Гкал)") : QStringLiteral("(ГДж)");
        m_w.setGridColumnTitle(QStringLiteral("Q1"), QStringLiteral("Q1") + unit);
        m_w.setGridColumnTitle(QStringLiteral("Q2"), QStringLiteral("Q2") + unit);
        if (withQk)
            m_w.setGridColumnTitle(QStringLiteral("Qk"), QStringLiteral("Qк") + unit);
    }
    void setVariant(int variant) override { m_w.variant = variant; }
    void setZavnom(const QString &zavnom) override { m_w.zavnom = zavnom; }

    // The start and end of a poll reuse the same button and async handling as the statistics path.
    void pollStarted() override { m_w.lineHeld(); }
    // Rows are drawn through gridColumns, so titles and visibility set earlier are applied.
    void showRows(const QList<QVariantMap> &rows) override { m_w.showGridRows(m_w.gridColumns, rows); }
    void pollEnded(bool resetGauge) override { m_w.goIdle(resetGauge); }

private:
    TMainForm &m_w;
};
} // namespace

void TMainForm::connectPoll()
{
    // The host is created before the Poll, which keeps references to it, to Comm1 and to
    // m_meterLink.
    m_pollHost = std::make_unique<WindowHost>(*this);
    m_poll = std::make_unique<Poll>(*Comm1, *m_meterLink, *m_pollHost);
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
}

PollRequest TMainForm::pollRequest() const
{
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    PollRequest r;
    r.name = cursor->asText(QStringLiteral("name"));
    r.adress = cursor->asText(QStringLiteral("adress"));
    r.line = cursor->line();
    // The allowed imbalance counts only beside its switch.
    if (!cursor->value(QStringLiteral("TP")).isNull()) {
        r.TP = cursor->asRounded(QStringLiteral("TP"));
        r.TV = cursor->asRounded(QStringLiteral("TV"));
    }
    r.first = DateTimePicker1->date();
    r.last = DateTimePicker2->date();
    r.daily = CheckBox1->isChecked();  // "Суточный"
    r.hourly = CheckBox2->isChecked(); // "Часовой"; its hours are the spin boxes, asked as the reading goes
    r.collectorMode = collectorMode();
    r.modemsConnected = CheckBox4->isChecked();
    return r;
}

void TMainForm::Button1Click()
{
    if (!subscriberTableReady(QStringLiteral("Не создана база данных абонентов")))
        return;
    if (DataModule1->QueryTable1->isEmpty()) {
        Messages::inform(QStringLiteral("Нет абонентов в базе данных"));
        return;
    }
    const PollRequest request = pollRequest();
    // The connection fields are copied first, then kc is overwritten with the request's echo
    // setting, so kc may differ from the stored row's value.
    takeLine(request.line);
    kc = request.noEcho();
    TP = request.TP;
    TV = request.TV;
    // A failed or stopped run returns nothing and leaves DeviceVersion as it was.
    if (const std::optional<MeterIdentity> meter = m_poll->run(request))
        DeviceVersion = meter->v;
}
