// The office this program starts never outlives it: a real child program
// (this test executable run as "child") starts as the program does, starts
// its office, and is ended by a signal. SIGTERM, SIGINT and SIGHUP take the
// program's own way out, which stops the office; after SIGKILL the next
// start of the program finds the office left behind and stops it, but never
// a process that does not run on the program's office profile. Skipped when
// the office program is not installed.

#include "app/startup.h"
#include "office/exceles.h"
#include "office/officesettings.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The child: starts as the program starts, with its office when asked,
// says "ready" and waits for a signal; then the program's way out.
int childMain(int argc, char *argv[])
{
    QApplication app(argc, argv);
    StartUp::endOnSignals();
    StartUp::createForms();
    std::unique_ptr<exceles> office;
    if (argc > 2 && qstrcmp(argv[2], "office") == 0) {
        office = std::make_unique<exceles>();
        if (!office->ready)
            return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    app.exec();
    office.reset();
    StartUp::shutDown();
    return 0;
}

QString profileArgument()
{
    return QStringLiteral("-env:UserInstallation=") +
           QUrl::fromLocalFile(OfficeSettings::profileFolder()).toString(QUrl::FullyEncoded);
}

bool hasArgument(const QString &pid, const QString &argument)
{
    QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    return cmdline.readAll().split('\0').contains(argument.toUtf8());
}

// Processes that run on the program's office profile.
QStringList officeProcesses()
{
    QStringList found;
    const QString argument = profileArgument();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        pid.toInt(&number);
        if (number && hasArgument(pid, argument))
            found << pid;
    }
    return found;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class tst_OfficeLife : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempDataFolder>();
        if (!QFileInfo(OfficeSettings::program()).isExecutable())
            QSKIP("no spreadsheet office installed");
    }
    void cleanupTestCase() { m_folder.reset(); }

    void endedBySignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGKILL") << SIGKILL;
    }
    void endedBySignal()
    {
        QFETCH(int, signal);
        QProcess child;
        QVERIFY(startChild(child, QStringLiteral("office")));
        QVERIFY(!officeProcesses().isEmpty());
        QVERIFY(QFile::exists(OfficeSettings::markerFile()));

        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(30000));
        if (signal != SIGKILL) {
            // The program's own way out: exit code 0, the office gone with it.
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QVERIFY2(waitFor([] { return officeProcesses().isEmpty(); }, 2000),
                     qPrintable(officeProcesses().join(' ')));
            QVERIFY(!QFile::exists(OfficeSettings::markerFile()));
            QVERIFY(QDir(OfficeSettings::profileFolder()).exists()); // kept for the next start
            return;
        }
        // Killed outright: the next start stops what it left behind.
        QProcess next;
        QVERIFY(startChild(next, QString()));
        QVERIFY2(officeProcesses().isEmpty(), qPrintable(officeProcesses().join(' ')));
        QVERIFY(!QFile::exists(OfficeSettings::markerFile()));
        endChild(next);
    }

    // A marker whose program is gone but whose group now holds a process
    // that does not run on the office profile (say, the operator's own
    // office): that process is left alone, the marker goes.
    void othersNeverStopped()
    {
        QProcess other;
        other.setProgram(QStringLiteral("/bin/sleep"));
        other.setArguments({QStringLiteral("300")});
        other.setChildProcessModifier([] { setsid(); });
        other.start();
        QVERIFY(other.waitForStarted());
        QFile marker(OfficeSettings::markerFile());
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write(QStringLiteral("owner 1 0\ngroup %1\nprofile %2\n")
                         .arg(other.processId())
                         .arg(QUrl::fromLocalFile(OfficeSettings::profileFolder()).toString(QUrl::FullyEncoded))
                         .toUtf8());
        marker.close();

        QProcess next;
        QVERIFY(startChild(next, QString()));
        QCOMPARE(other.state(), QProcess::Running);
        QVERIFY(!QFile::exists(OfficeSettings::markerFile()));
        endChild(next);
        other.kill();
        other.waitForFinished();
    }

private:
    bool startChild(QProcess &child, const QString &mode)
    {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("child"), mode});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        if (!child.waitForStarted())
            return false;
        QDeadlineTimer deadline(90000);
        while (!child.canReadLine() && child.state() == QProcess::Running && !deadline.hasExpired())
            child.waitForReadyRead(500);
        return child.readLine().trimmed() == "ready";
    }
    void endChild(QProcess &child)
    {
        ::kill(pid_t(child.processId()), SIGTERM);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
    }

    std::unique_ptr<TempDataFolder> m_folder;
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "child") == 0)
        return childMain(argc, argv);
    QApplication app(argc, argv);
    tst_OfficeLife test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_officelife.moc"
