/*
 * Builds the current archive window's chart form: the arrow buttons get the style's right and left
 * icons, bind() hands the toolbar and pages to ChartWindow, and the buttons step a day forward or
 * back.
 */
#include "grformm.h"

#include "ui_grformm.h"

#include <QStyle>

TGrFormM *GrFormM = nullptr;

TGrFormM::TGrFormM(QWidget *owner) : ChartWindow(owner, ChartWindowKind::Current), m_ui(new Ui::GrFormM)
{
    m_ui->setupUi(this);
    m_ui->ToolButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_ui->ToolButton3->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    bind(m_ui->ToolBar1, m_ui->PageControl1);
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, &TGrFormM::ToolButton1Click);
    connect(m_ui->ToolButton3, &QToolButton::clicked, this, &TGrFormM::ToolButton3Click);
}

TGrFormM::~TGrFormM() { delete m_ui; }
