// Whole polls of two-channel meters of versions 2.5 and 1.5 through the
// main window and the real serial code, against the test meter on a
// pseudo-terminal playing the scenario files of tools/scenarios.

#include "scenariorig.h"
#include "sqlrows.h"
#include "tools/meterimage_gen1.h"
#include "tools/meterimage_gen2.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>

namespace {
// Rows of one archive kind, sorted by date and then hour so that each test can pick rows by their
// index in that order.
QList<QVariantMap> archiveRows(const QString &type)
{
    return selectRows("select * from rk12345678 where type=? order by tdate, thour", {type});
}

// Values Q1, M1, T1, P1, Q2, M2, T2, P2, then the heat of the period (dQ)
// or a null one.
void compareRow(const QVariantMap &row, const QDate &date, const QVariant &hour, const QList<double> &values,
                const QString &err, const QVariant &dQ)
{
    QCOMPARE(db::asDate(row["tdate"]), date);
    // A null hour asks for a null thour column, which is how daily rows of versions 1.x are
    // checked; a null dQ likewise asks for a null dQ column.
    if (hour.isNull())
        QVERIFY(row["thour"].isNull());
    else
        QCOMPARE(row["thour"].toInt(), hour.toInt());
    if (dQ.isNull())
        QVERIFY(row["dQ"].isNull());
    else
        QCOMPARE(QString::number(row["dQ"].toDouble(), 'g', 15), QString::number(dQ.toDouble(), 'g', 15));
    // The values list is read in this column order and must hold at least eight entries; every
    // call here passes exactly eight.
    const char *columns[] = {"Q1", "M1", "T1", "P1", "Q2", "M2", "T2", "P2"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(QString::number(row[columns[i]].toDouble(), 'g', 15), QString::number(values[i], 'g', 15));
    // The error flags are compared as text, so leading zeros count, as in "00000010".
    QCOMPARE(row["err"].toString(), err);
}
} // namespace

class tst_PollOldMeters : public QObject {
    Q_OBJECT
private slots:
    // Scenario files and statements can only be parsed once the keywords of both meter generations
    // are registered, and initTestCase runs once before every other slot.
    void initTestCase()
    {
        registerGen1ScenarioKeywords();
        registerGen2ScenarioKeywords();
    }

    void scenarioStatementsRefuseBadWords_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("hour 25") << "hourly2 2009-03-15 25 Q1 1"
                                 << "line 1: a date yyyy-mm-dd and an hour 1..24 expected";
        QTest::newRow("no date") << "integrals2 M1 5"
                                 << "line 1: a date yyyy-mm-dd expected";
        QTest::newRow("bad number") << "daily1 2009-03-15 Q1 x"
                                    << "line 1: bad number for Q1";
        QTest::newRow("unknown value") << "hourly1 2009-03-15 1 Qk 1"
                                       << "line 1: unknown value Qk";
        QTest::newRow("odd words") << "daily2 2009-03-15 Q1"
                                   << "line 1: values come as name and number";
    }
    void scenarioStatementsRefuseBadWords()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QString why;
        // A refused statement gives a false result and leaves its reason in why.
        QVERIFY(!MeterScenario::parse(statement, &why));
        QCOMPARE(why, error);
    }

    void version25()
    {
        START_SCENARIO_RIG(rig, "rk52_v25_archive.txt")
        rig.poll();
        // A clean poll shows no message at all, and the version the meter reported is left in
        // DeviceVersion.
        QCOMPARE(rig.messages.texts, QStringList());
        QCOMPARE(DeviceVersion, 25);

        const auto days = archiveRows("D");
        QCOMPARE(days.size(), 2);
        compareRow(days[0], QDate(2009, 3, 15), 12, {12.5, 250, 85, 0.45, 2.25, 248, 47, 0.31}, "00000000", 10.25);
        compareRow(days[1], QDate(2009, 3, 16), 12, {2.5, 240.5, 84.2, 0.44, 3.75, 239.25, 46.5, 0.3}, "10000001", {});
        const auto hours = archiveRows("H");
        QCOMPARE(hours.size(), 3);
        compareRow(hours[0], QDate(2009, 3, 15), 7, {12.5, 100, 70.3, 0.45, 2.25, 98, 45.1, 0.31}, "00000000", 10.25);
        compareRow(hours[1], QDate(2009, 3, 16), 6, {0.625, 10.5, 69.9, 0.45, 0.25, 10.25, 44.8, 0.31}, "00000000",
                   0.375);
        compareRow(hours[2], QDate(2009, 3, 16), 7, {0.75, 10.75, 70, 0.45, 0.25, 10.5, 44.9, 0.31}, "00000010", 0.5);
        // This meter fills no Qk1 value in any daily or hourly row.
        for (const auto &row : days + hours)
            QVERIFY(row["Qk1"].isNull());

        // The integral values form a single row, dated at the last polled day and carrying "03.09"
        // in mes; V stays null.
        const auto integral = selectRows("select * from S12345678");
        QCOMPARE(integral.size(), 1);
        QCOMPARE(db::asDate(integral[0]["tdate"]), QDate(2009, 3, 16));
        QCOMPARE(integral[0]["M1"].toDouble(), 50000.125);
        QCOMPARE(integral[0]["Q1"].toDouble(), 1235.5);
        QCOMPARE(integral[0]["M2"].toDouble(), 48000.75);
        QCOMPARE(integral[0]["Q2"].toDouble(), 300.25);
        QVERIFY(integral[0]["V"].isNull());
        QCOMPARE(integral[0]["mes"].toString(), QStringLiteral("03.09"));

        const auto meter = selectRows("select * from shetchik");
        // The meter row keeps the version as text, together with the du1 and du2 numbers.
        QCOMPARE(meter[0]["nvers"].toString(), QStringLiteral("2.5"));
        QCOMPARE(meter[0]["du1"].toInt(), 50);
        QCOMPARE(meter[0]["du2"].toInt(), 20);
        // The written data file must equal the golden file byte for byte; after that the port must
        // be closed and the gauge back at 0.
        QCOMPARE(fileBytes(rig.dataFile()), fileBytes(KERBO_TEST_DATA "/rk52m_v25_poll.txt"));
        QVERIFY(!MainForm->Comm1->isOpen());
        QCOMPARE(MainForm->CGauge1->value(), 0);
    }

    void version15()
    {
        START_SCENARIO_RIG(rig, "rk52_v15_archive.txt")
        rig.poll();
        QCOMPARE(rig.messages.texts, QStringList());
        // Version 1.5 is kept as 15, in the same way 2.5 is kept as 25.
        QCOMPARE(DeviceVersion, 15);

        const auto days = archiveRows("D");
        QCOMPARE(days.size(), 2);
        // Daily rows of versions 1.x carry no hour.
        compareRow(days[0], QDate(2009, 3, 15), {}, {31.3, 250, 85, 0.45, 5.54, 12.02, 47, 0.31}, "00000000", 25.76);
        compareRow(days[1], QDate(2009, 3, 16), {}, {3.1, 248.5, 84.5, 0.44, 5.54, 12.5, 46.9, 0.3}, "10000001", {});
        const auto hours = archiveRows("H");
        QCOMPARE(hours.size(), 3);
        compareRow(hours[0], QDate(2009, 3, 15), 7, {98.7, 50.2, 70.5, 0.55, 65.4, 49.8, 45.1, 0.31}, "00000000", 33.3);
        compareRow(hours[1], QDate(2009, 3, 16), 6, {9.5, 48.1, 69.9, 0.45, 2.5, 47.9, 44.8, 0.31}, "00000000", 7);
        compareRow(hours[2], QDate(2009, 3, 16), 7, {9.7, 48.3, 70, 0.45, 2.6, 48.1, 44.9, 0.31}, "00000010", 7.1);

        // Meters of versions 1.x report no integral values.
        QVERIFY(!db::Database::tableExists("S12345678"));
        QCOMPARE(fileBytes(rig.dataFile()), fileBytes(KERBO_TEST_DATA "/rk52m_v15_poll.txt"));
    }

    // A meter whose heat variant is not one of 1-4: each reader ends at its
    // first good record with the message; the integral values read before
    // stay, and the poll still ends with its data file and idle window.
    void unknownVariant()
    {
        START_SCENARIO_RIG(rig, "rk52_v25_archive.txt")
        rig.meter.editMemory([](MeterMemory &m) { m.setRegisterHex('K', 0x0008, "0500000000"); });
        rig.poll();
        // The same message comes exactly twice, and neither archive table gets a row.
        QCOMPARE(rig.messages.texts,
                 (QStringList{"Не известен вариант расчета тепла", "Не известен вариант расчета тепла"}));
        QVERIFY(archiveRows("D").isEmpty());
        QVERIFY(archiveRows("H").isEmpty());
        // The integral row read before the archives is still written.
        QCOMPARE(selectRows("select * from S12345678").size(), 1);
        const QByteArray file = fileBytes(rig.dataFile());
        QVERIFY(file.contains("Variant Heat 05\r\n"));
        // Both section headers close the file with no records under them.
        QVERIFY(file.endsWith("sut. archiv\r\nchas. archiv\r\n"));
        // An enabled Button1 and a hidden CheckBox3 show the window back in its idle state.
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
    }
};

// QTEST_MAIN gives the full application that the main window and its widgets need.
QTEST_MAIN(tst_PollOldMeters)
#include "tst_polloldmeters.moc"
