// Main window: meter link and identification.

#include "app/main.h"

#include "poll/meteridentification.h"
#include "data/datamodule.h"
#include "data/subscribercursor.h"
#include "platform/messages.h"
#include "platform/qtserialdevice.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {
// The window's side of an identification.
class MainFormIdentStatus final : public IdentStatus, public StopBox {
public:
    explicit MainFormIdentStatus(TMainForm &form) : m_form(form) {}

    bool stopRequested() override { return m_form.CheckBox3->isChecked(); }
    void setGaugeAlarm(bool alarm) override { m_form.setGaugeAlarm(alarm); }
    int progress() const override { return m_form.CGauge1->value(); }
    void setProgress(int value) override { m_form.CGauge1->setValue(value); }
    void showVersionColumns(bool show) override
    {
        m_form.setGridColumnVisible(QStringLiteral("Qk"), show);
        m_form.setGridColumnVisible(QStringLiteral("V"), show);
    }
    void setHeatTitles(bool gcal, bool withQk) override
    {
        const QString unit = gcal ? QStringLiteral("(Гкал)") : QStringLiteral("(ГДж)");
        m_form.setGridColumnTitle(QStringLiteral("Q1"), QStringLiteral("Q1") + unit);
        m_form.setGridColumnTitle(QStringLiteral("Q2"), QStringLiteral("Q2") + unit);
        if (withQk)
            m_form.setGridColumnTitle(QStringLiteral("Qk"), QStringLiteral("Qк") + unit);
    }
    void setVariant(int variant) override { m_form.variant = variant; }
    void setZavnom(const QString &zavnom) override { m_form.zavnom = zavnom; }

private:
    TMainForm &m_form;
};
} // namespace

void TMainForm::connectLink()
{
    m_comm1 = std::make_unique<QtSerialDevice>();
    m_comm1->setPortName(QStringLiteral("COM1"));
    m_comm1->setSettings(SerialSettings{});
    Comm1 = m_comm1.get();
    // The silence allowed follows the subscriber the running poll took its
    // connection from, not whichever row the navigator shows meanwhile.
    m_meterLink = std::make_unique<SerialMeterExchange>(*m_comm1, [this] { return modem; });
    gridColumns = designColumns();
}

bool TMainForm::ExchangeWithMeter(const QString &request, QString &reply, bool noEcho)
{
    return m_meterLink->ExchangeWithMeter(request, reply, noEcho);
}

void TMainForm::SelectControllerChannel(int line) { m_meterLink->SelectControllerChannel(line); }

std::optional<MeterIdentity> TMainForm::IdentifyMeter(const QString &name, const QString &adress)
{
    MainFormIdentStatus status(*this);
    AbonentDirectory directory;
    MeterIdentification identification(*m_meterLink, status, status, directory);
    const IdentResult result = identification.run(IdentSubscriber{nomer, kc, zavnom, name, adress});
    if (!result.identity)
        EndPollEarly(result.resetGauge);
    return result.identity;
}

void TMainForm::EndPollEarly(bool resetGauge)
{
    if (!modem) {
        Comm1->close();
        async = false;
    }
    if (resetGauge)
        CGauge1->setValue(0);
    Button1->setEnabled(true);
    Button3->setEnabled(true);
    Button2->setEnabled(!collectorMode());
    CheckBox3->setChecked(false);
    CheckBox3->hide();
}

void TMainForm::takeConnection()
{
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    zavnom = cursor->asText(QStringLiteral("zavnom"));
    kc = cursor->asBool(QStringLiteral("kc"));
    nomer = cursor->asInt(QStringLiteral("nomer"));
    nomerks = cursor->asInt(QStringLiteral("nomerks"));
    modem = cursor->asBool(QStringLiteral("modem"));
    port = cursor->asText(QStringLiteral("port"));
}

bool TMainForm::lineAvailable()
{
    if (modem && !CheckBox4->isChecked()) {
        Messages::inform(QStringLiteral("Модемы не соеденены"));
        return false;
    }
    // While the modems are connected the port carries their call: a direct
    // line would read the meter behind them under this subscriber's name
    // and close the port beneath the call.
    if (!modem && CheckBox4->isChecked()) {
        Messages::inform(QStringLiteral("Рзъединитесь от модема"));
        return false;
    }
    return true;
}

bool TMainForm::holdLine()
{
    if (!modem) {
        Comm1->setPortName(port);
        if (!Comm1->open()) {
            Messages::inform(QStringLiteral("Ошибка в иницилизации порта"));
            return false;
        }
    }
    async = true;
    CheckBox3->show();
    if (!collectorMode() && kc)
        SelectControllerChannel(nomerks);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    return true;
}

void TMainForm::setGaugeAlarm(bool alarm)
{
    CGauge1->setStyleSheet(alarm ? QStringLiteral("QProgressBar::chunk { background-color: black; }")
                                 : QStringLiteral("QProgressBar::chunk { background-color: red; }"));
}

void TMainForm::setGridColumnTitle(const QString &field, const QString &title)
{
    for (int c = 0; c < gridColumns.size(); ++c) {
        if (gridColumns[c].field != field)
            continue;
        gridColumns[c].title = title;
        if (c < gridModel()->columnCount())
            gridModel()->setHeaderData(c, Qt::Horizontal, title);
    }
}

void TMainForm::setGridColumnVisible(const QString &field, bool visible)
{
    for (int c = 0; c < gridColumns.size(); ++c) {
        if (gridColumns[c].field != field)
            continue;
        gridColumns[c].visible = visible;
        DBGrid4->setColumnHidden(c, !visible);
    }
}
