/*
 * Builds the older archive window's chart form: the arrow buttons get the style's right and left
 * icons, bind() hands the toolbar and pages to ChartWindow, and the buttons step a day forward or
 * back.
 */
#include "grform.h"

#include "ui_grform.h"

#include <QStyle>

TGrForm *GrForm = nullptr;

TGrForm::TGrForm(QWidget *owner) : ChartWindow(owner, ChartWindowKind::Older), m_ui(new Ui::GrForm)
{
    m_ui->setupUi(this);
    m_ui->ToolButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_ui->ToolButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    bind(m_ui->ToolBar1, m_ui->PageControl1);
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, &TGrForm::ToolButton1Click);
    connect(m_ui->ToolButton2, &QToolButton::clicked, this, &TGrForm::ToolButton2Click);
}

TGrForm::~TGrForm() { delete m_ui; }
