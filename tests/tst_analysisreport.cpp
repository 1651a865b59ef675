// The consumption analysis report: heat-unit heads by flag and version,
// the number formats of both windows' reports, totals over every row and
// the head repeated on every page.

#include "reportfixture.h"
#include "reports/analysisreport.h"
#include "reports/archivereports.h"

#include <QTest>

using namespace report;
using Window = ArchiveSelection::Window;
// The declaration lets Window be a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(Window)

class tst_AnalysisReport : public QObject {
    Q_OBJECT
private slots:
    void heads_data();
    void heads();
    void numbers_data();
    void numbers();
    void rowsAndTotals_data();
    void rowsAndTotals();
    void manyPages();
    void fromTableKerbo();
};

// GCal headings appear only for the flag "9C". In the older window they also need version 2.0 or
// later, so 1.5 and 1.9 give GJ. "09C" shows that the flag is compared whole, not by its ending.
void tst_AnalysisReport::heads_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("nvers");
    QTest::addColumn<bool>("gcal");
    QTest::newRow("9C, 3.5") << Window::Current << "9C"
                             << "3.5" << true;
    QTest::newRow("XX, 3.5") << Window::Current << "XX"
                             << "3.5" << false;
    QTest::newRow("older 9C, 1.5") << Window::Older << "9C"
                                   << "1.5" << false;
    QTest::newRow("older 9C, 1.9") << Window::Older << "9C"
                                   << "1.9" << false;
    QTest::newRow("older 9C, 2.0") << Window::Older << "9C"
                                   << "2.0" << true;
    QTest::newRow("older 9C, 2.1") << Window::Older << "9C"
                                   << "2.1" << true;
    QTest::newRow("the whole flag counts") << Window::Current << "09C"
                                           << "3.5" << false;
}

void tst_AnalysisReport::heads()
{
    QFETCH(Window, window);
    QFETCH(QString, flag);
    QFETCH(QString, nvers);
    QFETCH(bool, gcal);
    // There is no subscriber and there are no rows, so the page header alone is checked on the
    // single laid-out page.
    const Report r = buildAnalysisReport(window, {}, flag, nvers, {});
    const QStringList head = layout({r}).first().texts(BandKind::PageHeader);
    QCOMPARE(head.contains(gcal ? "Qp, ГКал" : "Qp, ГДж"), true);
    QCOMPARE(head.contains(gcal ? "Qf,ГКал" : "Qf,ГДж"), true);
    // In neither window does the GJ heading take the spaced form "Qp ,ГДж".
    QVERIFY(!head.contains("Qp ,ГДж"));
    QCOMPARE(head.mid(0, 4), QStringList({"Дата", "Расчётные значения", "t1p ,°C", "t2p, °C"}));
}

void tst_AnalysisReport::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("text");
    // The cases show rounding to the given decimals (70.25 becomes 70,3), a space as the thousands
    // separator (1 234 567.89), and no grouping below a thousand (999.50).
    QTest::newRow("%2.1f comma") << 70.25 << 1 << "," << false << "70,3";
    QTest::newRow("%2.2f point") << -1.0 << 2 << "." << false << "-1.00";
    QTest::newRow("%2.2n") << 1234567.891 << 2 << "." << true << "1 234 567.89";
    QTest::newRow("%2.2n small") << 999.5 << 2 << "." << true << "999.50";
    QTest::newRow("%2.3f") << 20.0 << 3 << "." << false << "20.000";
}

void tst_AnalysisReport::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, separator);
    QFETCH(bool, thousands);
    QFETCH(QString, text);
    // Only the first character of the separator column is passed.
    QCOMPARE(analysisNumber(value, decimals, separator.at(0), thousands), text);
}

namespace {
// There are two days of kerbo values. The second has a negative qf and a large ecq, to show that
// they enter the totals unchanged.
QVector<QVariantMap> kerboRows()
{
    return {
        {{"tdate", "2024-01-01"},
         {"tp1", 80.04},
         {"tp2", 55.0},
         {"d", 12.5},
         {"tf1", 78.26},
         {"tf2", 50.0},
         {"qr", 10.0},
         {"qf", 9.5},
         {"ecq", 0.5},
         {"tn", -5.25}},
        {{"tdate", "2024-01-02"},
         {"tp1", 82.0},
         {"tp2", 56.0},
         {"d", 13.0},
         {"tf1", 80.0},
         {"tf2", 51.0},
         {"qr", 11.0},
         {"qf", -1.0},
         {"ecq", 12.0},
         {"tn", -7.0}},
    };
}
} // namespace

void tst_AnalysisReport::rowsAndTotals_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("block");
    // Mass: plain text in the current report, two decimals in the older;
    // the outdoor temperature the other way round. Qf -1 counts in the total.
    QTest::newRow("current") << Window::Current << "2024.01.01|80.0|55.0|10.00|12.5|78.3|50.0|9.50|0.50|-5.3"
                             << "Всего:|Среднее:|21,00|25,50|8,50|12.50|81,0|55,5|79,1|50,5"
                             << "Абонент : Школа 5|Адрес : ул. Мира, 1|Среднечасовая нагрузка Qот  = 0.25 ,ГКал|"
                                "Расчётная температура воздуха в помещение 18|Расчётный расход, т :  20.000";
    QTest::newRow("older") << Window::Older << "2024.01.01|80.0|55.0|10.00|12.50|78.3|50.0|9.50|0.50|-5.25"
                           << "Всего :|Среднее :|21.00|25.50|8.50|12.50|81.0|55.5|79,1|50.5"
                           << "Абонент : Школа 5|Адрес абонента : ул. Мира, 1|Среднечасовая нагрузка Qот  = 0.25 "
                              ",ГКал|Расчётная температура в помещении,°C  18|Расчётный расход, т  20.000";
}

void tst_AnalysisReport::rowsAndTotals()
{
    QFETCH(Window, window);
    QFETCH(QString, firstRow);
    QFETCH(QString, summary);
    QFETCH(QString, block);
    AnalysisSubscriber who{"Школа 5", "ул. Мира, 1", 0.25, 18.0, 20.0};
    const QVector<Page> pages = layout({buildAnalysisReport(window, who, "XX", "3.5", kerboRows())});
    // Two rows fit on one page. Each row has ten detail texts in the order date, tp1, tp2, qr, d,
    // tf1, tf2, qf, ecq, tn.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].texts(BandKind::Detail).mid(0, 10).join('|'), firstRow);
    // Text 17 is the second row's qf: index 10 is its date and index 7 of the row is qf, so -1 is
    // shown as "-1.00".
    QCOMPARE(pages[0].texts(BandKind::Detail).at(17), QString("-1.00"));
    // The totals are qr 10+11=21, d 12.5+13=25.5, qf 9.5-1=8.5 and ecq 0.5+12=12.5. The averages
    // are tp1 (80.04+82)/2 → 81.0, tp2 55.5, tf1 (78.26+80)/2 → 79.1 and tf2 50.5. Their
    // separators differ between the windows as the data rows show.
    QCOMPARE(pages[0].texts(BandKind::Summary).join('|'), summary);
    QCOMPARE(pages[0].texts(BandKind::Title).join('|'), block);
    QCOMPARE(pages[0].texts(BandKind::Overlay), QStringList("Анализ потребления ТЭ  на отопление (ГВС)"));
}

// 120 copies of one row must spread over at least three pages. Every page repeats the overlay
// title and the GCal head and has its 1-based number as footer. The title block appears only on
// the first page and the summary only on the last.
void tst_AnalysisReport::manyPages()
{
    QVector<QVariantMap> rows;
    for (int i = 0; i < 120; ++i)
        rows << kerboRows().first();
    // Version 3.0 in the current window with flag 9C gives GCal.
    const QVector<Page> pages = layout({buildAnalysisReport(Window::Current, {}, "9C", "3.0", rows)});
    QVERIFY(pages.size() >= 3);
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].texts(BandKind::Overlay).size(), 1);
        QVERIFY(pages[p].texts(BandKind::PageHeader).contains("Qp, ГКал"));
        QVERIFY(pages[p].texts(BandKind::PageHeader).contains("Qf,ГКал"));
        QCOMPARE(pages[p].texts(BandKind::PageFooter), QStringList(QString::number(p + 1)));
        QCOMPARE(pages[p].texts(BandKind::Title).isEmpty(), p > 0);
        QCOMPARE(pages[p].texts(BandKind::Summary).isEmpty(), p < pages.size() - 1);
    }
}

void tst_AnalysisReport::fromTableKerbo()
{
    TempDataFolder folder;
    RecordingMessages messages;
    CapturedPreview preview;
    NoWindowHost host;
    ReportDatabase base;
    db::Database::createIfMissing(TDataModule1::kKerbo, TDataModule1::kerboDef());
    db::Database::createIfMissing(TDataModule1::kDesign, TDataModule1::designDef());
    addRow(TDataModule1::kDesign, {{"name", "Школа 5"}, {"adress", "ул. Мира, 1"}, {"TP", 20.0}, {"TV", -26.0}});
    // The rows go in out of date order, so the first detail text being 2024.01.01 shows that the
    // report sorts by date.
    addRow(TDataModule1::kKerbo, {{"tdate", QDate(2024, 1, 2)}, {"Qf", 2.0}});
    addRow(TDataModule1::kKerbo, {{"tdate", QDate(2024, 1, 1)}, {"Qf", 1.0}});
    ArchiveSelection sel = ReportDatabase::selection();
    sel.meter = {{"flag", "9C"}, {"nvers", "3.5"}};
    runAnalysisReport(sel, host);
    // A successful run raises no message and previews exactly once.
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(preview.shown, 1);
    const Page &page = preview.pages.first();
    QCOMPARE(page.texts(BandKind::Detail).first(), QString("2024.01.01")); // by date
    // With the design and subscriber rows added, the title shows a room temperature of 20 and a
    // design flow of 20.000.
    QVERIFY(page.texts(BandKind::Title).contains("Расчётная температура воздуха в помещение 20"));
    QVERIFY(page.texts(BandKind::Title).contains("Расчётный расход, т :  20.000"));
    QVERIFY(page.texts(BandKind::PageHeader).contains("Qp, ГКал"));

    // Without the kerbo table the report's read fails. That failure ends as one "Поймано
    // исключение :" message, and no second preview is shown, so shown stays 1.
    db::Database::dropTable(TDataModule1::kKerbo);
    runAnalysisReport(sel, host);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().startsWith("Поймано исключение :"));
    QCOMPARE(preview.shown, 1);
}

// QTEST_MAIN supplies main(), which runs each private slot, feeding every test from its _data
// slot's rows.
QTEST_MAIN(tst_AnalysisReport)
#include "tst_analysisreport.moc"
