// The archive tables' index on (type, tdate, thour): made with a new table,
// added at start-up to a table of a database made before it existed, and
// the poll and the import merge into such a table through it.

#include "app/main.h"
#include "data/datamodule.h"
#include "import/datafileimport.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "pollscenario.h"
#include "sqlrows.h"
#include "testsupport.h"
#include "tools/identimage.h"
#include "tools/testmeter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
const QString kArchive = QStringLiteral("rk12345678");

// How the engine finds an archive row by its key: true when through an
// index rather than by reading the whole table.
bool keyLookupIndexed(const QString &table)
{
    QStringList plan;
    QSqlQuery q =
        db::Database::exec(QStringLiteral("explain query plan select * from %1 where type='H' and tdate=? and thour=?")
                               .arg(db::quoted(table)),
                           {QDate(2023, 5, 16), 1});
    while (q.next())
        plan << q.value(3).toString();
    return plan.join(' ').contains(QLatin1String("USING INDEX"));
}

QStringList columnNames(const db::TableDef &def)
{
    QStringList names;
    for (const db::Column &c : def)
        names << c.name;
    return names;
}

int archiveRowCount(const QString &type)
{
    return db::Database::scalar("select count(*) from rk12345678 where type=?", {type})->toInt();
}
} // namespace

class tst_ArchiveIndex : public QObject {
    Q_OBJECT
private slots:
    void newTableComesWithItsIndex_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("old layout") << 25;
        QTest::newRow("new layout") << 37;
    }
    void newTableComesWithItsIndex()
    {
        QFETCH(int, version);
        TempDataFolder folder;
        TDataModule1 module;
        QVERIFY(module.ensureArchive(pollscenario::kSerial, version));
        QVERIFY(keyLookupIndexed(kArchive));
        QCOMPARE(db::Database::columns(kArchive), columnNames(TDataModule1::archiveDefForVersion(version)));
        // A second call finds table and index in place.
        QVERIFY(!module.ensureArchive(pollscenario::kSerial, version));
    }

    // A database of an earlier version: the archive table without index,
    // holding a day already. The next start indexes it; a poll and then an
    // import merge into it and leave its columns as they were.
    void tableOfAnEarlierDatabase()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        db::Database::createTable(kArchive, TDataModule1::archiveNewDef());
        db::Database::exec("insert into rk12345678 (tdate, thour, Q1, type) values (?, 24, 1.5, 'D')",
                           {QDate(2023, 5, 14)});
        QVERIFY(!keyLookupIndexed(kArchive));
        folder.reopen();

        MeterMemory memory;
        pollscenario::fill(memory);
        writeIdentRegisters(memory, IdentImage{});
        TestMeter meter;
        meter.setNetworkNumber(pollscenario::kNomer);
        meter.setMemory(memory);
        QString why;
        if (!meter.start(&why))
            QSKIP("no pseudo-terminal");
        FormsFixture forms;
        QVERIFY(keyLookupIndexed(kArchive));

        MainForm->FormActivate();
        db::Database::exec(
            "insert into abonent (name, adress, nomer, port, kc, modem) values (?, ?, ?, ?, 'false', 'false')",
            {"Школа 5", "ул. Мира, 1", pollscenario::kNomer, meter.slavePath()});
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        MainForm->meterLink().setSilenceTimeouts(150, 450);
        MainForm->DateTimePicker1->setDate(QDate(2023, 5, 15));
        MainForm->DateTimePicker2->setDate(QDate(2023, 5, 17));
        MainForm->CSpinEdit1->setValue(1);
        MainForm->CSpinEdit2->setValue(3);
        MainForm->CheckBox1->setChecked(true);
        MainForm->CheckBox2->setChecked(true);
        MainForm->Button1->click();
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(archiveRowCount("D"), 4);
        QCOMPARE(archiveRowCount("H"), 6);
        QCOMPARE(db::asDate(selectRows("select tdate from rk12345678 where type='D' order by rowid").value(0)["tdate"]),
                 QDate(2023, 5, 14));

        // The poll's own data file brings back the hours taken out.
        db::Database::exec("delete from rk12345678 where type='H' and tdate=?", {QDate(2023, 5, 17)});
        const datafile::ImportOutcome out =
            datafile::ImportDataFile(DataFolder::file("rk52m12345678.txt"), QDate(2026, 1, 1));
        QCOMPARE(out.message, QString());
        QCOMPARE(int(out.status), int(datafile::ImportStatus::Written));
        QCOMPARE(archiveRowCount("D"), 4);
        QCOMPARE(archiveRowCount("H"), 6);
        QCOMPARE(selectRows("select Q1 from rk12345678 where type='H' and tdate=? and thour=1", {QDate(2023, 5, 17)})
                     .value(0)["Q1"]
                     .toDouble(),
                 0.63);

        QVERIFY(keyLookupIndexed(kArchive));
        QCOMPARE(db::Database::columns(kArchive), columnNames(TDataModule1::archiveNewDef()));
        QVERIFY(MainForm->FormClose());
    }
};

QTEST_MAIN(tst_ArchiveIndex)
#include "tst_archiveindex.moc"
