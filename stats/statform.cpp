/*
 * Shows the live values of one channel of a two-channel meter on six value lines, one tab per
 * channel. Showing the window or switching tabs clears the lines and runs the shared refresh,
 * which calls readVisible. readVisible picks the channel by tab index and the channel reader by
 * version, then reads the same channel's flows. Each reader writes its lines only when the meter
 * answered and the refresh was not abandoned meanwhile.
 */
#include "statform.h"

#include "stats/valueline.h"
#include "ui_statform.h"

#include <QFontMetrics>

TStatForm *StatForm = nullptr;

TStatForm::TStatForm(QWidget *owner) : StatWindow(owner, kModemTimeoutMs), m_ui(new Ui::StatForm)
{
    m_ui->setupUi(this);
    TabControl1 = m_ui->TabControl1;
    CGauge1 = m_ui->CGauge1;
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    Label3 = m_ui->Label3;
    Label4 = m_ui->Label4;
    Label5 = m_ui->Label5;
    Label6 = m_ui->Label6;
    setGauge(CGauge1);
    // Until the opener sets the version, readVisible takes the V1 readers, the branch for versions
    // below 20.
    version = 0;
    const QFontMetrics fm(m_ui->ValuesPanel->font());
    // One width pair for all six lines keeps the values aligned. The name column fits "t1(град) ="
    // plus 8 pixels; the value column fits ten digits, a point and three decimals.
    for (ValueLine *l : {Label1, Label2, Label3, Label4, Label5, Label6})
        l->setColumnWidths(fm.horizontalAdvance(QStringLiteral("t1(град) =")) + 8,
                           fm.horizontalAdvance(QStringLiteral("0000000000.000")));
    connect(TabControl1, &QTabWidget::currentChanged, this, &TStatForm::TabControl1Change);
}

TStatForm::~TStatForm() { delete m_ui; }

void TStatForm::FormActivate()
{
    ClearValues();
    RefreshTab();
}

void TStatForm::TabControl1Change()
{
    ClearValues();
    RefreshTab();
}

void TStatForm::ClearValues() { clearValues(); }

void TStatForm::clearValues()
{
    for (ValueLine *l : {Label1, Label2, Label3, Label4, Label5, Label6})
        l->setText(QString());
}

void TStatForm::readVisible()
{
    const int nomer = source.nomer;
    if (TabControl1->currentIndex() == 0) {
        if (version >= 20)
            ReadChannel1(nomer);
        else
            ReadChannel1V1(nomer);
        ReadFlows1(nomer);
    } else {
        if (version >= 20)
            ReadChannel2(nomer);
        else
            ReadChannel2V1(nomer);
        ReadFlows2(nomer);
    }
}

void TStatForm::readChannel(int nomer, int channel)
{
    const auto lines = stats::readChannel(reading(nomer), channel);
    // A refresh given up by a tab switch or by closing leaves the lines alone, so values of the
    // old channel never land on the newly shown tab.
    if (!lines || abandoned())
        return;
    Label1->setText(lines->mass);
    Label3->setText(lines->heat);
    Label6->setText(lines->pressure);
    Label5->setText(lines->temperature);
}

void TStatForm::readFlows(int nomer, int channel)
{
    const auto lines = stats::readFlows(reading(nomer), channel);
    if (!lines || abandoned())
        return;
    Label4->setText(lines->heatPower);
    Label2->setText(lines->massFlow);
}
