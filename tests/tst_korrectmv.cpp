// Mass-to-volume conversion: the density interpolation, the volume table
// `temp` with its rounding and NULL rules, and the volume sums.

#include "archivefixture.h"
#include "compute/korrectmv.h"
#include "sqlrows.h"
#include "testsupport.h"

#include <QTest>

namespace {
// Passed to KorrectMV, which reads the archive table named kTable below.
const QString kSerial = QStringLiteral("12345678");
const QString kTable = QStringLiteral("rk12345678");
// Factor applied outside the density table: the mass is multiplied by it, not divided, both below
// 0 °C and above 170 °C.
constexpr double kOutside = 0.999710084075618169;

// Reads the "temp" table FillVolumeTable writes, in insertion order, so the list shows the order
// the rows were filled in.
QList<QVariantMap> volumeRows() { return selectRows("select * from \"temp\" order by rowid"); }
} // namespace

class tst_KorrectMV : public QObject {
    Q_OBJECT
private slots:
    void massToVolume_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("volume");
        // At a table point the mass is divided by that point's value, here 100 / 0.9986.
        QTest::newRow("table point 20") << 20.0 << 100.0 << 100 / 0.9986;
        // 25 lies between two table points; 0.99731 is the divisor the interpolation gives there.
        QTest::newRow("between points, 25") << 25.0 << 100.0 << 100 / 0.99731;
        QTest::newRow("last point 170") << 170.0 << 10.0 << 10 / 0.89762;
        QTest::newRow("first point 0") << 0.0 << 100.0 << 100 / 1.0004;
        // Just outside the table on either side the same fixed factor applies.
        QTest::newRow("below the table") << -1.0 << 100.0 << 100 * kOutside;
        QTest::newRow("above the table") << 171.0 << 100.0 << 100 * kOutside;
        // Zero mass gives zero volume wherever the temperature lies, even outside the table.
        QTest::newRow("no mass, inside") << 55.0 << 0.0 << 0.0;
        QTest::newRow("no mass, outside") << 200.0 << 0.0 << 0.0;
    }
    void massToVolume()
    {
        QFETCH(double, t);
        QFETCH(double, m);
        QFETCH(double, volume);
        // Compared to 1e-9, so both the interpolation and the divisor must match closely.
        QVERIFY(qAbs(MassToVolume(t, m) - volume) < 1e-9);
    }

    // Rows of the period and kind only, in date and hour order; every
    // value rounded as the statement prints it, the heat correction
    // carried over.
    void fillCurrentLayout()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        // Arguments after date, kind and hour are M1, T1, M2, T2: here a mass of 100 at 25 °C and
        // 98 at 20 °C.
        QVariantMap a = archiveRow(QDate(2024, 1, 11), "D", 0, 100, 25, 98, 20);
        // Values chosen to show each rounding: P1 and T1 to one decimal, Q1 and Qk to two.
        // Negative V is dropped, negative Qk1 kept.
        a.insert({{"P1", 0.58}, {"Q1", 1.235}, {"T1", 25.04}, {"Qk", 3.456}, {"V", -0.5}, {"Qk1", -0.09}});
        QVariantMap b = archiveRow(QDate(2024, 1, 10), "D", 0, 50, 70, 49, 45);
        b.insert({{"Qk", -1.0}, {"V", 12.34}});
        addRow(kTable, a);
        addRow(kTable, b);
        // The 9th lies before the period and the H row is of another kind; neither may reach temp.
        addRow(kTable, archiveRow(QDate(2024, 1, 9), "D", 0, 1, 1, 1, 1));  // before the period
        addRow(kTable, archiveRow(QDate(2024, 1, 10), "H", 5, 1, 1, 1, 1)); // another kind
        // KorrectMV(31, …) writes Qk and V, and 24 leaves them NULL (see
        // olderGenerationOnCurrentLayout). The final true selects daily rows.
        QVERIFY(KorrectMV(31, kSerial).FillVolumeTable(QDate(2024, 1, 10), QDate(2024, 1, 11), true));
        QVERIFY(messages.texts.isEmpty());

        const auto rows = volumeRows();
        QCOMPARE(rows.size(), 2);
        // b was added after a, yet comes first: rows are ordered by date, not by insertion.
        QCOMPARE(rows[0].value("tdate").toString(), QStringLiteral("2024-01-10"));
        QVERIFY(rows[0].value("Qk").isNull()); // negative
        // 12.34 rounded to one decimal.
        QCOMPARE(rows[0].value("V").toDouble(), 12.3);
        QCOMPARE(rows[0].value("M1").toDouble(), 51.11); // 50 / 0.97828 at 70 °C
        const auto &r = rows[1];
        QCOMPARE(r.value("tdate").toString(), QStringLiteral("2024-01-11"));
        QCOMPARE(r.value("thour").toInt(), 0);
        QCOMPARE(r.value("type").toString(), QStringLiteral("D"));
        // Although T1 is rounded to 25.0 in the row, the mass is converted at the unrounded 25.04
        // °C: 100 / 0.9973 = 100.2707… → 100.27.
        QCOMPARE(r.value("M1").toDouble(), 100.27); // 100 / 0.9973 at 25.04 °C
        QCOMPARE(r.value("M2").toDouble(), 98.14);  // 98 / 0.9986
        QCOMPARE(r.value("T1").toDouble(), 25.0);
        QCOMPARE(r.value("P1").toDouble(), 0.6);
        QCOMPARE(r.value("P2").toDouble(), 0.3);
        QCOMPARE(r.value("Q1").toDouble(), 1.24);
        QCOMPARE(r.value("Qk").toDouble(), 3.46);
        QVERIFY(r.value("V").isNull());
        // Qk1 keeps its negative value, unlike Qk and V.
        QCOMPARE(r.value("Qk1").toDouble(), -0.09);
        QCOMPARE(r.value("err").toString(), QStringLiteral("00000000"));
    }

    // Older meters have neither Qk nor V; an hour without its number keeps
    // it NULL; rows without a heat correction keep Qk1 NULL.
    void fillOlderLayoutHourly()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        db::Database::createTable(kTable, TDataModule1::archiveOldDef());
        addRow(kTable, archiveRow(QDate(2024, 1, 10), "H", QVariant(), 3, 60, 2, 40));
        addRow(kTable, archiveRow(QDate(2024, 1, 10), "H", 7, 3, 60, 2, 40));
        // Hourly fill of the older layout with the older generation number.
        QVERIFY(KorrectMV(24, kSerial).FillVolumeTable(QDate(2024, 1, 10), QDate(2024, 1, 10), false));
        const auto rows = volumeRows();
        QCOMPARE(rows.size(), 2);
        // The row with a NULL hour sorts before hour 7 on the same date.
        QVERIFY(rows[0].value("thour").isNull());
        QCOMPARE(rows[1].value("thour").toInt(), 7);
        for (const auto &r : rows) {
            QCOMPARE(r.value("type").toString(), QStringLiteral("H"));
            QVERIFY(r.value("Qk").isNull());
            QVERIFY(r.value("V").isNull());
            QVERIFY(r.value("Qk1").isNull());
        }
    }

    // The current layout read for an older generation writes no Qk and V.
    void olderGenerationOnCurrentLayout()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        QVariantMap a = archiveRow(QDate(2024, 1, 10), "D", 0, 3, 60, 2, 40);
        a.insert({{"Qk", 1.0}, {"V", 2.0}});
        addRow(kTable, a);
        QVERIFY(KorrectMV(24, kSerial).FillVolumeTable(QDate(2024, 1, 10), QDate(2024, 1, 10), true));
        QVERIFY(volumeRows().value(0).value("Qk").isNull());
        QVERIFY(volumeRows().value(0).value("V").isNull());
    }

    void emptyPeriodKeepsEarlierTable_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<QString>("message");
        // Period dates are printed as dd.MM.yyyy in the message; only the archive word differs
        // between daily and hourly.
        QTest::newRow("daily") << true << QStringLiteral("Нет данных в суточном архиве c 01.02.2024 по 29.02.2024");
        QTest::newRow("hourly") << false << QStringLiteral("Нет данных в часовом архиве c 01.02.2024 по 29.02.2024");
    }
    void emptyPeriodKeepsEarlierTable()
    {
        QFETCH(bool, daily);
        QFETCH(QString, message);
        TempDataFolder folder;
        RecordingMessages messages;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        addRow(kTable, archiveRow(QDate(2024, 1, 10), daily ? "D" : "H", 0, 3, 60, 2, 40));
        // Fills temp once, so the failing fill below has an earlier table to keep.
        QVERIFY(KorrectMV(31, kSerial).FillVolumeTable(QDate(2024, 1, 10), QDate(2024, 1, 10), daily));
        int inverted = 0;
        volumeWindowHooks().invertControls = [&] { ++inverted; };
        // February holds no rows: the fill returns false before touching temp or the controls.
        QVERIFY(!KorrectMV(31, kSerial).FillVolumeTable(QDate(2024, 2, 1), QDate(2024, 2, 29), daily));
        // Cleared before `inverted` goes out of scope, since the hook captures it by reference.
        volumeWindowHooks().invertControls = nullptr;
        QCOMPARE(messages.texts, QStringList{message});
        QCOMPARE(volumeRows().size(), 1);
        // The controls were never touched, so the early return happens before the loop.
        QCOMPARE(inverted, 0);
    }

    // The window's controls go off for the loop and back on after it.
    void controlsInvertedAroundTheLoop()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveNewDef());
        addRow(kTable, archiveRow(QDate(2024, 1, 10), "D", 0, 3, 60, 2, 40));
        bool enabled = true;
        // Each call flips `enabled`. It ends true only if the calls come in pairs.
        volumeWindowHooks().invertControls = [&] { enabled = !enabled; };
        QVERIFY(KorrectMV(31, kSerial).FillVolumeTable(QDate(2024, 1, 10), QDate(2024, 1, 10), true));
        double v1 = 0, v2 = 0;
        QVERIFY(KorrectMV(31, kSerial).SumVolumes(QDate(2024, 1, 10), v1, v2));
        volumeWindowHooks().invertControls = nullptr;
        QVERIFY(enabled);
    }

    void sumVolumes()
    {
        TempDataFolder folder;
        db::Database::createTable(kTable, TDataModule1::archiveOldDef());
        addRow(kTable, archiveRow(QDate(2024, 1, 10), "D", 0, 100, 25, 98, 20));
        addRow(kTable, archiveRow(QDate(2024, 1, 11), "D", 0, 100, 25, 98, 20));
        // The 500 in this hourly row would swamp the sums, so its absence shows only daily rows
        // are summed.
        addRow(kTable, archiveRow(QDate(2024, 1, 10), "H", 1, 500, 25, 500, 20));
        // Started at −1 so the checks prove both sums are overwritten.
        double v1 = -1, v2 = -1;
        // The first archive date sums exactly that day's row.
        QVERIFY(KorrectMV(24, kSerial).SumVolumes(QDate(2024, 1, 10), v1, v2));
        QVERIFY(qAbs(v1 - 100 / 0.99731) < 1e-6);
        QVERIFY(qAbs(v2 - 98 / 0.9986) < 1e-6);
        QVERIFY(KorrectMV(24, kSerial).SumVolumes(QDate(2024, 1, 31), v1, v2));
        // Up to the 31st, both daily rows: 200 / 0.99731.
        QVERIFY(qAbs(v1 - 200 / 0.99731) < 1e-6);
        // Nothing up to the date: false and zero sums, no message.
        RecordingMessages messages;
        QVERIFY(!KorrectMV(24, kSerial).SumVolumes(QDate(2024, 1, 9), v1, v2));
        // Both sums are reset to zero even though they held earlier results.
        QCOMPARE(v1, 0.0);
        QCOMPARE(v2, 0.0);
        QVERIFY(messages.texts.isEmpty());
    }
};

// A full application object, since FillVolumeTable drives window controls through its hooks.
QTEST_MAIN(tst_KorrectMV)
#include "tst_korrectmv.moc"
