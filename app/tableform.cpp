/*
 * Shows the subscriber cursor's rows in a grid and keeps the grid's current row and the cursor's
 * current row in step. A grid click moves the cursor by the row's "_rowid". A cursor change
 * reselects the grid row through selectCurrent, which does nothing when the two already agree, so
 * the updates do not chase each other. Deletion and search change the data and then call reload,
 * which takes a new snapshot of the rows.
 */
#include "tableform.h"

#include "views/archiveopening.h"
#include "views/stepaside.h"
#include "app/formfind.h"
#include "data/datamodule.h"
#include "app/rowsmodel.h"
#include "data/subscriberstore.h"
#include "platform/messages.h"
#include "ui_tableform.h"

#include <QItemSelectionModel>

TTableForm *TableForm = nullptr;

TTableForm::TTableForm(QWidget *owner)
    : QDialog(owner), m_ui(new Ui::TableForm),
      m_model(new RowsModel({{QStringLiteral("name"), QStringLiteral("Абонент"), 323},
                             {QStringLiteral("adress"), QStringLiteral("Адрес абонента"), 266},
                             {QStringLiteral("zavnom"), QStringLiteral("Номер  RK-52"), 87}},
                            this))
{
    m_ui->setupUi(this);
    m_model->attach(m_ui->DBGrid1);
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, &TTableForm::SpeedButton1Click);
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this, &TTableForm::SpeedButton2Click);
    connect(m_ui->SpeedButton3, &QToolButton::clicked, this, &TTableForm::SpeedButton3Click);
    connect(m_ui->SpeedButton4, &QToolButton::clicked, this, &TTableForm::SpeedButton4Click);
    // A click on a row makes that subscriber current.
    connect(m_ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The id comes from the model's snapshot at the clicked row; a row without
                // "_rowid" gives 0.
                if (current.isValid())
                    DataModule1->QueryTable1->moveToRowId(
                        m_model->rows().at(current.row()).value(QStringLiteral("_rowid")).toLongLong());
            });
    connect(DataModule1->QueryTable1, &SubscriberCursor::currentChanged, this, &TTableForm::selectCurrent);
    reload();
}

TTableForm::~TTableForm() { delete m_ui; }

void TTableForm::reload()
{
    m_model->setRows(DataModule1->QueryTable1->rows());
    selectCurrent();
}

void TTableForm::selectCurrent()
{
    const int row = DataModule1->QueryTable1->position();
    // A position of -1, or one past the snapshot, leaves the grid alone. The equality test stops
    // the grid handler from moving the cursor back.
    if (row >= 0 && row < m_model->rowCount() && m_ui->DBGrid1->currentIndex().row() != row)
        m_ui->DBGrid1->setCurrentIndex(m_model->index(row, 0));
}

void TTableForm::SpeedButton1Click()
{
    // The signal goes out before the request is checked, so listeners hear of every press even
    // when no window opens.
    emit reportsRequested();
    QString message;
    const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &message);
    if (!request) {
        Messages::inform(message);
        return;
    }
    // No window for versions below 1.0, and none until the archive windows
    // have registered their opener.
    const ArchiveWindowOpener &open = archiveWindowOpener();
    if (request->kind == ArchiveWindowRequest::Kind::None || !open)
        return;
    StepAside away(this);
    open(*request, this);
}

void TTableForm::SpeedButton2Click()
{
    SubscriberCursor *cursor = DataModule1->QueryTable1;
    if (cursor->isEmpty())
        return;
    const QString name = cursor->asText(QStringLiteral("name"));
    const QString adress = cursor->asText(QStringLiteral("adress"));
    const QString zavnom = cursor->asText(QStringLiteral("zavnom"));
    // Name, address and factory number are read from the current row before the question and
    // identify the row to remove.
    if (!Messages::askYesNo(QStringLiteral("Удаляется абонент: '") + name + QStringLiteral("', адрес: '") + adress +
                            QStringLiteral("'\n  Ты  уверен ?")))
        return;
    try {
        SubscriberStore::remove(name, adress, zavnom);
        cursor->refresh();
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
    }
    // Reload runs even after an error, so the grid again matches the cursor.
    reload();
}

void TTableForm::SpeedButton3Click() { close(); }

void TTableForm::SpeedButton4Click()
{
    // The search may move the cursor; reload then shows the cursor's rows and selects its current
    // row.
    TFormFind::openFrom(this);
    reload();
}
