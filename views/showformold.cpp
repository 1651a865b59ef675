/*
 * Sets up the older archive window from its form. setIntegralControls() switches the certificate
 * choice and the integral button together. Charts are shown in a local TGrForm, and GrForm points
 * to it while showChartsIn() runs.
 */
#include "showformold.h"

#include "ui_showformold.h"
#include "views/grform.h"

TShowFormOld *ShowFormOld = nullptr;

TShowFormOld::TShowFormOld(QWidget *owner)
    : ArchiveWindow(owner, ArchiveSelection::Window::Older), m_ui(new Ui::ShowFormOld)
{
    m_ui->setupUi(this);
    bind(ArchiveControls::of(m_ui));
}

TShowFormOld::~TShowFormOld() { delete m_ui; }

void TShowFormOld::setIntegralControls(bool on)
{
    // The box is unchecked as well as disabled, so a disabled box is never left checked.
    m_ui->CheckBox2->setChecked(on);
    m_ui->CheckBox2->setEnabled(on);
    m_ui->Button6->setEnabled(on);
}

void TShowFormOld::ShowCharts(const QString &unit)
{
    TGrForm charts(this);
    GrForm = &charts;
    showChartsIn(&charts, unit);
    GrForm = nullptr;
}
