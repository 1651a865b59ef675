// Main window: data-file import.

#include "app/main.h"
#include "data/datamodule.h"
#include "app/newestinstance.h"
#include "app/readfile.h"
#include "data/subscribercursor.h"
#include "platform/messages.h"
#include "ui_mainform.h"

void TMainForm::connectImport() { connect(m_ui->N8, &QAction::triggered, this, &TMainForm::N8Click); }

void TMainForm::N8Click()
{
    // The import writes into both tables.
    try {
        DataModule1->ensureShetchik();
        DataModule1->ensureAbonent();
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Прочитать файл с данными"));
        return;
    }
    openModal(
        ReadForm, this, [](TReadForm &window) { window.setWindowTitle(QStringLiteral("Чтение текстовых файлов")); },
        true);
    // The import may have added subscribers: let the navigator see them.
    if (reloadSubscribers())
        showSubscriberPanel();
}
