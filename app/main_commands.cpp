// Main window: subscriber commands and windows.

#include "views/archiveopening.h"
#include "app/formfind.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "app/newestinstance.h"
#include "app/optionform.h"
#include "app/tableform.h"
#include "app/tempform.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "ui_mainform.h"
#include "views/directoryform.h"

#include <QAction>

// Wires three menu actions and three buttons to their handlers; Button3, Button4 and Button5 must
// already exist when this runs.
void TMainForm::connectCommands()
{
    connect(m_ui->RS2321, &QAction::triggered, this, &TMainForm::RS2321Click);
    connect(m_ui->N2, &QAction::triggered, this, &TMainForm::N2Click);
    connect(m_ui->N10, &QAction::triggered, this, &TMainForm::N10Click);
    connect(Button3, &QPushButton::clicked, this, &TMainForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TMainForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TMainForm::Button5Click);
}

void TMainForm::RS2321Click()
{
    SubscriberCursor *cursor = DataModule1->QueryTable1;
    // While a line is held, settings can't be changed; the message names the port of the row the
    // navigator shows.
    if (async) {
        Messages::inform(QLatin1Char(' ') + cursor->asText(QStringLiteral("port")) + QStringLiteral(" открыт"));
        return;
    }
    try {
        // A DbError from creating the subscriber table, or a failed reload, stops here before any
        // window opens.
        DataModule1->ensureAbonent();
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Настройка абонента"));
        return;
    }
    if (!reloadSubscribers())
        return;
    // The option window hides the main window while it is open. On stored, the subscriber panel
    // comes back and the caption is cleared.
    openModal(
        OptionForm, this,
        [this, cursor](TOptionForm &window) {
            connect(&window, &TOptionForm::stored, this, [this] {
                showSubscriberPanel();
                m_ui->Panel1Caption->clear();
            });
            // An empty table starts the form as a new subscriber; otherwise it is filled from the
            // current row and saves update that row.
            if (cursor->recordCount() <= 0)
                window.startWithoutSubscribers();
            else
                window.fillFrom(*cursor);
        },
        true);
}

void TMainForm::N2Click()
{
    try {
        // The temperature table must exist before the form's reload reads from it.
        DataModule1->ensureTemp();
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Температура воздуха"));
        return;
    }
    openModal(
        TempForm, this, [](TTempForm &window) { window.reload(); }, true);
}

void TMainForm::N10Click()
{
    // Unlike the other windows here, the directory window leaves the main window visible.
    openModal(DirectoryForm, this, [](TDirectoryForm &window) { window.setWindowTitle(QString()); });
}

void TMainForm::Button3Click()
{
    // The formats are reset first, so they are reset even when a check below stops the click.
    Formats::resetToProgramDefaults();
    if (!subscriberTableReady(QStringLiteral("Не создана база потребителей")))
        return;
    std::optional<QVariant> count;
    try {
        count = db::Database::scalar(QStringLiteral("select count(*) from abonent"));
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Архивы"));
        return;
    }
    // An empty result and a count of zero both stop with the same message.
    if (!count || count->toInt() == 0) {
        Messages::inform(QStringLiteral("Нет записей в базе потребителей"));
        return;
    }
    if (!reloadSubscribers())
        return;
    openModal(
        TableForm, this,
        [this](TTableForm &window) {
            // A reports request from the table window clears the main caption.
            connect(&window, &TTableForm::reportsRequested, this, [this] { m_ui->Panel1Caption->clear(); });
        },
        true);
}

void TMainForm::Button4Click() { TFormFind::openFrom(this); }

void TMainForm::Button5Click()
{
    QString message;
    // The serial number of the current row is used; on failure the message is filled and the date
    // picker is left unchanged.
    const auto last =
        ArchiveOpening::lastDailyDate(DataModule1->QueryTable1->asText(QStringLiteral("zavnom")), &message);
    if (!last) {
        Messages::inform(message);
        return;
    }
    DateTimePicker1->setDate(*last);
}
