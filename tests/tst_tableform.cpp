// The subscriber table window: opening, deletion with its cascade, and the
// checks and periods with which it opens a meter's archive window.

#include "views/archiveopening.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "app/tableform.h"
#include "modalsupport.h"
#include "platform/database.h"
#include "testsupport.h"
#include "ui_mainform.h"
#include "ui_tableform.h"

#include <QTest>

namespace {
// Makes sure the meter table exists, then adds one meter with the given factory number and
// version. variant is always '1'.
void addMeter(const QString &zavnom, const QString &nvers)
{
    DataModule1->ensureShetchik();
    db::Database::exec("insert into shetchik(zavnom, nvers, variant) values(?, ?, '1')", {zavnom, nvers});
}

// Creates the meter's archive table if needed, then adds one row with date, hour and type. The
// table name goes into the SQL text, not a bound value, so it is quoted. deleteCascade expects
// this table to be named "rk" plus the factory number.
void addArchiveRow(const QString &zavnom, const QDate &date, const QString &type, int hour = 0)
{
    DataModule1->ensureArchive(zavnom, 39);
    db::Database::exec(QStringLiteral("insert into %1(tdate, thour, type) values(?, ?, ?)")
                           .arg(db::quoted(db::archiveTableName(zavnom))),
                       {date, hour, type});
}

// Same pattern for the integral table, which deleteCascade expects to be named "S" plus the
// factory number.
void addIntegralRow(const QString &zavnom, const QDate &date)
{
    DataModule1->ensureIntegral(zavnom);
    db::Database::exec(QStringLiteral("insert into %1(tdate) values(?)").arg(db::quoted(db::integralTableName(zavnom))),
                       {date});
}

// The table and condition are spliced into the SQL text and only the values are bound. Passing
// "1=1" counts every row.
int count(const QString &table, const QString &where, const QVariantList &values)
{
    return db::Database::scalar(QStringLiteral("select count(*) from %1 where ").arg(table) + where, values)->toInt();
}

// Makes the subscriber with this name current.
void select(const QString &name)
{
    // Refreshes first so that subscribers added after the bed started can be found. Every row with
    // a matching name moves the cursor, so with duplicate names the last one wins. If none
    // matches, the QCOMPARE records a failure but returns only from this helper.
    DataModule1->QueryTable1->refresh();
    for (const QVariantMap &row : DataModule1->QueryTable1->rows())
        if (row.value("name").toString() == name)
            DataModule1->QueryTable1->moveToRowId(row.value("_rowid").toLongLong());
    QCOMPARE(DataModule1->QueryTable1->asText("name"), name);
}

// A fixed "today" is passed to ArchiveOpening::prepare so the expected periods don't depend on the
// clock. An empty archive expects this date for all four bounds.
const QDate kToday(2026, 3, 31);
} // namespace

class tst_TableForm : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    void init() { startBed(); }
    void cleanup()
    {
        // Clears the opener so that a lambda holding references to a finished test's locals stays
        // registered no longer.
        setArchiveWindowOpener({});
        endBed();
    }

    // With the subscriber table dropped, Button3Click reports that the database was not created.
    // Once an empty table exists, it reports that there are no records instead.
    void openingRefusals()
    {
        db::Database::dropTable("abonent");
        closeAnyModal();
        MainForm->Button3Click();
        QCOMPARE(m_messages->texts, QStringList{QStringLiteral("Не создана база потребителей")});
        DataModule1->ensureAbonent();
        MainForm->Button3Click();
        QCOMPARE(m_messages->texts.last(), QStringLiteral("Нет записей в базе потребителей"));
        // Lets queued events run before cleanup tears the bed down.
        QCoreApplication::processEvents();
    }

    // The table window hides the main window while it is open. Column 2 shows the factory number
    // under the "Номер  RK-52" header. Choosing a grid row moves the data module's cursor. After
    // SpeedButton3 closes the window, the main window is shown again and the global TableForm is
    // cleared.
    void gridFollowsCursor()
    {
        addSubscriber("Первый", "Адрес 1", {{"zavnom", "11111111"}});
        addSubscriber("Второй", "Адрес 2", {{"zavnom", ""}});
        bool seen = false;
        onModal<TTableForm>(
            [](TTableForm *w) {
                QCOMPARE(TableForm, w);
                QVERIFY(MainForm->isHidden());
                auto *model = w->ui()->DBGrid1->model();
                QCOMPARE(model->rowCount(), 2);
                QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Номер  RK-52"));
                QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("11111111"));
                w->ui()->DBGrid1->setCurrentIndex(model->index(1, 0));
                QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Второй"));
                w->ui()->SpeedButton3->click();
            },
            &seen);
        MainForm->Button3Click();
        QVERIFY(seen);
        QVERIFY(!MainForm->isHidden());
        QCOMPARE(TableForm, nullptr);
    }

    // Two subscribers share meter 12345678. Both meters get an archive table, but only 87654321
    // gets an integral table. After all the deletions, the expected state is one subscriber
    // ("Второй") and one meter row (12345678).
    void deleteCascade()
    {
        addSubscriber("Первый", "Адрес", {{"zavnom", "12345678"}});
        addSubscriber("Второй", "Адрес", {{"zavnom", "12345678"}}); // the same meter
        addSubscriber("Третий", "Адрес", {{"zavnom", "87654321"}});
        addSubscriber("Без счётчика", "Адрес", {{"zavnom", ""}});
        addMeter("12345678", "3.9");
        addMeter("87654321", "3.9");
        addArchiveRow("12345678", QDate(2026, 3, 1), "D");
        addArchiveRow("87654321", QDate(2026, 3, 1), "D");
        addIntegralRow("87654321", QDate(2026, 3, 1));
        TTableForm w;

        // No: nothing goes.
        select("Первый");
        // With no answers queued the confirmation is declined. Its text names the subscriber and
        // the address.
        w.SpeedButton2Click();
        QCOMPARE(m_messages->texts.last(),
                 QStringLiteral("Удаляется абонент: 'Первый', адрес: 'Адрес'\n  Ты  уверен ?"));
        QCOMPARE(count("abonent", "1=1", {}), 4);

        // A meter another subscriber still has keeps its row and archive.
        m_messages->answers = {true};
        w.SpeedButton2Click();
        QCOMPARE(count("abonent", "name=?", {"Первый"}), 0);
        QCOMPARE(count("shetchik", "zavnom=?", {"12345678"}), 1);
        QVERIFY(db::Database::tableExists("rk12345678"));

        // The last subscriber of a meter takes its row and archive along;
        // the integral table stays.
        select("Третий");
        m_messages->answers = {true};
        // "Третий" was the only holder of 87654321, so the meter row and the "rk" table go while
        // the "S" table stays.
        w.SpeedButton2Click();
        QCOMPARE(count("shetchik", "zavnom=?", {"87654321"}), 0);
        QVERIFY(!db::Database::tableExists("rk87654321"));
        QVERIFY(db::Database::tableExists("S87654321"));

        // Without a factory number only the subscriber row goes.
        select("Без счётчика");
        m_messages->answers = {true};
        // The meter count stays 1. The grid shrinks to the one remaining subscriber, and the
        // cursor lands on "Второй".
        w.SpeedButton2Click();
        QCOMPARE(count("abonent", "1=1", {}), 1);
        QCOMPARE(count("shetchik", "1=1", {}), 1);
        QCOMPARE(w.ui()->DBGrid1->model()->rowCount(), 1);
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Второй"));
    }

    // The version picks the window kind: 0.9 opens none, 1.5 to 2.9 give Older, and 3.0 and 3.9
    // give Current. For Older, the integral controls start at 2.0, so they are off for 1.5 and on
    // from 2.0.
    void archiveWindowChoice_data()
    {
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("integralControls");
        using K = ArchiveWindowRequest::Kind;
        QTest::newRow("0.9 opens nothing") << "0.9" << int(K::None) << false;
        QTest::newRow("1.5") << "1.5" << int(K::Older) << false;
        QTest::newRow("2.0") << "2.0" << int(K::Older) << true;
        QTest::newRow("2.9") << "2.9" << int(K::Older) << true;
        QTest::newRow("3.0") << "3.0" << int(K::Current) << true;
        QTest::newRow("3.9") << "3.9" << int(K::Current) << true;
    }
    // Even the None kind comes back as a request with an empty message. The caption is the name
    // and the address joined by one space. The request carries the meter row, including its
    // version.
    void archiveWindowChoice()
    {
        QFETCH(QString, nvers);
        QFETCH(int, kind);
        QFETCH(bool, integralControls);
        addSubscriber("Школа", "ул. Мира", {{"zavnom", "12345678"}});
        addMeter("12345678", nvers);
        addArchiveRow("12345678", QDate(2026, 3, 1), "D");
        select("Школа");
        QString message;
        const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &message, kToday);
        QVERIFY(request);
        QVERIFY(message.isEmpty());
        QCOMPARE(int(request->kind), kind);
        if (kind == int(ArchiveWindowRequest::Kind::Older))
            QCOMPARE(request->integralControls, integralControls);
        if (kind != int(ArchiveWindowRequest::Kind::None)) {
            QCOMPARE(request->caption, QStringLiteral("Школа ул. Мира"));
            QCOMPARE(request->meter.value("nvers").toString(), nvers);
        }
    }

    // Each row breaks exactly one precondition. A factory number is refused when it is empty or
    // has 7 or 9 characters. Only the 8-character number gets as far as the meter-row and archive
    // checks.
    void archiveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zavnom");
        QTest::addColumn<bool>("meterRow");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << ""
                                 << "12345678" << true << true << "Не известен имя абонента";
        QTest::newRow("never polled") << "Имя"
                                      << "" << true << true << "Не известен номер теплосчётчика";
        QTest::newRow("7 characters") << "Имя"
                                      << "1234567" << true << true << "Не известен номер теплосчётчика";
        QTest::newRow("9 characters") << "Имя"
                                      << "123456789" << true << true << "Не известен номер теплосчётчика";
        QTest::newRow("no meter row") << "Имя"
                                      << "12345678" << false << true << "Нет записей";
        QTest::newRow("no archive table")
            << "Имя"
            << "12345678" << true << false << "Нет файла с архивными данными теплосчётчика";
    }
    // The meter row is added under the subscriber's own number. The archive table is always
    // created for "12345678", the number used by the only rows where it matters.
    void archiveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, zavnom);
        QFETCH(bool, meterRow);
        QFETCH(bool, archive);
        QFETCH(QString, message);
        addSubscriber(name, "Адрес", {{"zavnom", zavnom}});
        DataModule1->ensureShetchik();
        if (meterRow)
            addMeter(zavnom, "3.9");
        if (archive)
            DataModule1->ensureArchive("12345678", 39);
        // The only subscriber is made current before the table window is built. The test expects
        // exactly one refusal message and no call to the opener.
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        bool opened = false;
        setArchiveWindowOpener([&opened](const ArchiveWindowRequest &, QWidget *) { opened = true; });
        TTableForm w;
        w.SpeedButton1Click();
        QCOMPARE(m_messages->texts, QStringList{message});
        QVERIFY(!opened);
        QVERIFY(m_messages->endRequests == 0);
    }

    // The archive bounds span the daily rows (insert order doesn't matter). Hourly rows are used
    // only when there are no daily rows, and today is used when the archive is empty. The integral
    // bounds are the latest reading and the one before it: {25, 10, 20} gives 20 to 25. A single
    // reading gives the same date twice. With no readings, the integral bounds copy the archive
    // bounds.
    void archivePeriod_data()
    {
        QTest::addColumn<QList<QDate>>("daily");
        QTest::addColumn<QList<QDate>>("hourly");
        QTest::addColumn<QList<QDate>>("integral");
        QTest::addColumn<QList<QDate>>("expected"); // from, to, integral from, integral to
        const QDate d1(2026, 3, 1), d5(2026, 3, 5), d6(2026, 3, 6), d7(2026, 3, 7);
        const QDate i10(2026, 3, 10), i20(2026, 3, 20), i25(2026, 3, 25);
        QTest::newRow("daily rows") << QList<QDate>{d5, d1} << QList<QDate>{d6} << QList<QDate>{}
                                    << QList<QDate>{d1, d5, d1, d5};
        QTest::newRow("hourly rows only")
            << QList<QDate>{} << QList<QDate>{d7, d6} << QList<QDate>{} << QList<QDate>{d6, d7, d6, d7};
        QTest::newRow("empty archive") << QList<QDate>{} << QList<QDate>{} << QList<QDate>{}
                                       << QList<QDate>{kToday, kToday, kToday, kToday};
        QTest::newRow("integral readings")
            << QList<QDate>{d1} << QList<QDate>{} << QList<QDate>{i25, i10, i20} << QList<QDate>{d1, d1, i20, i25};
        QTest::newRow("one integral reading")
            << QList<QDate>{d1} << QList<QDate>{} << QList<QDate>{i10} << QList<QDate>{d1, d1, i10, i10};
    }
    // The factory number contains letters but has 8 characters, so it is accepted. Both tables are
    // created up front, so rows with empty date lists still find their tables.
    void archivePeriod()
    {
        QFETCH(QList<QDate>, daily);
        QFETCH(QList<QDate>, hourly);
        QFETCH(QList<QDate>, integral);
        QFETCH(QList<QDate>, expected);
        addSubscriber("Школа", "Адрес", {{"zavnom", "A1B2C3D4"}});
        addMeter("A1B2C3D4", "3.9");
        DataModule1->ensureArchive("A1B2C3D4", 39);
        DataModule1->ensureIntegral("A1B2C3D4");
        for (const QDate &d : daily)
            addArchiveRow("A1B2C3D4", d, "D");
        for (const QDate &d : hourly)
            addArchiveRow("A1B2C3D4", d, "H", 5);
        for (const QDate &d : integral)
            addIntegralRow("A1B2C3D4", d);
        select("Школа");
        QString message;
        const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &message, kToday);
        QVERIFY(request);
        QCOMPARE((QList<QDate>{request->archiveFrom, request->archiveTo, request->integralFrom, request->integralTo}),
                 expected);
    }

    // Version 2.5 gives the Older kind, and the only daily row fixes archiveFrom. With no opener,
    // the button shows no message and leaves the window up. With an opener, the window is hidden
    // while the opener runs, with itself passed as owner, and shown again afterwards.
    void opensThroughRegisteredOpener()
    {
        addSubscriber("Школа", "Адрес", {{"zavnom", "12345678"}});
        addMeter("12345678", "2.5");
        addArchiveRow("12345678", QDate(2026, 3, 1), "D");
        select("Школа");
        TTableForm w;
        w.show();
        // Without a registered archive window the button stops after its checks.
        setArchiveWindowOpener({});
        w.SpeedButton1Click();
        QVERIFY(m_messages->texts.isEmpty());
        QVERIFY(w.isVisible());

        ArchiveWindowRequest seen;
        bool hiddenMeanwhile = false;
        setArchiveWindowOpener([&](const ArchiveWindowRequest &request, QWidget *owner) {
            seen = request;
            hiddenMeanwhile = owner == &w && w.isHidden();
        });
        w.SpeedButton1Click();
        QVERIFY(hiddenMeanwhile);
        QVERIFY(w.isVisible());
        QCOMPARE(int(seen.kind), int(ArchiveWindowRequest::Kind::Older));
        QCOMPARE(seen.zavnom, QStringLiteral("12345678"));
        QCOMPARE(seen.archiveFrom, QDate(2026, 3, 1));
    }

    // "Отчёты и графики" empties the main window's panel caption: the table
    // window says it was pressed, the main window takes it.
    void reportsEmptyTheMainPanel()
    {
        // The main panel caption is non-empty before the table window opens, so its emptying below
        // is observable.
        addSubscriber("Школа", "Адрес", {{"zavnom", "12345678"}});
        addMeter("12345678", "2.5");
        addArchiveRow("12345678", QDate(2026, 3, 1), "D");
        QCOMPARE(MainForm->ui()->Panel1Caption->text(), QStringLiteral("Нет абонентов в базе данных"));
        // No archive window: the button stops after its checks.
        setArchiveWindowOpener({});
        bool seen = false;
        onModal<TTableForm>(
            [](TTableForm *w) {
                QTest::mouseClick(w->ui()->SpeedButton1, Qt::LeftButton);
                w->ui()->SpeedButton3->click();
            },
            &seen);
        MainForm->Button3Click();
        QVERIFY(seen);
        QCOMPARE(MainForm->ui()->Panel1Caption->text(), QString());
    }
};

QTEST_MAIN(tst_TableForm)
#include "tst_tableform.moc"
