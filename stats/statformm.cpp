/*
 * Shows the live values of a three-channel meter, one page per channel, and reads only the page
 * shown. Pages 0 and 1 go through readPipe, which puts mass and heat on that pipe's value lines
 * and its sensor states on four state labels. Page 2 reads the cold-water volume, fine part and
 * temperature. Clearing empties the seven value lines and the eight state labels, and each reader
 * writes nothing once the refresh is abandoned.
 */
#include "statformm.h"

#include "stats/valueline.h"
#include "ui_statformm.h"

#include <QFontMetrics>

TStatFormM *StatFormM = nullptr;

namespace {
// A state label exposes its state after what it is.
void setState(QLabel *label, const QString &text)
{
    label->setText(text);
    const QString what = label->accessibleDescription();
    label->setAccessibleName(text.isEmpty() ? what : what + QStringLiteral(": ") + text);
}
} // namespace

TStatFormM::TStatFormM(QWidget *owner) : StatWindow(owner, kModemTimeoutMs), m_ui(new Ui::StatFormM)
{
    m_ui->setupUi(this);
    PageControl1 = m_ui->PageControl1;
    CGauge1 = m_ui->CGauge1;
    Label1 = m_ui->Label1;
    Label2 = m_ui->Label2;
    Label3 = m_ui->Label3;
    Label4 = m_ui->Label4;
    Label5 = m_ui->Label5;
    Label6 = m_ui->Label6;
    Label7 = m_ui->Label7;
    Label8 = m_ui->Label8;
    Label9 = m_ui->Label9;
    Label10 = m_ui->Label10;
    Label11 = m_ui->Label11;
    Label12 = m_ui->Label12;
    Label13 = m_ui->Label13;
    Label14 = m_ui->Label14;
    Label15 = m_ui->Label15;
    Label16 = m_ui->Label16;
    Label17 = m_ui->Label17;
    setGauge(CGauge1);
    const QFontMetrics fm(Label1->font());
    // The same pair of widths goes to all seven value lines, so values on every page align. The
    // name column is "Температура холодной воды =" plus 8 pixels.
    for (ValueLine *l : {Label1, Label2, Label4, Label5, Label7, Label8, Label9})
        l->setColumnWidths(fm.horizontalAdvance(QStringLiteral("Температура холодной воды =")) + 8,
                           fm.horizontalAdvance(QStringLiteral("0000000000.000")));
    connect(PageControl1, &QTabWidget::currentChanged, this, &TStatFormM::PageControl1Change);
}

TStatFormM::~TStatFormM() { delete m_ui; }

void TStatFormM::clearValues()
{
    for (ValueLine *l : {Label1, Label2, Label4, Label5, Label7, Label8, Label9})
        l->setText(QString());
    // Clearing through setState makes the accessible names drop the old states as well.
    for (QLabel *l : {Label10, Label11, Label12, Label13, Label14, Label15, Label16, Label17})
        setState(l, QString());
}

void TStatFormM::readVisible()
{
    switch (PageControl1->currentIndex()) {
    case 0:
        ReadChannel1(source.nomer);
        break;
    case 1:
        ReadChannel2(source.nomer);
        break;
    case 2:
        ReadChannel3(source.nomer);
        break;
    // Any other index, including -1 when there is no page, reads nothing.
    default:
        break;
    }
}

void TStatFormM::readPipe(int nomer, int channel)
{
    // deviceVersion goes to the reader along with the line; it stays 0 unless the opener sets it.
    const auto lines = stats::readPipe(reading(nomer), channel, deviceVersion);
    if (!lines || abandoned())
        return;
    (channel == 1 ? Label1 : Label4)->setText(lines->mass);
    (channel == 1 ? Label2 : Label5)->setText(lines->heat);
    if (channel == 1)
        ShowSensorStates1(lines->states);
    else
        ShowSensorStates2(lines->states);
}

void TStatFormM::ReadChannel3(int nomer)
{
    const auto lines = stats::readColdWater(reading(nomer));
    if (!lines || abandoned())
        return;
    Label7->setText(lines->volume);
    Label8->setText(lines->finePart);
    Label9->setText(lines->temperature);
}

void TStatFormM::ShowSensorStates1(const stats::SensorStates &s)
{
    setState(Label13, s.pressure);
    setState(Label10, s.mass);
    setState(Label11, s.heat);
    setState(Label12, s.temperature);
}

void TStatFormM::ShowSensorStates2(const stats::SensorStates &s)
{
    setState(Label17, s.pressure);
    setState(Label14, s.mass);
    setState(Label15, s.heat);
    setState(Label16, s.temperature);
}
