// Heat correction to the cold-water temperature: the enthalpy lookup, the
// value of a row, the two passes over the archive and the command's checks.

#include "archivefixture.h"
#include "compute/heatcorrection.h"
#include "platform/formats.h"
#include "sqlrows.h"
#include "testsupport.h"

#include <QTest>
#include <limits>

namespace {
// The command is given only kSerial yet writes to kTable, so the table name follows from the
// serial.
const QString kSerial = QStringLiteral("12345678");
const QString kTable = QStringLiteral("rk12345678");
// Messages are compared character for character, including the Latin letter noted below and every
// space.
const QString kDailyDone = QStringLiteral("Коррекция тепла проведена в суточном архиве");
const QString kHourlyDone = QStringLiteral("Коррекция тепла проведена в часовом архиве");
const QString kNoHourly = QStringLiteral("Нет в в часовом архиве дат за выбранный период");
const QString kNoDailyCurrent = QStringLiteral("Нет в в cуточном архиве дат за выбранный период"); // Latin c
const QString kNoDailyOlder = QStringLiteral("Нет в в суточном архиве дат за выбранный период");
const QString kConfirm =
    QStringLiteral("Вы  уверены, что хотите скоррректировать данные для новой  температурной заглушки?");

// Qk1 of every row as "type date hour: value" (null as "-"), in table order.
QStringList corrections()
{
    QStringList out;
    // Ordering by rowid keeps insertion order, and Qk1 goes through fixed() with 2 decimals, so
    // float noise below the cent does not matter.
    for (const auto &r : selectRows("select type, tdate, thour, Qk1 from " + kTable + " order by rowid"))
        out << QStringLiteral("%1 %2 %3: %4")
                   .arg(r.value("type").toString(), r.value("tdate").toString(),
                        r.value("thour").isNull() ? QStringLiteral("-") : r.value("thour").toString(),
                        r.value("Qk1").isNull() ? QStringLiteral("-") : Formats::fixed(r.value("Qk1").toDouble(), 2));
    return out;
}

// A meter of the current layout with its subscriber, TCW and TXW.
void prepareMeter(const QVariant &tcw, const QVariant &txw)
{
    // Creates the subscriber, meter and current-layout archive tables, then one subscriber and one
    // meter row, both tied to kSerial; the tests pass TCW as text and TXW as a number or NULL.
    db::Database::createTable(TDataModule1::kAbonent, TDataModule1::abonentDef());
    db::Database::createTable(TDataModule1::kShetchik, TDataModule1::shetchikDef());
    db::Database::createTable(kTable, TDataModule1::archiveNewDef());
    addSubscriber(QStringLiteral("Школа"), QStringLiteral("Ленина 1"), {{"zavnom", kSerial}});
    addRow(TDataModule1::kShetchik, {{"zavnom", kSerial}, {"nvers", "3.7"}, {"TCW", tcw}, {"TXW", txw}});
}

ArchiveSelection selection(ArchiveSelection::Window window, const QDate &from, const QDate &to)
{
    // Only the window, serial and period are filled in; the rest keeps ArchiveSelection's
    // defaults.
    ArchiveSelection s;
    s.window = window;
    s.zavnom = kSerial;
    s.archiveFrom = from;
    s.archiveTo = to;
    return s;
}

// Most tests use Jan 10 to Jan 11 as the period, with Jan 12 just outside it.
const QDate kJan10(2024, 1, 10), kJan11(2024, 1, 11), kJan12(2024, 1, 12);
} // namespace

class tst_HeatCorrection : public QObject {
    Q_OBJECT
private slots:
    void enthalpy_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("h");
        // Between table points the value is interpolated; at a point such as 10.6 it is the
        // point's own value.
        QTest::newRow("15.9") << 15.9 << 0.067450;
        QTest::newRow("5") << 5.0 << 0.021802;
        QTest::newRow("table point 10.6") << 10.6 << 0.0451;
        // 0 and 161.9 are the two ends of the table; anything outside them has no value.
        QTest::newRow("first point") << 0.0 << 0.001;
        QTest::newRow("last point") << 161.9 << 0.6198 / 0.906;
        // The mended point at 31.7 °C and the rising column round it.
        QTest::newRow("31.7") << 31.7 << 0.132 / 0.995;
        // 26.4 lies midway between 21.1 and 31.7, so linear interpolation gives the mean of the
        // two points' values; 37.05 is likewise midway between 31.7 and 42.4.
        QTest::newRow("26.4, between 21.1 and 31.7") << 26.4 << (0.0892 / 0.998 + 0.132 / 0.995) / 2;
        QTest::newRow("37.05, between 31.7 and 42.4") << 37.05 << (0.132 / 0.995 + 0.1768 / 0.992) / 2;
    }
    void enthalpy()
    {
        QFETCH(double, t);
        QFETCH(double, h);
        const auto value = WaterEnthalpy(t);
        QVERIFY(value);
        // The 5e-7 tolerance covers the rounding of the six-decimal expected values; on failure
        // the actual value is printed.
        QVERIFY2(qAbs(*value - h) < 5e-7, qPrintable(QString::number(*value, 'g', 10)));
    }

    void enthalpyOutsideTheTable()
    {
        QVERIFY(!WaterEnthalpy(-1));
        QVERIFY(!WaterEnthalpy(162));
        // Even a hundredth of a degree below the first point gives no value.
        QVERIFY(!WaterEnthalpy(-0.01));
    }

    void rowValue_data()
    {
        QTest::addColumn<float>("m1");
        QTest::addColumn<float>("m2");
        QTest::addColumn<double>("tcw");
        QTest::addColumn<double>("txw");
        QTest::addColumn<QString>("qk1");
        // The expected values fit (M1 − M2)·(h(TCW) − h(TXW)): 2·(0.021802 − 0.067450) ≈ −0.0913
        // gives −0.09, swapping the masses flips the sign, and −10·(0.067450 − 0.021802) ≈ −0.456
        // gives −0.46.
        QTest::newRow("TXW 15.9, TCW 5") << 100.0f << 98.0f << 5.0 << 15.9 << QStringLiteral("-0.09");
        QTest::newRow("equal temperatures") << 100.0f << 98.0f << 20.0 << 20.0 << QStringLiteral("0.00");
        QTest::newRow("M2 above M1, TCW below TXW") << 98.0f << 100.0f << 5.0 << 15.9 << QStringLiteral("0.09");
        QTest::newRow("M2 above M1, TCW above TXW") << 90.0f << 100.0f << 15.9 << 5.0 << QStringLiteral("-0.46");
    }
    void rowValue()
    {
        QFETCH(float, m1);
        QFETCH(float, m2);
        QFETCH(double, tcw);
        QFETCH(double, txw);
        QFETCH(QString, qk1);
        // The enthalpies go in as floats, as they do to CorrectArchiveHeat elsewhere in these
        // tests.
        const double v = HeatCorrectionValue(m1, m2, float(*WaterEnthalpy(tcw)), float(*WaterEnthalpy(txw)));
        QCOMPARE(Formats::fixed(v, 2), qk1);
    }

    // Only the period's rows change, daily pass first; each pass writes
    // only its own kind, and the hour is part of the hourly key.
    void passesTouchThePeriodOnly()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter("5", 15.9);
        // Masses differing by 2 give −0.09 and by 10 give −0.46, as in rowValue.
        addRow(kTable, archiveRow(kJan10, "D", 0, 100, 70, 98, 40));
        addRow(kTable, archiveRow(kJan11, "D", 0, 50, 70, 40, 40));
        addRow(kTable, archiveRow(kJan12, "D", 0, 100, 70, 50, 40)); // after the period
        addRow(kTable, archiveRow(kJan10, "H", 7, 10, 70, 8, 40));
        addRow(kTable, archiveRow(kJan10, "H", 8, 12, 70, 2, 40));
        GaugeHost host;
        // One queued Yes answers the confirmation that the current window asks.
        messages.answers = {true};
        RunHeatCorrection(selection(ArchiveSelection::Window::Current, kJan10, kJan11), host);
        QCOMPARE(messages.texts, (QStringList{kConfirm, kDailyDone, kHourlyDone}));
        // Jan 12 lies after the period and keeps NULL; the two hourly rows of one date get
        // different values, so they are told apart by hour.
        QCOMPARE(corrections(), (QStringList{
                                    "D 2024-01-10 0: -0.09",
                                    "D 2024-01-11 0: -0.46",
                                    "D 2024-01-12 0: -",
                                    "H 2024-01-10 7: -0.09",
                                    "H 2024-01-10 8: -0.46",
                                }));
        // The gauge starts at 0, reaches 100 and is reset to 0 at the end.
        QCOMPARE(host.progress.first(), 0);
        QVERIFY(host.progress.contains(100));
        QCOMPARE(host.progress.last(), 0);
    }

    void periodWithoutRowsOfAKind_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("texts");
        const int current = int(ArchiveSelection::Window::Current), older = int(ArchiveSelection::Window::Older);
        QTest::newRow("current, daily only") << current << "D" << QStringList{kDailyDone, kNoHourly};
        QTest::newRow("current, hourly only") << current << "H" << QStringList{kNoDailyCurrent, kHourlyDone};
        QTest::newRow("older, hourly only") << older << "H" << QStringList{kNoDailyOlder, kHourlyDone};
    }
    void periodWithoutRowsOfAKind()
    {
        QFETCH(int, window);
        QFETCH(QString, type);
        QFETCH(QStringList, texts);
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter("5", 15.9);
        addRow(kTable, archiveRow(kJan10, type, 3, 100, 70, 98, 40));
        GaugeHost host;
        // Calling CorrectArchiveHeat directly skips the confirmation, so only the two pass
        // messages appear.
        CorrectArchiveHeat(kSerial, float(*WaterEnthalpy(5)), float(*WaterEnthalpy(15.9)),
                           {ArchiveSelection::Window(window), kJan10, kJan10}, host);
        QCOMPARE(messages.texts, texts);
        // The single row, daily or hourly, is corrected even though its hour is 3.
        QCOMPARE(corrections().first().section(": ", 1), QStringLiteral("-0.09"));
    }

    // A start after the end selects nothing: both messages, no change.
    void reversedPeriod()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter("5", 15.9);
        addRow(kTable, archiveRow(kJan10, "D", 0, 100, 70, 98, 40));
        GaugeHost host;
        // The enthalpies are plain numbers because no row is ever reached.
        CorrectArchiveHeat(kSerial, 0.02f, 0.06f, {ArchiveSelection::Window::Current, kJan11, kJan10}, host);
        QCOMPARE(messages.texts, (QStringList{kNoDailyCurrent, kNoHourly}));
        QCOMPARE(corrections(), QStringList{"D 2024-01-10 0: -"});
    }

    // A row whose update fails keeps its Qk1; the pass says how many rows
    // it left instead of reporting the correction as done.
    void failedUpdatesAreReported()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter("5", 15.9);
        addRow(kTable, archiveRow(kJan10, "D", 0, 100, 70, 98, 40));
        QVariantMap locked = archiveRow(kJan11, "D", 0, 13, 70, 10, 40);
        locked.insert("Qk1", 1.5);
        addRow(kTable, locked);
        addRow(kTable, archiveRow(kJan10, "H", 1, 13, 70, 10, 40));
        // The trigger aborts any update of a row whose M1 is 13, so the Jan 11 daily row and the
        // only hourly row fail while the Jan 10 daily row succeeds.
        db::Database::exec("create trigger refuse before update on " + kTable +
                           " when old.M1 = 13 begin select raise(abort, 'refused'); end");
        GaugeHost host;
        CorrectArchiveHeat(kSerial, float(*WaterEnthalpy(5)), float(*WaterEnthalpy(15.9)),
                           {ArchiveSelection::Window::Current, kJan10, kJan11}, host);
        QCOMPARE(messages.texts,
                 (QStringList{"Коррекция тепла в суточном архиве проведена не для всех записей: не записано 1 из 2",
                              "Коррекция тепла в часовом архиве проведена не для всех записей: не записано 1 из 1"}));
        QCOMPARE(corrections(), (QStringList{"D 2024-01-10 0: -0.09", "D 2024-01-11 0: 1.50", "H 2024-01-10 1: -"}));
        // With a failed row the gauge never shows 100, but it is still reset to 0.
        QVERIFY(!host.progress.contains(100));
        QCOMPARE(host.progress.last(), 0);
    }

    // A correction past the 32-bit range is no number: stored as NULL, the
    // row named once; the rows beside it are corrected as ever.
    void overflowIsStoredAsNull_data()
    {
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("named");
        const double top = std::numeric_limits<float>::max();
        // Each mass fits a float, but M1 − M2 is 2·max in size, beyond the float range, so the
        // correction is no number.
        QTest::newRow("masses at opposite limits") << -top << top << "-" << true;
        QTest::newRow("masses at opposite limits, other sign") << top << -top << "-" << true;
        QTest::newRow("infinite stored mass") << std::numeric_limits<double>::infinity() << 1.0 << "-" << true;
        // Equal masses cancel to 0 however large they are, so no row is named.
        QTest::newRow("equal masses at the limit") << top << top << "0.00" << false;
        // 1e37·(h(150) − h(0)) still fits a float and is stored in full.
        QTest::newRow("a large mass that fits") << 1e37 << 0.0 << "6316530540455640000000000000000000000.00" << false;
    }
    void overflowIsStoredAsNull()
    {
        QFETCH(double, m1);
        QFETCH(double, m2);
        QFETCH(QString, stored);
        QFETCH(bool, named);
        TempDataFolder folder;
        RecordingMessages messages;
        // TCW 150 and TXW 0 make the factor about 0.63, so Jan 10's mass difference of 2 gives
        // 1.26.
        prepareMeter("150", 0.0);
        addRow(kTable, archiveRow(kJan10, "D", 0, 100, 70, 98, 40));
        QVariantMap huge = archiveRow(kJan11, "D", 0, 0, 70, 0, 40);
        huge.insert({{"M1", m1}, {"M2", m2}, {"Qk1", 1.5}});
        addRow(kTable, huge);
        GaugeHost host;
        CorrectArchiveHeat(kSerial, float(*WaterEnthalpy(150)), float(*WaterEnthalpy(0)),
                           {ArchiveSelection::Window::Current, kJan10, kJan11}, host);
        QStringList texts{kDailyDone, kNoHourly};
        // The named row's date appears in dd.mm.yyyy form, before the pass's done message.
        if (named)
            texts.prepend("Коррекция тепла не является числом и записана пустой в суточном архиве: 11.01.2024");
        QCOMPARE(messages.texts, texts);
        QCOMPARE(corrections(), (QStringList{"D 2024-01-10 0: 1.26", "D 2024-01-11 0: " + stored}));
    }

    // An hourly row without an hour keeps its Qk1, and the real hour 0 of
    // its day gets the correction of its own masses, not of that row's.
    void hourlessRowChangesNothing_data()
    {
        QTest::addColumn<QVariant>("hour");
        // A NULL hour and one that is no number both leave the row unwritten and counted.
        QTest::newRow("NULL hour") << QVariant();
        QTest::newRow("hour that is no number") << QVariant("xx");
    }
    void hourlessRowChangesNothing()
    {
        QFETCH(QVariant, hour);
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter("5", 15.9);
        QVariantMap hourless = archiveRow(kJan10, "H", hour, 50, 70, 40, 40);
        hourless.insert("Qk1", 3.33);
        addRow(kTable, hourless);
        // This real hour-0 row has masses 100 and 98, giving −0.09; the hourless row's 50 and 40
        // would give −0.46.
        addRow(kTable, archiveRow(kJan10, "H", 0, 100, 70, 98, 40));
        GaugeHost host;
        CorrectArchiveHeat(kSerial, float(*WaterEnthalpy(5)), float(*WaterEnthalpy(15.9)),
                           {ArchiveSelection::Window::Current, kJan10, kJan10}, host);
        QCOMPARE(messages.texts,
                 (QStringList{kNoDailyCurrent,
                              "Коррекция тепла в часовом архиве проведена не для всех записей: не записано 1 из 2"}));
        const QStringList rows = corrections();
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].endsWith(": 3.33"));
        QCOMPARE(rows[1], QStringLiteral("H 2024-01-10 0: -0.09"));
    }

    // The command's checks: each ends it with its message and writes nothing.
    void commandChecks_data()
    {
        // Each check stops the command with exactly one message, and no row is written.
        QTest::addColumn<QVariant>("tcw");
        QTest::addColumn<QVariant>("txw");
        QTest::addColumn<bool>("secondSubscriber");
        QTest::addColumn<QString>("message");
        QTest::newRow("no TXW") << QVariant("5") << QVariant() << false
                                << QStringLiteral("Не задана темепература , на которую надо корректировать данные ");
        QTest::newRow("two subscribers of the meter")
            << QVariant("5") << QVariant(15.9) << true << QStringLiteral("Нарушена целостность базы данных");
        // 162 lies above the table's last point, 161.9, and −1 below its first, so the enthalpy
        // cannot be found.
        QTest::newRow("TXW above the table") << QVariant("5") << QVariant(162.0) << false
                                             << QStringLiteral("Ошибка в интерполяционном вычислении энтальпии");
        QTest::newRow("TCW below the table") << QVariant("-1") << QVariant(15.9) << false
                                             << QStringLiteral("Ошибка в интерполяционном вычислении энтальпии");
        QTest::newRow("TCW not a number") << QVariant("XX") << QVariant(15.9) << false
                                          << QStringLiteral("Температура заглушки теплосчётчика (TCW) не число: XX");
    }
    void commandChecks()
    {
        QFETCH(QVariant, tcw);
        QFETCH(QVariant, txw);
        QFETCH(bool, secondSubscriber);
        QFETCH(QString, message);
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter(tcw, txw);
        if (secondSubscriber)
            addSubscriber(QStringLiteral("Школа 2"), QStringLiteral("Ленина 2"), {{"zavnom", kSerial}});
        addRow(kTable, archiveRow(kJan10, "D", 0, 100, 70, 98, 40));
        GaugeHost host;
        // The older window is used, so no confirmation comes before the check's message.
        RunHeatCorrection(selection(ArchiveSelection::Window::Older, kJan10, kJan10), host);
        QCOMPARE(messages.texts, QStringList{message});
        QCOMPARE(corrections(), QStringList{"D 2024-01-10 0: -"});
    }

    // The current window asks first and does nothing on No; the older one
    // corrects without asking.
    void confirmation()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepareMeter("5", 15.9);
        addRow(kTable, archiveRow(kJan10, "D", 0, 100, 70, 98, 40));
        GaugeHost host;
        RunHeatCorrection(selection(ArchiveSelection::Window::Current, kJan10, kJan10), host);
        // No answer is queued, so the question counts as answered No and nothing changes.
        QCOMPARE(messages.texts, QStringList{kConfirm});
        QCOMPARE(corrections(), QStringList{"D 2024-01-10 0: -"});
        messages.texts.clear();
        // The older window asks nothing and corrects straight away.
        RunHeatCorrection(selection(ArchiveSelection::Window::Older, kJan10, kJan10), host);
        QCOMPARE(messages.texts, (QStringList{kDailyDone, kNoHourly}));
        QCOMPARE(corrections(), QStringList{"D 2024-01-10 0: -0.09"});
    }
};

QTEST_MAIN(tst_HeatCorrection)
#include "tst_heatcorrection.moc"
