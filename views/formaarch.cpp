/*
 * Shows archive rows in a dialog whose QueryRowsModel, built with the archive columns, is attached
 * to the grid once in the constructor. showRows() titles the three heat columns with the unit,
 * loads the query, fits the columns and runs the dialog modal.
 */
#include "formaarch.h"

#include "ui_formaarch.h"
#include "views/archivegrids.h"

TFormaArch *FormaArch = nullptr;

TFormaArch::TFormaArch(QWidget *owner)
    : QDialog(owner), m_ui(new Ui::FormaArch), m_model(new QueryRowsModel(ArchiveGrids::archiveColumns(), this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_model->attach(m_ui->DBGrid4);
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, &TFormaArch::ToolButton1Click);
}

TFormaArch::~TFormaArch() { delete m_ui; }

void TFormaArch::showRows(const QString &caption, const QString &unit, QSqlQuery rows)
{
    m_model->setTitle(ArchiveGrids::kArchiveQ1, QStringLiteral("Q1, ") + unit);
    m_model->setTitle(ArchiveGrids::kArchiveQ2, QStringLiteral("Q2, ") + unit);
    m_model->setTitle(ArchiveGrids::kArchiveQk, QStringLiteral("Qk, ") + unit);
    setWindowTitle(caption);
    m_model->setQuery(std::move(rows));
    m_model->fitColumns(m_ui->DBGrid4);
    // exec() blocks until the window closes, so the model is cleared only after the operator is
    // done.
    exec();
    m_model->clear();
}

void TFormaArch::ToolButton1Click() { close(); }
