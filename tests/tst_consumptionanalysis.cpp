// Heat-consumption analysis: the formulas of a day, the design flow, and a
// run over prepared subscriber, meter, archive and outdoor-temperature
// tables, with every message that ends it.

#include "archivefixture.h"
#include "compute/consumptionanalysis.h"
#include "data/designparameters.h"
#include "platform/formats.h"
#include "sqlrows.h"
#include "testsupport.h"
#include "views/reportpreview.h"

#include <QTest>
#include <limits>

namespace {
// kTable is kSerial with an rk prefix; the selection passes only the serial, so the run has to
// find the archive under this name.
const QString kSerial = QStringLiteral("12345678");
const QString kTable = QStringLiteral("rk12345678");
const QString kName = QStringLiteral("Школа");
const QString kAdress = QStringLiteral("Ленина 1");
const QDate kJan10(2024, 1, 10), kJan11(2024, 1, 11), kJan12(2024, 1, 12);
using Window = ArchiveSelection::Window;

// Design temperatures of 20 indoors and -32 outdoors give a 52-degree span. An outdoor -6 sits
// exactly halfway, which is why Qr is 1.25 there and 2.50 at Tn = TV. k picks the unit, as the row
// names in day_data put it: 4.186 for Gcal, 1 for GJ.
AnalysisDesign schedule(float k)
{
    AnalysisDesign d;
    d.TP = 20;
    d.TV = -32;
    d.k = k;
    return d;
}

// Subscriber, design values, meter and an archive of the current layout.
void prepare(const QVariant &tp, const QVariant &tv, const QVariant &d, const QString &flag = "9C",
             const QString &nvers = "3.7")
{
    // Creates each table the run reads, with the archive in the current layout even for the
    // older-window test.
    db::Database::createTable(TDataModule1::kAbonent, TDataModule1::abonentDef());
    db::Database::createTable(TDataModule1::kShetchik, TDataModule1::shetchikDef());
    db::Database::createTable(TDataModule1::kDesign, TDataModule1::designDef());
    db::Database::createTable(TDataModule1::kTemp, TDataModule1::tempDef());
    db::Database::createTable(kTable, TDataModule1::archiveNewDef());
    // The load goes into the subscriber's D field; an invalid QVariant leaves it empty, and
    // checksBeforeTheTable expects that to stop the run.
    addSubscriber(kName, kAdress, {{"zavnom", kSerial}, {"D", d}});
    // An invalid tv leaves TV NULL, which the run treats as -32, as currentWindowRun shows.
    addRow(TDataModule1::kDesign, {{"name", kName}, {"adress", kAdress}, {"TP", tp}, {"TV", tv}});
    addRow(TDataModule1::kShetchik, {{"zavnom", kSerial}, {"nvers", nvers}, {"flag", flag}, {"variant", "1"}});
}

void addDay(const QDate &date, const QVariant &outdoor, double m1, const QVariant &qk)
{
    // The temperatures 80.04 and 55.06 reappear in kerbo as Tf1 80.0 and Tf2 55.1, rounded to one
    // decimal; m1 reappears as the day's D.
    QVariantMap row = archiveRow(date, "D", 0, m1, 80.04, m1 - 1, 55.06);
    // Q1 - Q2 = 2 is the meter heat the older window uses for variant 1, while the current window
    // uses Qk. An invalid Qk leaves it NULL, so the day's Qf becomes -1.
    row.insert({{"Qk", qk}, {"Q1", 3.0}, {"Q2", 1.0}});
    addRow(kTable, row);
    // Without an outdoor temperature the day gets no row in the temperature table, and the run
    // leaves that day out.
    if (outdoor.isValid())
        addRow(TDataModule1::kTemp, {{"tdate", date}, {"Temp", outdoor}});
}

ArchiveSelection selection(Window window, const QString &variant = "1")
{
    ArchiveSelection s;
    s.window = window;
    s.zavnom = kSerial;
    s.name = kName;
    s.adress = kAdress;
    // The run reads the variant from this map, not from the meter table, so the variant checks
    // change it only here.
    s.meter = {{"variant", variant}};
    // The period runs from kJan10 to kJan12. In currentWindowRun a day on the 12th is kept and one
    // on the 13th is dropped, so both ends are inclusive.
    s.archiveFrom = kJan10;
    s.archiveTo = kJan12;
    return s;
}

// Runs the analysis and keeps what the report would print: the rows of
// kerbo as "date Tp1 Tp2 D Tf1 Tf2 Qr Qf EcQ Tn".
struct Run {
    QStringList report;
    bool reportShown = false;
    GaugeHost host;

    // The report callback is the only moment kerbo holds data. The run drops the table afterwards,
    // so the rows are copied here and never read later.
    explicit Run(const ArchiveSelection &s)
    {
        RunConsumptionAnalysis(s, host, [this] {
            reportShown = true;
            for (const auto &r : selectRows("select * from kerbo order by tdate")) {
                QStringList cols{r.value("tdate").toString()};
                for (const char *c : {"Tp1", "Tp2", "D", "Tf1", "Tf2", "Qr", "Qf", "EcQ", "Tn"})
                    cols << Formats::fixed(r.value(c).toDouble(), 2);
                report << cols.join(' ');
            }
        });
    }
};

// DR is the design flow the run writes back to the subscriber; it stays NULL when a check stops
// the run.
double storedDR() { return db::Database::scalar("select DR from abonent")->toDouble(); }
} // namespace

class tst_ConsumptionAnalysis : public QObject {
    Q_OBJECT
private slots:
    void day_data()
    {
        QTest::addColumn<float>("k");
        QTest::addColumn<float>("Tn");
        QTest::addColumn<float>("Qf");
        QTest::addColumn<QString>("Tp1");
        QTest::addColumn<QString>("Tp2");
        QTest::addColumn<QString>("Qr");
        QTest::addColumn<QString>("EcQ");
        const float gcal = 4.186f;
        // EcQ is Qr minus Qf: 1.25 - 1.0 = 0.25 here. In the GJ row it is 5.23 - 5.0 = 0.23, where
        // Qr is 1.25 × 4.186.
        QTest::newRow("Gcal, Tn -6") << gcal << -6.0f << 1.0f << "62.1"
                                     << "49.6"
                                     << "1.25"
                                     << "0.25";
        QTest::newRow("GJ, Tn -6") << 1.0f << -6.0f << 5.0f << "62.1"
                                   << "49.6"
                                   << "5.23"
                                   << "0.23";
        // A negative Qf means there is no meter heat, so the whole of Qr is counted as economy.
        QTest::newRow("no meter heat") << gcal << -6.0f << -1.0f << "62.1"
                                       << "49.6"
                                       << "1.25"
                                       << "1.25";
        // At Tn = TP both curve temperatures fall to the room's 20 and no heat is due; at Tn = TV
        // they reach 95 and 70.
        QTest::newRow("Tn = TP") << gcal << 20.0f << 0.0f << "20.0"
                                 << "20.0"
                                 << "0.00"
                                 << "0.00";
        QTest::newRow("Tn = TV") << gcal << -32.0f << 0.0f << "95.0"
                                 << "70.0"
                                 << "2.50"
                                 << "2.50";
    }
    void day()
    {
        QFETCH(float, k);
        QFETCH(float, Tn);
        QFETCH(float, Qf);
        // The 100 is the day's mass. At this Tn, Qr is D/80 both here (100 gives 1.25) and in the
        // float-maximum row of overflowIsStoredAsNull.
        const auto d = AnalyseDay(schedule(k), Tn, 100, Qf);
        QVERIFY(d);
        QTEST(Formats::fixed(d->Tp1, 1), "Tp1");
        QTEST(Formats::fixed(d->Tp2, 1), "Tp2");
        QTEST(Formats::fixed(d->Qr, 2), "Qr");
        QTEST(Formats::fixed(d->EcQ, 2), "EcQ");
    }

    // No real value: equal design temperatures, or a day warmer than the room.
    void dayWithoutValue()
    {
        // A day of 20.5 is warmer than the 20 room. With TV = TP the span is zero, so there is no
        // result even at Tn = TP.
        QVERIFY(!AnalyseDay(schedule(1), 20.5f, 100, 0));
        AnalysisDesign equal = schedule(1);
        equal.TV = equal.TP;
        QVERIFY(!AnalyseDay(equal, -6, 100, 0));
        QVERIFY(!AnalyseDay(equal, equal.TP, 100, 0));
    }

    void designFlow()
    {
        // A load of 0.5 gives 20, that is 40 per unit of load; with false the same flow is
        // multiplied by 4.186, giving 83.72.
        QCOMPARE(DesignFlow(0.5f, true), 20.0f);
        QVERIFY(qAbs(DesignFlow(0.5f, false) - 83.72) < 1e-4);
    }

    // Only days with an outdoor temperature, in date order; D is the day's
    // mass; a missing Qk is -1 with the whole design heat as economy; DR is
    // stored; kerbo is gone afterwards.
    void currentWindowRun()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepare(20.0, QVariant(), 0.5); // TV null: -32
        // Jan11 lacks an outdoor temperature and is missing from the report. Jan12 lacks Qk, so it
        // shows Qf -1 with EcQ equal to Qr.
        addDay(kJan12, -6.0, 100, QVariant());
        addDay(kJan11, QVariant(), 100, 1.0);
        addDay(kJan10, -6.0, 100, 1.0);
        addDay(QDate(2024, 1, 13), -6.0, 100, 1.0); // after the period
        Run run(selection(Window::Current));
        QVERIFY(messages.texts.isEmpty());
        QVERIFY(run.reportShown);
        QCOMPARE(run.report, (QStringList{
                                 "2024-01-10 62.10 49.60 100.00 80.00 55.10 1.25 1.00 0.25 -6.00",
                                 "2024-01-12 62.10 49.60 100.00 80.00 55.10 1.25 -1.00 1.25 -6.00",
                             }));
        // DR 20 equals DesignFlow(0.5, true), the value the current window stores.
        QCOMPARE(storedDR(), 20.0);
        QVERIFY(!db::Database::tableExists("kerbo"));
        // The gauge must reach 100 and be reset to 0 once the run ends.
        QVERIFY(run.host.progress.contains(100));
        QCOMPARE(run.host.progress.last(), 0);
    }

    // Start-up registers the command; the current-subscriber cursor shows
    // the design flow the run stored.
    void registeredAtStartUp()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepare(20.0, -32.0, 0.5);
        addDay(kJan10, -6.0, 100, 1.0);
        // Building the forms performs start-up, which registers both archive commands. QueryTable1
        // is opened before the run, so the DR check shows the cursor picks up the value the run
        // stored.
        FormsFixture forms;
        DataModule1->QueryTable1->open();
        QVERIFY(archiveCommands().heatCorrection);
        QVERIFY(archiveCommands().consumptionAnalysis);
        // The registered report previews the analysis; keep what it shows.
        int previews = 0;
        const ReportPreview shown = reportPreview();
        // The preview is swapped for a counter and restored before any check, so a failing check
        // cannot leave the counter installed for later tests.
        reportPreview() = [&previews](const QVector<report::Report> &reports, QWidget *) {
            previews += int(reports.size());
        };
        GaugeHost host;
        archiveCommands().consumptionAnalysis(selection(Window::Current), host);
        reportPreview() = shown;
        QVERIFY(messages.texts.isEmpty());
        QCOMPARE(previews, 1);
        QCOMPARE(DataModule1->QueryTable1->asFloat("DR"), 20.0);
    }

    // The older window: Q1 - Q2 for variant 1, Gcal only from version 2.0.
    void olderWindowRun()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        // nvers 1.5 is below 2.0, so the older window gives the GJ results: Qr 5.23, Qf = Q1 - Q2
        // = 2, EcQ 3.23 and DR 83.72.
        prepare(20.0, -32.0, 0.5, "9C", "1.5");
        addDay(kJan10, -6.0, 100, QVariant());
        Run run(selection(Window::Older));
        QVERIFY(messages.texts.isEmpty());
        QCOMPARE(run.report, QStringList{"2024-01-10 62.10 49.60 100.00 80.00 55.10 5.23 2.00 3.23 -6.00"});
        QVERIFY(qAbs(storedDR() - 83.72) < 1e-4);
    }

    // A day warmer than the room is left out and named; the others stay.
    void warmDayIsReported()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        prepare(20.0, -32.0, 0.5);
        addDay(kJan10, -6.0, 100, 1.0);
        // 21.5 is above the room's 20; the message names the day in dd.MM.yyyy form.
        addDay(kJan11, 21.5, 100, 1.0);
        Run run(selection(Window::Current));
        QCOMPARE(messages.texts, QStringList{"Не проанализированы дни, когда температура наружного воздуха выше "
                                             "температуры воздуха в помещении: 11.01.2024"});
        QCOMPARE(run.report.size(), 1);
        QVERIFY(run.report.first().startsWith("2024-01-10"));
    }

    // A value past the 32-bit range is no number: it goes into kerbo and DR
    // as NULL ("-" below), and one message names what was left blank.
    void overflowIsStoredAsNull_data()
    {
        QTest::addColumn<double>("load");
        QTest::addColumn<double>("outdoor");
        QTest::addColumn<double>("mass");
        QTest::addColumn<double>("heat");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("blank");
        const QString prefix = "Значения, которые не являются числом, записаны пустыми: ";
        // Only DR overflows here; the day's row is unchanged because Qr does not depend on the
        // load.
        QTest::newRow("design load of 1e308")
            << 1e308 << -6.0 << 100.0 << 1.0 << "62.1 49.6 100.00 80.0 55.1 1.25 1.00 0.25 -6.0"
            << prefix + "расчётный расход DR абонента";
        // A mass past the float range blanks D and the values computed from it, Qr and EcQ, while
        // Qf from the meter stays.
        QTest::newRow("300-digit supply mass")
            << 0.5 << -6.0 << 1e300 << 1.0 << "62.1 49.6 - 80.0 55.1 - 1.00 - -6.0" << prefix + "день 10.01.2024";
        QTest::newRow("infinite meter heat")
            << 0.5 << -6.0 << 100.0 << std::numeric_limits<double>::infinity()
            << "62.1 49.6 100.00 80.0 55.1 1.25 - - -6.0" << prefix + "день 10.01.2024";
        // An outdoor 1e300 is above the room temperature, yet the day is not dropped as a warm
        // day; it is blanked along with Tn and the values derived from it.
        QTest::newRow("300-digit outdoor temperature")
            << 0.5 << 1e300 << 100.0 << 1.0 << "- - 100.00 80.0 55.1 - 1.00 - -" << prefix + "день 10.01.2024";
        // Float max itself still fits: there are no blanks and no message, and Qr = 3.4028e38 / 80
        // = 4.2535e36.
        QTest::newRow("mass at the 32-bit limit fits")
            << 0.5 << -6.0 << double(std::numeric_limits<float>::max()) << 1.0
            << "62.1 49.6 340282346638529000000000000000000000000.00 80.0 55.1 "
               "4253529332981610000000000000000000000.00 "
               "1.00 4253529332981610000000000000000000000.00 -6.0"
            << "";
    }
    void overflowIsStoredAsNull()
    {
        QFETCH(double, load);
        QFETCH(double, outdoor);
        QFETCH(double, mass);
        QFETCH(double, heat);
        QFETCH(QString, row);
        QFETCH(QString, blank);
        TempDataFolder folder;
        RecordingMessages messages;
        prepare(20.0, -32.0, load);
        addDay(kJan10, outdoor, mass, heat);
        QStringList stored;
        // Reads the single kerbo row inside the report callback, while the table still exists;
        // NULL columns print as a dash.
        const auto storedRow = [&stored] {
            const QVariantMap r = selectRows("select * from kerbo").value(0);
            const QList<std::pair<const char *, int>> columns{
                {"Tp1", 1}, {"Tp2", 1}, {"D", 2}, {"Tf1", 1}, {"Tf2", 1}, {"Qr", 2}, {"Qf", 2}, {"EcQ", 2}, {"Tn", 1}};
            for (const auto &[column, decimals] : columns) {
                const QVariant v = r.value(QString::fromLatin1(column));
                stored << (v.isNull() ? QStringLiteral("-") : Formats::fixed(v.toDouble(), decimals));
            }
        };
        GaugeHost host;
        RunConsumptionAnalysis(selection(Window::Current), host, storedRow);
        QCOMPARE(stored.join(' '), row);
        QCOMPARE(messages.texts, blank.isEmpty() ? QStringList() : QStringList{blank});
        // DR is NULL only when the load exceeds the float range; 1e38 lies between float max and
        // 1e308.
        QCOMPARE(db::Database::scalar("select DR from abonent")->isNull(), load > 1e38);
    }

    // Each check ends the run with its message, before the table and DR are
    // touched.
    void checksBeforeTheTable_data()
    {
        QTest::addColumn<QVariant>("tp");
        QTest::addColumn<QVariant>("tv");
        QTest::addColumn<QVariant>("d");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("message");
        const int current = int(Window::Current), older = int(Window::Older);
        QTest::newRow("no TP") << QVariant() << QVariant(-32.0) << QVariant(0.5) << current << "1"
                               << "Установите температуру воздуха в помещении";
        // The missing-load message differs by window: the current one asks for the average hourly
        // load, the older one for the design flow.
        QTest::newRow("no D, current") << QVariant(20.0) << QVariant(-32.0) << QVariant() << current << "1"
                                       << "Установите среднечасовую отопительную нагрузку";
        QTest::newRow("no D, older") << QVariant(20.0) << QVariant(-32.0) << QVariant() << older << "1"
                                     << "Установите расчётный расход теплоносителя";
        // A variant that is no number, 0 or 5 is rejected the same way; 1 is the variant every
        // passing run uses.
        QTest::newRow("variant no number") << QVariant(20.0) << QVariant(-32.0) << QVariant(0.5) << current << "X"
                                           << "Не известен вариант расчёта тепла";
        QTest::newRow("variant 5") << QVariant(20.0) << QVariant(-32.0) << QVariant(0.5) << current << "5"
                                   << "Не известен вариант расчёта тепла";
        QTest::newRow("variant 0") << QVariant(20.0) << QVariant(-32.0) << QVariant(0.5) << older << "0"
                                   << "Не известен вариант расчёта тепла";
        // TP and TV both at 0 give a zero span, the AnalyseDay case that returns no value.
        QTest::newRow("TP = TV") << QVariant(0.0) << QVariant(0.0) << QVariant(0.5) << current << "1"
                                 << "Расчётная температура наружного воздуха не должна быть равна температуре "
                                    "воздуха в помещении";
    }
    void checksBeforeTheTable()
    {
        QFETCH(QVariant, tp);
        QFETCH(QVariant, tv);
        QFETCH(QVariant, d);
        QFETCH(int, window);
        QFETCH(QString, variant);
        QFETCH(QString, message);
        TempDataFolder folder;
        RecordingMessages messages;
        prepare(tp, tv, d);
        addDay(kJan10, -6.0, 100, 1.0);
        Run run(selection(Window(window), variant));
        QCOMPARE(messages.texts, QStringList{message});
        QVERIFY(!run.reportShown);
        // The run stops before creating kerbo, so the table does not exist and DR stays NULL.
        QVERIFY(!db::Database::tableExists("kerbo"));
        QVERIFY(db::Database::scalar("select DR from abonent")->isNull());
    }

    // Checks after the table is emptied: kerbo stays, empty, no report.
    void checksAfterTheTable_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("outdoor");
        QTest::addColumn<int>("meters");
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<QString>("message");
        const int current = int(Window::Current), older = int(Window::Older);
        QTest::newRow("no outdoor temperature") << current << false << 1 << "3.7"
                                                << "Нет записей за исходный период времени. \nВозможно нет "
                                                   "данных по температуре наружного воздуха";
        // The added meter row carries only the serial, so the serial now matches two meter rows;
        // the expected text differs between the windows.
        QTest::newRow("two meter rows, current") << current << true << 2 << "3.7"
                                                 << "Ошибка в базе данных";
        QTest::newRow("two meter rows, older") << older << true << 2 << "2.1"
                                               << "Ошибка вбазе данных";
        // An empty nvers is no number, and the older window needs a number to pick the unit.
        QTest::newRow("version no number") << older << true << 1 << ""
                                           << "Ошибка в обращении к полям базе данных";
    }
    void checksAfterTheTable()
    {
        QFETCH(int, window);
        QFETCH(bool, outdoor);
        QFETCH(int, meters);
        QFETCH(QString, nvers);
        QFETCH(QString, message);
        TempDataFolder folder;
        RecordingMessages messages;
        prepare(20.0, -32.0, 0.5, "9C", nvers);
        if (meters > 1)
            addRow(TDataModule1::kShetchik, {{"zavnom", kSerial}});
        addDay(kJan10, outdoor ? QVariant(-6.0) : QVariant(), 100, 1.0);
        // A kerbo with a leftover row already exists. After the run it must be present and empty,
        // which shows these checks come after the table is cleared.
        db::Database::createTable("kerbo", TDataModule1::kerboDef());
        addRow("kerbo", {{"tdate", kJan10}}); // left by an earlier run
        Run run(selection(Window(window)));
        QCOMPARE(messages.texts, QStringList{message});
        QVERIFY(!run.reportShown);
        QVERIFY(db::Database::tableExists("kerbo"));
        QCOMPARE(db::Database::scalar("select count(*) from kerbo")->toInt(), 0);
        QVERIFY(db::Database::scalar("select DR from abonent")->isNull());
    }
};

QTEST_MAIN(tst_ConsumptionAnalysis)
#include "tst_consumptionanalysis.moc"
