/*
 * Lists subscribers from SubscriberStore in a RowsModel over DBGrid1, either all of them or those
 * matching a text. Each search button opens a modal TFormRecord whose edits call back into
 * search() on this window. "Перейти" finds the chosen name and address on DataModule1's
 * QueryTable1 cursor, the current-subscriber cursor, and then closes the list with accept. Both
 * windows live on the stack for the length of their exec, and the global pointers FormFind and
 * FormRecord are handed to NewestInstance together with each window.
 */
#include "formfind.h"

#include "data/datamodule.h"
#include "app/newestinstance.h"
#include "app/rowsmodel.h"
#include "data/subscriberstore.h"
#include "platform/messages.h"
#include "ui_formfind.h"
#include "ui_formrecord.h"

TFormFind *FormFind = nullptr;
TFormRecord *FormRecord = nullptr;

TFormFind::TFormFind(QWidget *owner)
    : QDialog(owner), m_ui(new Ui::FormFind),
      m_model(new RowsModel({{QStringLiteral("adress"), QStringLiteral("Адрес абонента"), 147, false},
                             {QStringLiteral("name"), QStringLiteral("Абонент"), 279, false},
                             {QStringLiteral("zavnom"), QStringLiteral("Заводской номер"), 133, false}},
                            this))
{
    m_ui->setupUi(this);
    m_model->attach(m_ui->DBGrid1);
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, &TFormFind::ToolButton1Click);
    connect(m_ui->ToolButton8, &QToolButton::clicked, this, &TFormFind::ToolButton8Click);
    connect(m_ui->ToolButton6, &QToolButton::clicked, this, &TFormFind::ToolButton6Click);
    connect(m_ui->ToolButton3, &QToolButton::clicked, this, &TFormFind::ToolButton3Click);
    connect(m_ui->ToolButton4, &QToolButton::clicked, this, &TFormFind::ToolButton4Click);
}

TFormFind::~TFormFind() { delete m_ui; }

void TFormFind::openFrom(QWidget *owner)
{
    // The window is local, and exec blocks until it closes, so the window outlives its whole use.
    TFormFind window(owner);
    NewestInstance<TFormFind> newest(FormFind, &window);
    // A list that cannot be read opens no window.
    if (!window.showFullList())
        return;
    window.exec();
}

bool TFormFind::showFullList()
{
    try {
        m_model->setRows(SubscriberStore::fullList());
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Поиск абонента"));
        return false;
    }
    // On an empty model index(0, 0) is invalid, so no row is selected.
    m_ui->DBGrid1->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void TFormFind::search(const QString &column, const QString &text)
{
    try {
        m_model->setRows(SubscriberStore::search(column, text));
    } catch (const db::DbError &e) {
        // Because search runs on every edit of the text, only an unreadable database is reported.
        // Any other failure just empties the list, so no message pops up at each key.
        if (e.unavailable())
            Messages::informCaught(e, QStringLiteral("Поиск абонента"));
        m_model->setRows({});
    }
    m_ui->DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

void TFormFind::openSearch(const QString &prompt)
{
    // The dialog's owner and its list are both this window, so its edits refill this list.
    TFormRecord dialog(this, this);
    NewestInstance<TFormRecord> newest(FormRecord, &dialog);
    // This prompt also selects the column that Edit1Changed searches.
    dialog.ui()->Label1->setText(prompt);
    dialog.ui()->Edit1->setAccessibleName(prompt);
    dialog.exec();
}

void TFormFind::ToolButton1Click() { openSearch(QStringLiteral("Введите имя абонента")); }
void TFormFind::ToolButton8Click() { openSearch(QStringLiteral("Введите адрес абонента")); }
void TFormFind::ToolButton6Click() { showFullList(); }
void TFormFind::ToolButton4Click() { close(); }

void TFormFind::ToolButton3Click()
{
    if (m_model->rowCount() == 0)
        return;
    // currentIndex().row() is -1 when nothing is selected, and qMax then falls back to row 0. That
    // row exists because the empty case returned above.
    const int row = qMax(0, m_ui->DBGrid1->currentIndex().row());
    const QString name = db::asText(m_model->rows().at(row).value(QStringLiteral("name")));
    const QString adress = db::asText(m_model->rows().at(row).value(QStringLiteral("adress")));
    if (!Messages::confirm(QStringLiteral("Перейти к абоненту: '") + name +
                           QStringLiteral("', расположенного по адресу: '") + adress + QLatin1Char('\'')))
        return;
    SubscriberCursor *cursor = DataModule1->QueryTable1;
    // An open cursor is refreshed before the locate; a refresh that throws is treated like a
    // closed cursor.
    bool ready = cursor->isOpen();
    try {
        if (ready)
            cursor->refresh();
    } catch (const db::DbError &) {
        ready = false;
    }
    if (!ready) {
        Messages::inform(QStringLiteral("Невозможно перейти к выбранномму абоненту"));
        return;
    }
    // Not found leaves the current subscriber where it was.
    if (!cursor->locate(name, adress)) {
        Messages::inform(QStringLiteral("Абонент не найден!!!"));
        return;
    }
    Messages::inform(QStringLiteral("Абонент найден"));
    // accept ends the list's exec, which returns control to openFrom.
    accept();
}

TFormRecord::TFormRecord(QWidget *owner, TFormFind *list) : QDialog(owner), m_ui(new Ui::FormRecord), m_list(list)
{
    m_ui->setupUi(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormRecord::Button1Click);
    // The list follows every change of the text, typed, deleted or pasted;
    // Enter runs the search once more.
    connect(m_ui->Edit1, &QLineEdit::textEdited, this, &TFormRecord::Edit1Changed);
    connect(m_ui->Edit1, &QLineEdit::returnPressed, this, &TFormRecord::Edit1Changed);
}

TFormRecord::~TFormRecord() { delete m_ui; }

void TFormRecord::Button1Click() { close(); }

void TFormRecord::Edit1Changed()
{
    // A dialog built with the default arguments has no list to search.
    if (!m_list)
        return;
    // The prompts set in openSearch decide the column: "Введите имя абонента" contains "имя" and
    // searches name, while "Введите адрес абонента" does not and searches adress.
    const bool byName = m_ui->Label1->text().contains(QStringLiteral("имя"));
    m_list->search(byName ? QStringLiteral("name") : QStringLiteral("adress"), m_ui->Edit1->text());
}
