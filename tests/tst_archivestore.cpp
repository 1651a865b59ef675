// Merging the scratch table into a meter's archive table.

#include "data/datamodule.h"
#include "archive/archiverow.h"
#include "archive/archivestore.h"
#include "platform/datafolder.h"
#include "sqlrows.h"
#include "testsupport.h"

#include <QTest>

namespace {
// Keeps every status line shown, plus the last progress value and maximum, so a test can check the
// order of stages and the final progress.
class MergeHostStub final : public MergeHost {
public:
    void showStatus(const QString &text) override { statuses << text; }
    void setProgress(int value, int maximum) override
    {
        progress = value;
        this->maximum = maximum;
    }
    QStringList statuses;
    int progress = 0, maximum = 0;
};

const QString kTable = QStringLiteral("rk12345678");

// Builds a day row with fixed values in every column. Only the date, M1 and the hour vary, and err
// is set so its stored text can be checked.
ArchiveRow day(const QDate &d, double m1, int hour = 9)
{
    ArchiveRow r;
    r.tdate = d;
    r.thour = hour;
    r.Q1 = 12.5;
    r.M1 = m1;
    r.T1 = 80;
    r.P1 = 0.45;
    r.Q2 = 9.25;
    r.M2 = 98.5;
    r.T2 = 55;
    r.P2 = 0.31;
    r.err = "00000001";
    r.type = "D";
    r.Qk = 3.25;
    r.V = 123.4;
    return r;
}

// The same row as day(), marked as type H with h as its hour.
ArchiveRow hour(const QDate &d, int h, double m1)
{
    ArchiveRow r = day(d, m1, h);
    r.type = "H";
    return r;
}

// where is pasted into the SQL as it stands. Rows come back in rowid order, so rows[0] is the
// earliest inserted row.
QList<QVariantMap> stored(const QString &where = QStringLiteral("1=1"))
{
    return selectRows("select * from " + db::quoted(kTable) + " where " + where + " order by rowid");
}

// A count read through a second connection to the database file.
int countInFile(const QString &sql)
{
    // n stays -1 when the file cannot be opened or the query yields no row.
    int n = -1;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(DataFolder::databaseFile());
        if (other.open()) {
            QSqlQuery q(other);
            if (q.exec(sql) && q.next())
                n = q.value(0).toInt();
        }
    }
    // The inner block has already destroyed the QSqlDatabase and QSqlQuery handles, which Qt
    // requires before removeDatabase; otherwise the named connection would still be in use.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return n;
}

// Readies the scratch table for the version before any row is inserted, then inserts the rows in
// the order given.
void fillScratch(int version, const QList<ArchiveRow> &rows)
{
    AtmpTable::prepare(version);
    AtmpTable t;
    for (const ArchiveRow &r : rows)
        t.insert(r);
}
} // namespace

class tst_ArchiveStore : public QObject {
    Q_OBJECT
private slots:
    // New rows keep the decimals of their statement after passing through
    // a 32-bit float: 1234.56 becomes 1234.5601 with four decimals.
    void newRowsAndTheirDecimals()
    {
        // Each test has its own data folder, and so its own database file and archive table.
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        fillScratch(37, {day(QDate(2012, 3, 15), 1234.56), hour(QDate(2012, 3, 15), 7, 1234.56)});
        MergeHostStub host;
        StoreArchiveV3(kTable, host);
        const auto rows = stored();
        QCOMPARE(rows.size(), 2);
        const QVariantMap d = rows[0], h = rows[1];
        QCOMPARE(d["type"].toString(), QStringLiteral("D"));
        QCOMPARE(db::asDate(d["tdate"]), QDate(2012, 3, 15));
        QCOMPARE(d["thour"].toInt(), 9);
        // 1234.56 passes through a 32-bit float as 1234.5601, and four decimals are kept, so the
        // float's error shows.
        QCOMPARE(d["M1"].toDouble(), 1234.5601);
        QCOMPARE(d["P1"].toDouble(), 0.45);
        QCOMPARE(d["P2"].toDouble(), 0.31); // pressures keep their hundredths
        QCOMPARE(d["Qk"].toDouble(), 3.25);
        QCOMPARE(d["V"].toDouble(), 123.4);
        QCOMPARE(d["err"].toString(), QStringLiteral("00000001"));
        QCOMPARE(h["type"].toString(), QStringLiteral("H"));
        QCOMPARE(h["thour"].toInt(), 7);
        QCOMPARE(h["P1"].toDouble(), 0.45); // 0.45 as a float is 0.4499999...
        QCOMPARE(h["P2"].toDouble(), 0.31);
        QCOMPARE(host.statuses,
                 (QStringList{"Идёт запись суточных данных", "Идёт запись часовых  данных", "База данных заполнена"}));
        // Progress ends at 1 once both the daily and the hourly stage have run.
        QCOMPARE(host.progress, 1);
    }

    // A day with equal heats, masses and hour stays as it is; one whose M1
    // differs is rewritten whole with three decimals; hours are never
    // rewritten.
    void secondMerge()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        const QDate d1(2012, 3, 15), d2(2012, 3, 16);
        fillScratch(37, {day(d1, 100), day(d2, 100), hour(d1, 1, 100)});
        MergeHostStub host;
        StoreArchiveV3(kTable, host);
        // This row differs from the stored d1 only in T1 and Qk, so the stored row keeps 80 and
        // 3.25.
        ArchiveRow same = day(d1, 100);
        same.T1 = 70;
        same.Qk = 1;
        // This row differs in M1, so the stored d2 row is replaced whole and also takes the new P2
        // and V.
        ArchiveRow changed = day(d2, 1234.56);
        changed.P2 = 0.31;
        changed.V = 7;
        // Hour 1 is already stored and keeps M1 100; hour 2 is new and goes in with 555.
        fillScratch(37, {same, changed, hour(d1, 1, 555), hour(d1, 2, 555)});
        StoreArchiveV3(kTable, host);
        const auto days = stored("type='D'");
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0]["T1"].toDouble(), 80.0);
        QCOMPARE(days[0]["Qk"].toDouble(), 3.25);
        QCOMPARE(days[1]["M1"].toDouble(), 1234.560);
        QCOMPARE(days[1]["P2"].toDouble(), 0.31); // the update keeps two decimals
        QCOMPARE(days[1]["V"].toDouble(), 7.0);
        const auto hours = stored("type='H'");
        QCOMPARE(hours.size(), 2);
        QCOMPARE(hours[0]["M1"].toDouble(), 100.0);
        QCOMPARE(hours[1]["M1"].toDouble(), 555.0);
    }

    void twoStoredRowsOfOneDay()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        const QDate d(2012, 3, 15);
        fillScratch(37, {day(d, 100)});
        MergeHostStub host;
        StoreArchiveV3(kTable, host);
        StoreArchiveV3(kTable, host); // same values: nothing added
        QCOMPARE(stored().size(), 1);
        // Copies the table onto itself so that one day has two stored rows. The next merge, with
        // M1 200, rewrites both rather than adding a third.
        db::Database::exec("insert into " + db::quoted(kTable) + " select * from " + db::quoted(kTable));
        fillScratch(37, {day(d, 200)});
        StoreArchiveV3(kTable, host);
        const auto rows = stored();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["M1"].toDouble(), 200.0);
        QCOMPARE(rows[1]["M1"].toDouble(), 200.0);
    }

    void onlyDailyRows()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        ArchiveRow r = day(QDate(2012, 3, 15), 1);
        // With V, err and thour emptied, they are stored as 0, an empty string and 0, not as
        // nulls. With no hour rows, only the daily status appears, without even the closing
        // status.
        r.V.reset();
        r.err.clear();
        r.thour.reset();
        fillScratch(37, {r});
        MergeHostStub host;
        StoreArchiveV3(kTable, host);
        QCOMPARE(host.statuses, QStringList{"Идёт запись суточных данных"});
        const QVariantMap row = stored().value(0);
        QCOMPARE(row["V"].toDouble(), 0.0);
        QVERIFY(!row["V"].isNull());
        QCOMPARE(row["err"].toString(), QString(""));
        QCOMPARE(row["thour"].toInt(), 0);
    }

    // The heat of the period the reader worked out is kept (three
    // decimals), and so is its absence; so is a missing hour.
    void oldMetersByVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("m1");
        QTest::newRow("version 1.5: two decimals") << 15 << 1234.56;
        QTest::newRow("version 2.5: four decimals") << 25 << 1234.5601;
    }
    void oldMetersByVersion()
    {
        QFETCH(int, version);
        QFETCH(double, m1);
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveOldDef());
        ArchiveRow r = day(QDate(2012, 3, 15), 1234.567);
        // M1 is set back to 1234.56 after day(), so only the version decides the decimals kept:
        // 1234.56 at 15, the float's 1234.5601 at 25.
        r.M1 = 1234.56;
        r.Qk.reset();
        r.V.reset();
        // dQ 3.1234 is stored with three decimals, as 3.123.
        r.dQ = 3.1234;
        // The second day has no dQ and no hour, and both stay null in the old layout.
        ArchiveRow negative = day(QDate(2012, 3, 16), 1);
        negative.thour.reset();
        negative.Qk.reset();
        negative.V.reset();
        fillScratch(version, {r, negative});
        MergeHostStub host;
        StoreArchive(kTable, version, host);
        const auto rows = stored();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["M1"].toDouble(), m1);
        QCOMPARE(rows[0]["dQ"].toDouble(), 3.123);
        QVERIFY(rows[1]["dQ"].isNull());
        QVERIFY(rows[1]["thour"].isNull());
    }

    // A failing insert undoes the whole merge and reaches the caller.
    void failedInsertStoresNothing()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        // The trigger aborts the insert of the middle day of three. The merge throws DbError, and
        // the first day, inserted before it, is gone too.
        db::Database::exec("create trigger refuse before insert on " + db::quoted(kTable) +
                           " when new.tdate = '2012-03-16' begin select raise(abort, 'refused'); end");
        fillScratch(37, {day(QDate(2012, 3, 15), 1), day(QDate(2012, 3, 16), 1), day(QDate(2012, 3, 17), 1)});
        MergeHostStub host;
        QVERIFY_THROWS_EXCEPTION(db::DbError, StoreArchiveV3(kTable, host));
        QVERIFY(stored().isEmpty());
        QVERIFY(!host.statuses.contains("База данных заполнена"));
        // The database stays usable for the next poll.
        db::Database::exec("drop trigger refuse");
        // Once the trigger is dropped, the same scratch rows merge in full, all three.
        StoreArchiveV3(kTable, host);
        QCOMPARE(stored().size(), 3);
    }

    void oldLayoutTableForNewMeter()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveOldDef());
        // The old-layout table already holds one row. Merging the new meter's rows into it throws
        // ArchiveLayoutError and leaves that row as it was.
        db::Database::exec("insert into " + db::quoted(kTable) + " (tdate, type, M1) values (?, 'D', 5)",
                           {QDate(2012, 3, 15)});
        fillScratch(37, {day(QDate(2012, 3, 15), 1), day(QDate(2012, 3, 16), 1)});
        MergeHostStub host;
        QVERIFY_THROWS_EXCEPTION(ArchiveLayoutError, StoreArchiveV3(kTable, host));
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().value(0)["M1"].toDouble(), 5.0);
    }

    // The scratch rows never reach the database file (another connection
    // to it sees no atmp), a scratch table an earlier version left in the
    // file goes with the next poll, and the merged rows are in the file.
    void scratchRowsStayOffTheFile()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        // An atmp table is left in the file. By the time the scratch is filled it is gone from the
        // file, while both scratch rows are still there.
        db::Database::createTable("atmp", TDataModule1::archiveOldDef());
        fillScratch(37, {day(QDate(2012, 3, 15), 1234.56), hour(QDate(2012, 3, 15), 7, 1234.56)});
        QCOMPARE(AtmpTable::rows().size(), 2);
        QCOMPARE(countInFile("select count(*) from sqlite_master where name='atmp'"), 0);
        MergeHostStub host;
        StoreArchiveV3(kTable, host);
        // The merged rows are seen through a second connection, so they are in the file, not only
        // in the connection that merged them.
        QCOMPARE(countInFile("select count(*) from rk12345678"), 2);
    }
};

QTEST_GUILESS_MAIN(tst_ArchiveStore)
#include "tst_archivestore.moc"
