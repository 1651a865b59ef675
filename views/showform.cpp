/*
 * Sets up the current archive window from its form. Charts are shown in a local TGrFormM, and
 * GrFormM points to it while showChartsIn() runs.
 */
#include "showform.h"

#include "ui_showform.h"
#include "views/grformm.h"

TShowForm *ShowForm = nullptr;

TShowForm::TShowForm(QWidget *owner) : ArchiveWindow(owner, ArchiveSelection::Window::Current), m_ui(new Ui::ShowForm)
{
    m_ui->setupUi(this);
    bind(ArchiveControls::of(m_ui));
}

TShowForm::~TShowForm() { delete m_ui; }

void TShowForm::ShowCharts(const QString &unit)
{
    TGrFormM charts(this);
    // Other code reaches the open charts through GrFormM; it is null again after the call.
    GrFormM = &charts;
    showChartsIn(&charts, unit);
    GrFormM = nullptr;
}
