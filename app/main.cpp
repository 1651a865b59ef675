/*
 * Builds the main window and copies the ui's controls into public members that other parts use as
 * shared state. It then wires the menus, the navigator and each area's handlers through the
 * per-area connect functions. FormActivate runs on every activation and resets the date range;
 * only the first activation opens the abonent cursor and binds the subscriber labels to it.
 * showGridRows rebuilds the grid from scratch each time it is called. Closing asks FormClose, and
 * the window emits closed only when that allows it.
 */
#include "main.h"

#include "app/startup.h"
#include "data/datamodule.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "poll/poll.h"
#include "ui_mainform.h"

#include <QCloseEvent>
#include <QStandardItemModel>

TMainForm *MainForm = nullptr;

TMainForm::TMainForm(QWidget *owner)
    : QMainWindow(owner), m_ui(new Ui::MainForm), m_gridModel(new QStandardItemModel(this))
{
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    CGauge1 = m_ui->CGauge1;
    CheckBox1 = m_ui->CheckBox1;
    CheckBox2 = m_ui->CheckBox2;
    CheckBox3 = m_ui->CheckBox3;
    CheckBox4 = m_ui->CheckBox4;
    DateTimePicker1 = m_ui->DateTimePicker1;
    DateTimePicker2 = m_ui->DateTimePicker2;
    CSpinEdit1 = m_ui->CSpinEdit1;
    CSpinEdit2 = m_ui->CSpinEdit2;
    DBGrid4 = m_ui->DBGrid4;
    Button1 = m_ui->Button1;
    Button2 = m_ui->Button2;
    Button3 = m_ui->Button3;
    Button4 = m_ui->Button4;
    Button5 = m_ui->Button5;
    SpeedButton1 = m_ui->SpeedButton1;
    SpeedButton2 = m_ui->SpeedButton2;

    // The grid shows its design columns until the first poll fills it.
    DBGrid4->setModel(m_gridModel);
    // No rows yet, so the grid shows only the design headers.
    showGridRows(designColumns(), {});
    // The two reading modes exclude each other, but each handler sets both
    // marks itself, so no action group here.
    initActionsConnections();
}

TMainForm::~TMainForm() { delete m_ui; }

void TMainForm::initActionsConnections()
{
    connect(m_ui->N4, &QAction::triggered, this, &TMainForm::N4Click);
    connect(m_ui->N11, &QAction::triggered, this, &TMainForm::N11Click);
    connect(m_ui->N15, &QAction::triggered, this, &TMainForm::N15Click);
    connect(m_ui->NavFirst, &QToolButton::clicked, this, [] { DataModule1->QueryTable1->first(); });
    connect(m_ui->NavPrior, &QToolButton::clicked, this, [] { DataModule1->QueryTable1->prior(); });
    connect(m_ui->NavNext, &QToolButton::clicked, this, [] { DataModule1->QueryTable1->next(); });
    connect(m_ui->NavLast, &QToolButton::clicked, this, [] { DataModule1->QueryTable1->last(); });
    connectLink();
    connectPoll();
    connectCommands();
    connectModem();
    connectImport();
    connectStats();
}

QList<GridColumn> TMainForm::designColumns()
{
    return {
        {"tdate", QStringLiteral("Дата"), 58},   {"thour", QStringLiteral("Часы"), 32},
        {"Q1", QStringLiteral("Q1 (гДж)"), 58},  {"M1", QStringLiteral("M1(тонн)"), 49},
        {"T1", QStringLiteral("T1(град)"), 48},  {"P1", QStringLiteral("P1 (мПа)"), 51},
        {"Q2", QStringLiteral("Q2 (гДж)"), 51},  {"M2", QStringLiteral("M2 (тонн)"), 53},
        {"T2", QStringLiteral("T2 (град)"), 62}, {"P2", QStringLiteral("P2 (мПа)"), 67},
        {"Qk", QStringLiteral("Qk"), 64},        {"V", QStringLiteral("V"), 64},
        {"err", QStringLiteral("Ошибки"), 59},   {"type", QStringLiteral("День(D)/Час(H)"), 106},
    };
}

void TMainForm::showGridRows(const QList<GridColumn> &columns, const QList<QVariantMap> &rows)
{
    m_gridModel->clear();
    m_gridModel->setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        m_gridModel->setHeaderData(c, Qt::Horizontal, columns[c].title);
    for (const QVariantMap &row : rows) {
        QList<QStandardItem *> items;
        for (const GridColumn &col : columns) {
            QVariant v;
            // Keys are matched case-insensitively; when a row holds two keys that differ only in
            // case, the later one wins. A field the row lacks stays an empty QVariant and shows as
            // empty text.
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (it.key().compare(col.field, Qt::CaseInsensitive) == 0)
                    v = it.value();
            auto *item =
                new QStandardItem(v.typeId() == QMetaType::QDate ? Formats::dateToText(v.toDate()) : v.toString());
            item->setEditable(false);
            items << item;
        }
        m_gridModel->appendRow(items);
    }
    // The design widths were made for a narrower font: a column is widened
    // to its contents so no value is cut off, never narrowed.
    for (int c = 0; c < columns.size(); ++c) {
        DBGrid4->resizeColumnToContents(c);
        // A column designed at 58 whose contents need 70 becomes 70; if the contents need only 40,
        // it stays at 58.
        DBGrid4->setColumnWidth(c, qMax(columns[c].width, DBGrid4->columnWidth(c)));
        DBGrid4->setColumnHidden(c, !columns[c].visible);
    }
}

bool TMainForm::collectorMode() const { return m_ui->N11->isChecked(); }

bool TMainForm::subscriberTableReady(const QString &missing)
{
    bool exists = false;
    try {
        // An unreadable database reports its own error and returns false. Any other error leaves
        // exists false, so the `missing` text is shown.
        exists = db::Database::tableExists(QString::fromLatin1(TDataModule1::kAbonent));
    } catch (const db::DbError &e) {
        // A database that cannot be read is no missing table.
        if (e.unavailable()) {
            Messages::informCaught(e, QStringLiteral("Таблица абонентов"));
            return false;
        }
    }
    if (!exists)
        Messages::inform(missing);
    return exists;
}

void TMainForm::FormActivate()
{
    Formats::resetToProgramDefaults();
    const QDate today = QDate::currentDate();
    // Every activation resets the range to yesterday through today.
    DateTimePicker1->setDate(today.addDays(-1));
    DateTimePicker2->setDate(today);
    if (firstActivation)
        return;
    // The flag is set before the open is tried, so a failed open is not retried on later
    // activations.
    firstActivation = true;
    try {
        DataModule1->ensureAbonent();
        DataModule1->QueryTable1->close();
        DataModule1->QueryTable1->open(QStringLiteral("abonent"));
    } catch (const db::DbError &e) {
        // Start-up has just said why the database cannot be used.
        if (!(e.unavailable() && StartUp::refused()))
            Messages::informCaught(e, QStringLiteral("Таблица абонентов"));
    }
    // Binding, first() and the panel update run even when the open above failed.
    bindSubscriberCursor();
    DataModule1->QueryTable1->first();
    showSubscriberPanel();
}

void TMainForm::bindSubscriberCursor()
{
    // UniqueConnection keeps repeated binding from connecting the slot twice.
    connect(DataModule1->QueryTable1, &SubscriberCursor::currentChanged, this, &TMainForm::updateSubscriberLabels,
            Qt::UniqueConnection);
    updateSubscriberLabels();
}

void TMainForm::updateSubscriberLabels()
{
    m_ui->DBText1->setText(DataModule1->QueryTable1->asText(QStringLiteral("name")));
    m_ui->DBText2->setText(DataModule1->QueryTable1->asText(QStringLiteral("adress")));
    // At the first row the back buttons are disabled, and at the last row the forward buttons are.
    const bool first = DataModule1->QueryTable1->bof(), last = DataModule1->QueryTable1->eof();
    m_ui->NavFirst->setEnabled(!first);
    m_ui->NavPrior->setEnabled(!first);
    m_ui->NavNext->setEnabled(!last);
    m_ui->NavLast->setEnabled(!last);
}

bool TMainForm::reloadSubscribers()
{
    SubscriberCursor *cursor = DataModule1->QueryTable1;
    try {
        if (cursor->isOpen())
            cursor->refresh();
        else
            cursor->open(QStringLiteral("abonent"));
        return true;
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Таблица абонентов"));
        return false;
    }
}

void TMainForm::showSubscriberPanel()
{
    const bool empty = DataModule1->QueryTable1->isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Label6), static_cast<QWidget *>(m_ui->Label7),
                       static_cast<QWidget *>(m_ui->DBText1), static_cast<QWidget *>(m_ui->DBText2),
                       static_cast<QWidget *>(m_ui->DBNavigator1)})
        w->setVisible(!empty);
    // When there are no subscribers, the subscriber labels and the navigator are hidden and this
    // caption explains why.
    m_ui->Panel1Caption->setText(empty ? QStringLiteral("Нет абонентов в базе данных") : QStringLiteral(" "));
}

void TMainForm::N4Click()
{
    // Statistics (Button2) is offered only in this reading mode; N11Click turns it off.
    m_ui->N4->setChecked(true);
    m_ui->N11->setChecked(false);
    Button2->setEnabled(true);
}

void TMainForm::N11Click()
{
    m_ui->N4->setChecked(false);
    m_ui->N11->setChecked(true);
    Button2->setEnabled(false);
}

bool TMainForm::FormClose()
{
    // Both buttons enabled means neither a poll nor a modem connection is holding the port,
    // because a modem connection leaves SpeedButton1 disabled.
    if (Button1->isEnabled() && SpeedButton1->isEnabled()) {
        DataModule1->QueryTable1->close();
        return true;
    }
    Messages::inform(QStringLiteral("COM-порт не закрыт!!!"));
    return false;
}

void TMainForm::N15Click() { close(); }

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Every time the window gains activation, FormActivate runs again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Without a window manager the window may never be activated; its first
    // showing counts as the first activation then.
    if (!firstActivation)
        FormActivate();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FormClose()) {
        event->accept();
        // main connects closed to QCoreApplication::exit, so this is where the program ends.
        emit closed();
    } else
        event->ignore();
}
