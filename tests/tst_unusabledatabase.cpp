// A database file that cannot be used (damaged, held by another program,
// read-only) or a data folder that cannot be made: start-up says so naming
// the file or folder, every command of the main window answers with a
// message instead of ending the program, and the file stays as it was.

#include "app/main.h"
#include "app/startup.h"
#include "data/datamodule.h"
#include "modalsupport.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "testsupport.h"
#include "ui_mainform.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// Connection name of the second SQLite connection that plays the other program; both tests remove
// it once the connection is closed, so the name is free for the next addDatabase.
const QString kLocker = QStringLiteral("another program");

// A database as the program leaves it: subscribers, a meter and a few
// pages of archive.
void fillDatabase()
{
    // All rows go in under one transaction that is committed at the end; the archive table carries
    // the same number as the subscribers' zavnom.
    db::Transaction tx;
    db::Database::createIfMissing("abonent", TDataModule1::abonentDef());
    db::Database::createIfMissing("shetchik", TDataModule1::shetchikDef());
    // 40 subscribers, the count lockReleasedWithinTheWait expects to read back.
    for (int i = 0; i < 40; ++i)
        addSubscriber(QStringLiteral("Абонент %1").arg(i), QStringLiteral("ул. Мира, %1").arg(i),
                      {{"zavnom", "12345678"}, {"port", "COM1"}, {"kc", false}, {"modem", false}});
    db::Database::createTable("rk12345678", TDataModule1::archiveNewDef());
    // One daily row per day from 2020-01-01, Q1 growing by 1.5: day 10 is 2020-01-11 with Q1 15.0.
    for (int d = 0; d < 300; ++d)
        db::Database::exec("insert into rk12345678 (tdate, thour, type, Q1) values (?, 0, 'D', ?)",
                           {QDate(2020, 1, 1).addDays(d), d * 1.5});
    tx.commit();
}

// SQLite's root page of the table, counted from 1; the garbled case turns it into a byte offset as
// (page - 1) * page_size, so root page 3 with pages of 4096 bytes starts at byte 8192.
int pageOf(const QString &table)
{
    return db::Database::scalar("select rootpage from sqlite_master where name = ?", {table})->toInt();
}

void overwrite(const QString &file, qint64 at, const QByteArray &bytes)
{
    // ReadWrite keeps the file's length and the bytes around the write, so only the bytes from
    // `at` change.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray randomBytes(int count)
{
    // A fixed seed gives the same damage on every run, so a failing row can be reproduced.
    QRandomGenerator random(52);
    QByteArray out(count, '\0');
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

// A main-window command, as the operator starts it.
struct Command {
    // Shown in every failure message of the command.
    const char *name;
    std::function<void()> run;
    // When the file cannot be read, only commands marked here must show the file's message.
    bool readsSubscribers; // answers from the subscriber table itself
};

QList<Command> commands()
{
    // Menu commands go through the form's ui actions; button commands reach MainForm's widgets
    // directly.
    Ui::MainForm *ui = MainForm->ui();
    return {
        {"Архивы", [] { MainForm->Button3->click(); }, true},
        {". . .", [] { MainForm->Button4->click(); }, true},
        {"Опросить", [] { MainForm->Button1->click(); }, false},
        {"Дозвониться", [] { MainForm->SpeedButton1->click(); }, false},
        {"Настройка абонента", [ui] { ui->RS2321->trigger(); }, false},
        {"Температура воздуха", [ui] { ui->N2->trigger(); }, false},
        {"Прочитать файл с данными", [ui] { ui->N8->trigger(); }, false},
    };
}

} // namespace

class tst_UnusableDatabase : public QObject {
    Q_OBJECT
private slots:
    // Keeps waits on the locked file short; lockReleasedWithinTheWait raises the timeout to 5000
    // and sets it back to 100.
    void initTestCase() { db::Database::setBusyTimeout(100); }

    void startUpAndCommands_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("unreadable"); // reading fails too, not only writing
        QTest::newRow("truncated") << "truncated" << true;
        QTest::newRow("random bytes") << "random" << true;
        QTest::newRow("garbled page") << "garbled" << true;
        QTest::newRow("locked by another program") << "locked" << true;
        // Reading still works here, so no command is required to show the message.
        QTest::newRow("read-only") << "readonly" << false;
        QTest::newRow("data folder cannot be made") << "nofolder" << true;
    }

    void startUpAndCommands()
    {
        QFETCH(QString, damage);
        QFETCH(bool, unreadable);
        TempDataFolder folder;
        fillDatabase();
        QString file = DataFolder::databaseFile();
        // Root page and page size are read while the database is still open; the damage below
        // needs them after it is closed.
        const int subscriberPage = pageOf("abonent");
        const int pageSize = db::Database::scalar("pragma page_size")->toInt();
        // The file is released before it is damaged and before start-up opens it again.
        db::Database::close();

        // The message most rows expect; read-only and missing-folder rows replace it.
        QString expected = db::unavailableText(file);
        if (damage == "truncated") {
            // Keeps the first third: a 300 KB file is cut to 100 KB.
            QVERIFY(QFile::resize(file, QFileInfo(file).size() / 3));
        } else if (damage == "random") {
            // The whole file, header included, is replaced by random bytes of the same length.
            overwrite(file, 0, randomBytes(int(QFileInfo(file).size())));
        } else if (damage == "garbled") {
            // Only 64 bytes at the start of the subscriber table's root page change; the rest of
            // the file stays readable.
            overwrite(file, qint64(subscriberPage - 1) * pageSize, randomBytes(64));
        } else if (damage == "readonly") {
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // A user who can still write despite these permissions cannot run the row; the folder
            // gets its write permission back first, as at the end of the test.
            if (QFileInfo(file).isWritable() || QFileInfo(folder.path()).isWritable()) {
                QFile::setPermissions(folder.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QSKIP("this user writes into read-only files");
            }
            expected = db::readOnlyText(file);
        } else if (damage == "nofolder") {
            // A file stands where the folder should be made.
            QFile blocker(folder.path() + "/blocker");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            // The data folder would have to be made under a plain file, which cannot succeed; the
            // database path is read again because it follows this variable.
            qputenv(DataFolder::kEnvVar, (folder.path() + "/blocker/data").toLocal8Bit());
            file = DataFolder::databaseFile();
            expected = db::unavailableText(file);
        }
        std::optional<QSqlDatabase> locker;
        if (damage == "locked") {
            locker = QSqlDatabase::addDatabase("QSQLITE", kLocker);
            locker->setDatabaseName(file);
            QVERIFY(locker->open());
            // The exclusive transaction stays open through start-up and every command, until the
            // rollback below.
            QVERIFY(QSqlQuery(*locker).exec("begin exclusive"));
        }
        // Taken before start-up and compared at the end, so any write by the program shows up as a
        // difference.
        const QByteArray before = fileBytes(file);

        {
            // Made first, so the start-up message that FormsFixture brings about is already
            // recorded when it is checked.
            RecordingMessages messages;
            FormsFixture forms;
            // With no folder the message names the folder, not the database file.
            if (damage == "nofolder")
                QCOMPARE(messages.texts.value(0),
                         QStringLiteral("Не удалось создать папку данных: ") + folder.path() + "/blocker/data");
            else
                QCOMPARE(messages.texts.value(0), expected);
            MainForm->show();
            // FormActivate reads the subscribers again; the count of one proves it does not repeat
            // the message.
            MainForm->FormActivate();
            // Said once, not again when the subscribers are first read.
            QCOMPARE(messages.texts.size(), 1);
            MainForm->CheckBox1->setChecked(true);

            for (const Command &command : commands()) {
                // Each command starts with an empty record and no modal window left over from the
                // one before.
                messages.texts.clear();
                closeAnyModal();
                command.run();
                // A visible main window shows the program is still running; no modal window may
                // stay open waiting for the operator.
                QVERIFY2(MainForm->isVisible(), command.name);
                QVERIFY2(!QApplication::activeModalWidget(), command.name);
                // Said in the operator's words, never the driver's.
                for (QString text : std::as_const(messages.texts)) {
                    // The path is cut out first, since a file name holding "database" or "sqlite"
                    // would otherwise fail the check.
                    text.remove(file);
                    QVERIFY2(!text.contains("Поймано исключение") && !text.contains("старая версия") &&
                                 !text.contains("database", Qt::CaseInsensitive) && !text.contains("sqlite"),
                             qPrintable(QStringLiteral("%1: %2").arg(command.name, text)));
                }
                // Only a failed read of the subscriber table has to name the file; writes may
                // answer in other words.
                if (unreadable && command.readsSubscribers)
                    QVERIFY2(messages.texts.contains(expected), command.name);
            }
        }
        // The lock is let go only after the forms are gone, and the rollback leaves the file as it
        // was, so the byte comparison holds.
        if (locker) {
            QSqlQuery(*locker).exec("rollback");
            locker->close();
            locker.reset();
            QSqlDatabase::removeDatabase(kLocker);
        }
        QCOMPARE(fileBytes(file), before);
        // Gives the folder its write permission back after the read-only row; for the other rows
        // it changes nothing.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A lock that another program lets go of in time: the statement waits
    // for it and goes through.
    void lockReleasedWithinTheWait()
    {
        TempDataFolder folder;
        fillDatabase();
        // The long timeout lets the statement outwait the 300 ms lock; it is set back to 100 after
        // the join.
        db::Database::setBusyTimeout(5000);
        folder.reopen();
        std::atomic<bool> locked = false;
        // The other program: takes the lock, holds it a while, lets go.
        std::thread other([file = DataFolder::databaseFile(), &locked] {
            {
                QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", kLocker);
                locker.setDatabaseName(file);
                locker.open();
                QSqlQuery(locker).exec("begin exclusive");
                locked = true;
                QThread::msleep(300);
                QSqlQuery(locker).exec("rollback");
                locker.close();
            }
            QSqlDatabase::removeDatabase(kLocker);
        });
        // The main thread starts the statement only once the lock is held, so the statement is
        // sure to meet it.
        while (!locked)
            QThread::msleep(5);
        QElapsedTimer waited;
        waited.start();
        const auto count = db::Database::scalar("select count(*) from abonent");
        const qint64 elapsed = waited.elapsed();
        other.join();
        db::Database::setBusyTimeout(100);
        QCOMPARE(count->toInt(), 40);
        // The lock is held for 300 ms after `locked` is set; 200 leaves room for the 5 ms polling
        // and for timer inaccuracy while still proving that the statement waited.
        QVERIFY(elapsed >= 200);
    }
};

QTEST_MAIN(tst_UnusableDatabase)
#include "tst_unusabledatabase.moc"
