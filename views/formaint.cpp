/*
 * Holds the integral-parameter grid: a dialog whose QueryRowsModel, built with the integral
 * columns, is attached to its grid. setRows() titles both heat columns with the unit, loads and
 * fits the rows without showing the window, and reports whether any row came back.
 */
#include "formaint.h"

#include "ui_formaint.h"
#include "views/archivegrids.h"

TFormaInt *FormaInt = nullptr;

TFormaInt::TFormaInt(QWidget *owner)
    : QDialog(owner), m_ui(new Ui::FormaInt), m_model(new QueryRowsModel(ArchiveGrids::integralColumns(), this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_model->attach(m_ui->DBGrid1);
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, &TFormaInt::ToolButton1Click);
}

TFormaInt::~TFormaInt() { delete m_ui; }

bool TFormaInt::setRows(const QString &unit, QSqlQuery rows)
{
    m_model->setTitle(ArchiveGrids::kIntegralQ1, QStringLiteral("Q1, ") + unit);
    m_model->setTitle(ArchiveGrids::kIntegralQ2, QStringLiteral("Q2, ") + unit);
    setWindowTitle(QStringLiteral("Интегральные параметры"));
    m_model->setQuery(std::move(rows));
    m_model->fitColumns(m_ui->DBGrid1);
    // False when the query gave no rows; the rows stay loaded either way.
    return !m_model->isEmpty();
}

void TFormaInt::ToolButton1Click() { close(); }
