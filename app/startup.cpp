/*
 * Runs the start and the end of the program. createForms opens the database when needed and builds
 * the run-long windows in a fixed order; destroyForms deletes them and nulls each global pointer.
 * g_refused keeps the result of the start-up database check for refused(). endOnSignals turns
 * SIGTERM, SIGINT and SIGHUP into an event-loop exit through a self-pipe. g_endedBySignal records
 * that exit so keepWork saves office work without asking.
 */
#include "startup.h"

#include "app/balanceform.h"
#include "app/formfind.h"
#include "app/formgsm.h"
#include "app/gsmspeedform.h"
#include "app/main.h"
#include "app/paramform.h"
#include "data/datamodule.h"
#include "office/excelstatements.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/messages.h"
#include "views/archivecommands.h"
#include "views/archivewindow.h"
#include "views/formaarch.h"
#include "views/formaint.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// openDatabase sets this first and clears it only after both open and check succeed, so every
// early return leaves it true.
bool g_refused = false;
bool g_endedBySignal = false;

// A signal handler may do next to nothing: it writes a byte that the event
// loop reads.
int g_signalPipe[2] = {-1, -1};
// write is async-signal-safe. Because the pipe is non-blocking, a full pipe drops the byte instead
// of stalling the handler, and the result is ignored because the handler has no way to act on it.
void onEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

void StartUp::endOnSignals()
{
    // A second call does nothing once the pipe exists; if the pipe cannot be made, the signals
    // keep their default action.
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte;
        // Draining every byte means several signals that arrive together are handled in one pass.
        while (::read(g_signalPipe[0], &byte, 1) > 0) {
        }
        g_endedBySignal = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = &onEndSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void StartUp::keepWork() { keepOfficeWork(!g_endedBySignal); }

void StartUp::shutDown()
{
    destroyForms();
    stopStartedOffice();
}

bool StartUp::refused() { return g_refused; }

bool StartUp::openDatabase()
{
    g_refused = true;
    const QString folder = DataFolder::path();
    // This path also returns false, so refused() reports the failure.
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
        // An error from either the open or the check gives one message and leaves g_refused true.
        db::Database::check();
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Открытие базы данных"));
        return false;
    }
    g_refused = false;
    return true;
}

void StartUp::createForms()
{
    // The main window hides while the import window and the subscriber
    // settings are open; a message box closed then must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    stopLeftOverOffice();
    // The flag is reset before the open; when the database is already open it stays false, so
    // refused() only reports a check made here.
    g_refused = false;
    if (!db::Database::isOpen())
        openDatabase();
    MainForm = new TMainForm;
    DataModule1 = new TDataModule1;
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
    registerArchiveCommands(runOfficeExcelStatement, prepareOfficeExcel);
    registerArchiveWindows();
}

void StartUp::destroyForms()
{
    // The forms go roughly in reverse order of creation, with DataModule1 after MainForm; each
    // pointer is nulled so later code can see that its window is gone.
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
