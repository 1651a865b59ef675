// A poll's data file carries what the poll stored: for a meter of each
// generation, poll the test meter through the real serial code, import the
// data file the poll wrote into a fresh data folder, and compare the
// archive rows column by column, and the meter and subscriber rows.
//
// The subscriber's imbalance control is off in these scenarios: it smooths
// the masses a poll stores, and a file carries the meter's own masses only.

#include "import/datafileimport.h"
#include "scenariorig.h"
#include "sqlrows.h"
#include "tools/meterimage_gen1.h"
#include "tools/meterimage_gen2.h"
#include "tools/meterimage_gen3.h"

#include <QFile>

namespace {
// The meter row and what the file tells of the subscriber (it carries no
// connection settings).
QStringList meterRows()
{
    QStringList out;
    for (const char *sql : {"select zavnom, vnar, variant, nvers, TCW, flag, du1, du2 from shetchik",
                            "select name, adress, zavnom, nomer from abonent"}) {
        QSqlQuery q = db::Database::exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Replaces the first daily and the first hourly record of the scenario with
// values that lie between the decimals the archive keeps, as 32-bit floats
// do: each side must round them alike.
void writeAwkwardRecords(MeterMemory &m, int generation, const QDate &date, int hour)
{
    if (generation == 1) {
        // du1 50 (tenths) and du2 20 (hundredths); hours always in tenths.
        const RecordV1 r{6553.5, 655.35, 0.1, 0.01, 6553.5, 0.1, 2.55, 0.01, 0xFF};
        writeDailyV1(m, date, r, 0.1, 0.01);
        writeHourlyV1(m, date, hour, {6553.5, 0.1, 1234.5, 0.3, 6553.5, 0.1, 2.55, 0.01, 0x80});
    } else if (generation == 2) {
        const RecordV2 r{7, 12.34567f, 0.00049f, 1234.5678f, 98765.43f, 6553.5, 0.1, 2.55, 0.01, 0xFF};
        writeDailyV2(m, date, r);
        writeHourlyV2(m, date, hour, r);
    } else {
        const RecordV3 r{23,     12.34567f, 0.00049f, 1234.5678f, 98765.43f, -1.005f,
                         6553.5, 0.1,       2.55,     0.01,       1677721.5, 0xFF};
        writeDailyV3(m, date, r);
        writeHourlyV3(m, date, hour, r);
    }
}
} // namespace

class tst_RoundTrip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerGen1ScenarioKeywords();
        registerGen2ScenarioKeywords();
        registerGen3ScenarioKeywords();
    }

    void pollThenImport_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("generation");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("firstHour");
        QTest::addColumn<int>("lastHour");
        QTest::addColumn<bool>("awkward");
        for (bool awkward : {false, true}) {
            const char *values = awkward ? ", values between the decimals" : "";
            QTest::addRow("version 3.7%s", values)
                << "rk52_v37_archive.txt" << 3 << QDate(2023, 5, 15) << QDate(2023, 5, 17) << 1 << 3 << awkward;
            QTest::addRow("version 2.5%s", values)
                << "rk52_v25_archive.txt" << 2 << QDate(2009, 3, 15) << QDate(2009, 3, 16) << 6 << 7 << awkward;
            QTest::addRow("version 1.5%s", values)
                << "rk52_v15_archive.txt" << 1 << QDate(2009, 3, 15) << QDate(2009, 3, 16) << 6 << 7 << awkward;
        }
    }
    void pollThenImport()
    {
        QFETCH(QString, scenario);
        QFETCH(int, generation);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, firstHour);
        QFETCH(int, lastHour);
        QFETCH(bool, awkward);

        QStringList polled, meter;
        QByteArray file;
        {
            START_SCENARIO_RIG(rig, scenario)
            if (awkward)
                rig.meter.editMemory([&](MeterMemory &m) { writeAwkwardRecords(m, generation, first, firstHour); });
            rig.choose(first, last, firstHour, lastHour);
            rig.poll();
            QCOMPARE(rig.messages.texts, QStringList());
            polled = tableRowTexts("rk12345678");
            meter = meterRows();
            file = fileBytes(rig.dataFile());
        }
        QVERIFY(polled.size() >= 5);
        QCOMPARE(meter.size(), 2);

        TempDataFolder fresh;
        RecordingMessages messages;
        db::Database::createIfMissing("abonent", TDataModule1::abonentDef());
        db::Database::createIfMissing("shetchik", TDataModule1::shetchikDef());
        const QString path = fresh.path() + "/rk52m12345678.txt";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        const datafile::ImportOutcome out = datafile::ImportDataFile(path);
        QCOMPARE(out.message, QString());
        QCOMPARE(int(out.status), int(datafile::ImportStatus::Written));
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(tableRowTexts("rk12345678"), polled);
        // The meter row too, flow scale codes included.
        QCOMPARE(meterRows(), meter);
    }
};

QTEST_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
