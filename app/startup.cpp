#include "startup.h"

#include "app/gsmspeedform.h"
#include "app/balanceform.h"
#include "app/formfind.h"
#include "app/formgsm.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "office/excelstatements.h"
#include "app/paramform.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "views/archivecomputations.h"
#include "views/archivereports.h"
#include "platform/messages.h"

#include <QApplication>
#include <QDir>

namespace {
bool g_refused = false;
} // namespace

bool StartUp::refused() { return g_refused; }

bool StartUp::openDatabase()
{
    g_refused = true;
    const QString folder = DataFolder::path();
    if (!QDir(folder).exists()) {
        Messages::inform(QStringLiteral("Не удалось создать папку данных: ") + folder);
        // Statements then fail with the message that names the file.
        try {
            db::Database::open(DataFolder::databaseFile());
        } catch (const db::DbError &) {
        }
        return false;
    }
    try {
        db::Database::open(DataFolder::databaseFile());
        db::Database::check();
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Открытие базы данных"));
        return false;
    }
    g_refused = false;
    return true;
}
#include "views/archivewindow.h"
#include "views/formaarch.h"
#include "views/formaint.h"

void StartUp::createForms()
{
    // The main window hides while the import window and the subscriber
    // settings are open; a message box closed then must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    registerExcelStatements();
    g_refused = false;
    if (!db::Database::isOpen())
        openDatabase();
    MainForm = new TMainForm;
    DataModule1 = new TDataModule1;
    registerArchiveComputations();
    TDataModule1::indexArchives();
    // SummReport1, SummForm
    ParamForm = new TParamForm;
    FormGSM = new TFormGSM;
    Form1 = new TForm1;
    Form5 = new TForm5;
    FormaInt = new TFormaInt;
    FormaArch = new TFormaArch;
    FormFind = new TFormFind;
    FormRecord = new TFormRecord;
    registerArchiveReports();
    registerArchiveWindows();
}

void StartUp::destroyForms()
{
    delete FormRecord;
    FormRecord = nullptr;
    delete FormFind;
    FormFind = nullptr;
    delete FormaArch;
    FormaArch = nullptr;
    delete FormaInt;
    FormaInt = nullptr;
    delete Form5;
    Form5 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete FormGSM;
    FormGSM = nullptr;
    delete ParamForm;
    ParamForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}
