// The Excel statement over an in-memory workbook: row values, sheet
// layout, sheet search, the export's outcomes and the command's checks.

#include "excelfixtures.h"
#include "testsupport.h"
#include "compute/korrectmv.h"
#include "reports/reportfolder.h"

#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Window = ArchiveSelection::Window;
// Declaring the metatype lets command_data use Window itself as a QTest column and QFETCH it back.
// The other data functions store the window as an int and cast it back with Window(window).
Q_DECLARE_METATYPE(ArchiveSelection::Window)

namespace {
// This is the sheet name every export in these tests is checked against. The monthSheetName row
// "may" shows that SheetNameFor maps any 2012-05 end date to it.
const QString kMay = QStringLiteral("май 2012");

// Creates an empty file at the given path, so the workbook already exists on disk before the
// export runs. A failed open is recorded by QVERIFY, which returns from this helper only; the
// calling test keeps going.
void touch(const QString &file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Returns an invalid QVariant both for a null sheet and for an address that was never written.
// Checks such as !cell(...).isValid() therefore cover both cases, and a missing sheet fails a
// comparison instead of dereferencing null.
QVariant cell(const FakeSheet *s, const QString &at) { return s ? s->cells.value(at) : QVariant(); }
} // namespace

class tst_ExcelStatement : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. It makes a fresh temporary data folder
    // and message recorder, then the reports folder inside it. m_file is the workbook path the
    // exports below are expected to write for the selection's name, as in WorkbookFile's "plain"
    // row.
    void init()
    {
        m_folder = std::make_unique<TempDataFolder>();
        m_messages = std::make_unique<RecordingMessages>();
        m_reports = m_folder->path() + QStringLiteral("/reports");
        QDir().mkpath(m_reports);
        m_file = m_reports + QStringLiteral("/Иванов.xls");
    }
    // Drops the recorder and then the temporary folder after each test, so neither messages nor
    // files carry over into the next test.
    void cleanup()
    {
        m_messages.reset();
        m_folder.reset();
    }

    // The day of the month varies (31, 1, 15) to show that only the month and year choose the
    // sheet name.
    void monthSheetName_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("name");
        QTest::newRow("may") << QDate(2012, 5, 31) << kMay;
        QTest::newRow("january") << QDate(2013, 1, 1) << QStringLiteral("январь 2013");
        QTest::newRow("december") << QDate(2011, 12, 15) << QStringLiteral("декабрь 2011");
    }
    void monthSheetName()
    {
        QFETCH(QDate, end);
        QFETCH(QString, name);
        // MonthName takes months numbered 1 to 12. Both neighbours, 0 and 13, give an empty string
        // rather than a name.
        QCOMPARE(ExcelStatementExport::SheetNameFor(end), name);
        QCOMPARE(ExcelStatementExport::MonthName(0), QString());
        QCOMPARE(ExcelStatementExport::MonthName(13), QString());
    }

    // Characters that cannot appear in a file name become '_' one for one. In "reserved", the nine
    // characters after "a" turn into "a_b_c______". An empty name still yields "_.xls".
    void workbookFileStaysInFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QStringLiteral("Иванов") << QStringLiteral("Иванов.xls");
        QTest::newRow("slash") << QStringLiteral("ООО Тепло/Сеть") << QStringLiteral("ООО Тепло_Сеть.xls");
        // The slashes become '_' but the dots stay, so ".._.._etc_passwd.xls" is one plain file
        // name inside the reports folder.
        QTest::newRow("climb") << QStringLiteral("../../etc/passwd") << QStringLiteral(".._.._etc_passwd.xls");
        QTest::newRow("dotdot") << QStringLiteral("..") << QStringLiteral("___.xls");
        QTest::newRow("reserved") << QStringLiteral("a\\b:c*?\"<>|") << QStringLiteral("a_b_c______.xls");
        QTest::newRow("empty") << QString() << QStringLiteral("_.xls");
    }
    void workbookFileStaysInFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        const QString file = ExcelStatementExport::WorkbookFile(m_reports, name);
        QCOMPARE(file, m_reports + QLatin1Char('/') + fileName);
        // The second comparison holds for every row: the resolved file's folder is exactly
        // m_reports, whatever the name contained.
        QCOMPARE(QFileInfo(file).absolutePath(), m_reports);
    }

    // The input for all rows is the single excelRow in currentRowValues; only the variant and the
    // version string change. Column 1 is 24 because hour 0 is written as 24. Column 10 for variant
    // 1 is m1 - m2 = 20 - 19 = 1, and column 11 is t1 - t2 = 70.25 - 40.5 = 29.75. p1 and p2 are
    // compared as double(0.5f) and double(0.3f) because they reach the sheet through float.
    void currentRowValues_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<QVariantList>("expected"); // columns a..p
        const QVariant E;
        const QDate d(2012, 5, 3);
        // q1 10.5, m1 20, t1 70.25, p1 0.5, q2 4.25, m2 19, t2 40.5, p2 0.3, qk 6, v 1.5, dq 0.25
        QTest::newRow("variant 1") << 1 << "3.7"
                                   << QVariantList{d,    24,           10.5, 20.0,  70.25, double(0.5f), 4.25, 19.0,
                                                   40.5, double(0.3f), 1.0,  29.75, 6.0,   101000.0,     1.5,  0.25};
        // Variant 4 fills the same sixteen columns as variant 1.
        QTest::newRow("variant 4") << 4 << "3.7"
                                   << QVariantList{d,    24,           10.5, 20.0,  70.25, double(0.5f), 4.25, 19.0,
                                                   40.5, double(0.3f), 1.0,  29.75, 6.0,   101000.0,     1.5,  0.25};
        // Variant 2 leaves p1, q2, m2 and p2 empty (columns 5, 6, 7, 9). Column 10 then holds m1
        // alone, 20, instead of a difference.
        QTest::newRow("variant 2") << 2 << "3.7" << QVariantList{d,    24, 10.5, 20.0,  70.25, E,        E,   E,
                                                                 40.5, E,  20.0, 29.75, 6.0,   101000.0, 1.5, 0.25};
        // Variant 3 leaves q1, m1, p1 and p2 empty (columns 2, 3, 5, 9). Column 10 then holds m2
        // alone, 19.
        QTest::newRow("variant 3") << 3 << "3.7" << QVariantList{d,    24, E,    E,     70.25, E,        4.25, 19.0,
                                                                 40.5, E,  19.0, 29.75, 6.0,   101000.0, 1.5,  0.25};
        // With version "3.9", column 12 gets dq (0.25) and column 15 gets Qk (6); every other
        // column matches variant 1.
        QTest::newRow("3.9 swaps Qk and dq")
            << 1 << "3.9" << QVariantList{d,    24,           10.5, 20.0,  70.25, double(0.5f), 4.25, 19.0,
                                          40.5, double(0.3f), 1.0,  29.75, 0.25,  101000.0,     1.5,  6.0};
    }
    void currentRowValues()
    {
        QFETCH(int, variant);
        QFETCH(QString, nvers);
        QFETCH(QVariantList, expected);
        // The kind 'H' and false are passed so that columns 3 and 7 keep the masses as given.
        // volumesFromTheConversion passes true and gets converted volumes there instead.
        const ArchiveSelection s = excelSelection(Window::Current, 'H', false, QStringLiteral("XX"), nvers);
        const QVector<QVariantMap> rows{
            excelRow(QDate(2012, 5, 3), 0, 10.5, 20, 70.25, 0.5, 4.25, 19, 40.5, 0.3, 6, 1.5, 0.25)};
        const CellArray values = ExcelStatementExport::StatementValues(s, variant, rows);
        QCOMPARE(values.size(), 2); // the rows and one empty row
        QCOMPARE(values.last(), QVariantList(16));
        QCOMPARE(values.first().size(), 16);
        // Empty cells match through == (both invalid). Numbers use qFuzzyCompare, because some
        // values pass through float and would miss an exact double comparison.
        for (int c = 0; c < 16; ++c) {
            QVariant got = values.first().at(c);
            if (c == 13) // the error code reaches the sheet as typed text
                got = FakeSpreadsheet::typed(got);
            QVERIFY2(got == expected.at(c) || (got.isValid() && expected.at(c).isValid() &&
                                               qFuzzyCompare(got.toDouble(), expected.at(c).toDouble())),
                     qPrintable(QStringLiteral("column %1: %2").arg(c).arg(got.toString())));
        }
    }

    void volumesFromTheConversion_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("current") << int(Window::Current);
        QTest::newRow("older") << int(Window::Older);
    }
    // Both windows run the same conversion. It divides each mass by the water density at its row
    // temperature and rounds to float: 20 / 0.97828 ≈ 20.444 and 19 / 0.99256 ≈ 19.142. Column 10
    // is the difference of those two rounded values, about 1.302.
    void volumesFromTheConversion()
    {
        QFETCH(int, window);
        const ArchiveSelection s = excelSelection(Window(window), 'D', true);
        const QVector<QVariantMap> rows{
            excelRow(QDate(2012, 5, 3), 24, 10.5, 20, 70, 0.5, 4.25, 19, 40, 0.3, 6, 1.5, 0.25)};
        const QVariantList row = ExcelStatementExport::StatementValues(s, 1, rows).first();
        // Water at 70 °C weighs 0.97828 t/m3, at 40 °C 0.99256 t/m3.
        const float v1 = float(20 / 0.97828), v2 = float(19 / 0.99256);
        QCOMPARE(row.at(3).toDouble(), double(v1));
        QCOMPARE(row.at(7).toDouble(), double(v2));
        // The difference is taken in double from the two float values. Comparing it as float
        // allows for that final rounding.
        QCOMPARE(float(row.at(10).toDouble()), float(double(v1) - double(v2)));
    }

    // The older window yields 14 columns, with no v or dq. The qk argument is 0 in both rows, so
    // column 12 is computed from q1 and q2 rather than read.
    void olderRowValues()
    {
        const ArchiveSelection s = excelSelection(Window::Older);
        QVector<QVariantMap> rows{excelRow(QDate(2012, 5, 3), 0, 10.5, 20, 70.25, 0.5, 4.25, 19, 40.5, 0.3, 0, 0, 0),
                                  excelRow(QDate(2012, 5, 4), 5, 3, 20, 70, 0.5, 4.25, 19, 40, 0.3, 0, 0, 0)};
        rows[0].remove(QStringLiteral("thour")); // a null hour reads as 24
        // For variant 1, row 0 gives k = 20 - 19 = 1 and heat = 10.5 - 4.25 = 6.25. Row 1 gives 3
        // - 4.25 = -1.25 and so is left empty.
        const CellArray v1 = ExcelStatementExport::StatementValues(s, 1, rows);
        QCOMPARE(v1.first().size(), 14);
        QCOMPARE(v1[0][1].toInt(), 24);
        QCOMPARE(v1[0][10].toDouble(), 1.0);
        QCOMPARE(v1[0][12].toDouble(), 6.25);
        QCOMPARE(v1[1][1].toInt(), 5);
        QVERIFY(!v1[1][12].isValid()); // negative heat stays empty
        // Variant 2 takes q1 alone as the heat, so row 1's heat is 3.0, and it blanks k, q2 and
        // p2.
        const CellArray v2 = ExcelStatementExport::StatementValues(s, 2, rows);
        QCOMPARE(v2[1][12].toDouble(), 3.0);
        QVERIFY(!v2[1][10].isValid() && !v2[1][6].isValid() && !v2[1][9].isValid());
        // Variant 3 takes q2 alone as the heat, so row 0's heat is 4.25, and it blanks q1, m1 and
        // p1.
        const CellArray v3 = ExcelStatementExport::StatementValues(s, 3, rows);
        QCOMPARE(v3[0][12].toDouble(), 4.25);
        QVERIFY(!v3[0][2].isValid() && !v3[0][3].isValid() && !v3[0][5].isValid());
    }

    // Layout cells that do not depend on the window.
    void layoutCommon_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("current") << int(Window::Current);
        QTest::newRow("older") << int(Window::Older);
    }
    void layoutCommon()
    {
        QFETCH(int, window);
        // 'D' with "9C" and version "2.5" gives daily headers in Gcal ("ГКал"), as C7 and M6 show
        // below.
        const ArchiveSelection s =
            excelSelection(Window(window), 'D', false, QStringLiteral("9C"), QStringLiteral("2.5"));
        FakeOffice office;
        RecordingHost host;
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(1, dailyRows(1), m_reports);
        // On failure, the recorded messages are printed joined by '|', to show which check the
        // export reported.
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        const FakeSheet *sh = office.sheet(m_file, kMay);
        QVERIFY(sh);
        // One data row: data 8, averages 9, totals 10.
        QCOMPARE(cell(sh, "A8").toDate(), QDate(2012, 5, 1));
        QCOMPARE(cell(sh, "A9").toString(), QStringLiteral("Среднее:"));
        QCOMPARE(cell(sh, "A10").toString(), QStringLiteral("Всего:"));
        QCOMPARE(cell(sh, "C10").toString(), QStringLiteral("=SUM(C8:C8)"));
        QCOMPARE(cell(sh, "B10").toString(), QStringLiteral("=SUM(B8:B8)"));
        QCOMPARE(cell(sh, "E9").toString(), QStringLiteral("=AVERAGE(E8:E8)"));
        QCOMPARE(cell(sh, "M10").toString(), QStringLiteral("=SUM(M8:M8)"));
        QCOMPARE(cell(sh, "B1").toString(), QStringLiteral(" Ведомость суточных параметров теплопотребления "));
        QCOMPARE(cell(sh, "A3").toString(), QStringLiteral("Абонент: Иванов"));
        QCOMPARE(cell(sh, "A4").toString(), QStringLiteral(" Адрес абонента : ул. Ленина, 1"));
        QCOMPARE(cell(sh, "A5").toString(), QStringLiteral("Заводской номер теплосчётчика: 12345678"));
        QCOMPARE(cell(sh, "C7").toString(), QStringLiteral("Q1, ГКал "));
        QCOMPARE(cell(sh, "M6").toString(), QStringLiteral("Коммерческое тепло,ГКал"));
        QCOMPARE(cell(sh, "N8").toDouble(), 101000.0);
        // Column N carries the error code, formatted with eight digits over the data row and the
        // row after it.
        QCOMPARE(sh->formats.value("N8:N9"), QStringLiteral("00000000"));
        QCOMPARE(sh->formats.value("C8:C10"), QStringLiteral("0.00"));
        QCOMPARE(sh->formats.value("H8:L10"), QStringLiteral("0.00"));
        // The header cells of a two-row header are merged: A6:A7 and N6:N7 vertically, C6:F6
        // across the Q1 group. C7 stays a single cell.
        QVERIFY(sh->merges.contains("A6:A7") && sh->merges.contains("C6:F6") && sh->merges.contains("N6:N7"));
        QVERIFY(!sh->merges.contains("C7"));
        QVERIFY(office.log.contains("SetBold b1") && office.log.contains("SetBold a3") &&
                office.log.contains("SetBold a4"));
        QVERIFY(!office.log.contains("SetBold a5"));
        // No workbook existed beforehand, so the export creates it with exactly one SaveWorkbookAs
        // to m_file.
        QCOMPARE(office.log.count("SaveWorkbookAs " + m_file), 1);
        QVERIFY(office.log.contains("ShowExcel"));
        // The legend line after the totals differs by window. The older window writes the Q1-Q2
        // derivation; the current one prints Qk alone.
        QCOMPARE(cell(sh, "A11").toString(),
                 window == int(Window::Older) ? QStringLiteral("Qk=Q1-Q2=6.25 Гкал") : QStringLiteral("Qk=6.00 Гкал"));
        // The last progress value the host receives is 0.
        QCOMPARE(host.progress.last(), 0);
    }

    void layoutCurrent()
    {
        // Hourly rows with volumes on and the "XX" code give GJ headers ("Гдж") and volume
        // columns, as checked from D7 to P6.
        const ArchiveSelection s = excelSelection(Window::Current, 'H', true, QStringLiteral("XX"));
        FakeOffice office;
        RecordingHost host;
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(3, dailyRows(3), m_reports);
        const FakeSheet *sh = office.sheet(m_file, kMay);
        QVERIFY(sh);
        // Three rows: data 8..10, A 11, T 12.
        QCOMPARE(cell(sh, "B12").toString(), QStringLiteral("=COUNT(B8:B10)"));
        QVERIFY(!cell(sh, "C12").isValid() && !cell(sh, "D12").isValid() && !cell(sh, "F11").isValid() &&
                !cell(sh, "J11").isValid());
        QCOMPARE(cell(sh, "G12").toString(), QStringLiteral("=SUM(G8:G10)"));
        QCOMPARE(cell(sh, "K12").toString(), QStringLiteral("=SUM(K8:K10)"));
        QCOMPARE(cell(sh, "O12").toString(), QStringLiteral("=SUM(O8:O10)"));
        QCOMPARE(cell(sh, "P12").toString(), QStringLiteral("=SUM(P8:P10)"));
        QCOMPARE(cell(sh, "B1").toString(), QStringLiteral("Ведомость часовых параметров теплопотребления"));
        QCOMPARE(cell(sh, "D7").toString(), QStringLiteral("V1, м3"));
        QCOMPARE(cell(sh, "H7").toString(), QStringLiteral("V2, м3"));
        QCOMPARE(cell(sh, "K6").toString(), QStringLiteral("V1-V2, м3"));
        QCOMPARE(cell(sh, "C7").toString(), QStringLiteral("Q1, Гдж "));
        QCOMPARE(cell(sh, "P6").toString(), QStringLiteral("Потери тепла,Гдж"));
        QCOMPARE(cell(sh, "G5").toString(), QStringLiteral("Qи = Q2;Qп=0"));
        // Heat total 6+7+8 = 21 GJ, 21 / 4.19 = 5.01 Gcal; variant 3 has no blank before the bracket.
        QCOMPARE(cell(sh, "A13").toString(), QStringLiteral("Qk=21.00 ГДж( 5.01 Гкал)"));
        // The signature lines sit three and five rows below the totals row (12 + 3 = 15, 12 + 5 =
        // 17). The error-code list starts at row 18, and its eight lines fill rows 19 to 26, which
        // is totals + 14.
        QCOMPARE(cell(sh, "C15").toString(), QStringLiteral("Подпись  абонента ______________________________"));
        QCOMPARE(cell(sh, "C17").toString(), QStringLiteral("Подпись   поставщика  ______________________________"));
        QCOMPARE(cell(sh, "A18").toString(), QStringLiteral("Фиксируемые коды ошибок :"));
        QVERIFY(cell(sh, "A19").toString().startsWith("1. 1xxxxxxx"));
        QVERIFY(cell(sh, "A26").toString().startsWith("8. xxxxxxx1"));
        QCOMPARE(sh->formats.value("O8:P12"), QStringLiteral("0.00"));
        // In the current window the ranges run to column p; the left borders take one more column,
        // q. The top borders reach row 13, one past the totals, so the last row gets its bottom
        // edge.
        QVERIFY(office.log.contains("CenterRange a7:p12"));
        QVERIFY(office.log.contains("DrawLeftBorders a6:q12"));
        QVERIFY(office.log.contains("DrawTopBorders a6:p13"));
        QVERIFY(office.log.contains("SetSmallFont a6:p31"));
        const QMap<QChar, double> widths{{'A', 8},    {'B', 4},    {'C', 8.14}, {'D', 8.43}, {'E', 5.57}, {'F', 5.29},
                                         {'G', 8.14}, {'H', 8.43}, {'I', 5.57}, {'J', 5.29}, {'K', 7.89}, {'L', 7.89},
                                         {'M', 8.14}, {'N', 7.43}, {'O', 8.43}, {'P', 5.29}};
        QCOMPARE(sh->widths, widths);
    }

    void layoutVariantTwoAndLongFormula()
    {
        FakeOffice office;
        RecordingHost host;
        // Variant 2 with two rows puts the data in rows 8 and 9, averages in row 10 and totals in
        // row 11. The columns it blanks stay empty in both summary rows.
        ExcelStatementExport(excelSelection(Window::Current), host, office.factory())
            .ExportToExcel(2, dailyRows(2), m_reports);
        const FakeSheet *sh = office.sheet(m_file, kMay);
        QVERIFY(sh);
        QCOMPARE(cell(sh, "G5").toString(), QStringLiteral("Q = Q1; Qп=0"));
        QVERIFY(!cell(sh, "F10").isValid() && !cell(sh, "G11").isValid() && !cell(sh, "H11").isValid() &&
                !cell(sh, "J10").isValid());
        QCOMPARE(cell(sh, "A12").toString(), QStringLiteral("Qk=13.00 ГДж ( 3.10 Гкал)"));
        QCOMPARE(cell(sh, "D7").toString(), QStringLiteral("M1,тонн"));
        QCOMPARE(cell(sh, "H7").toString(), QStringLiteral("M2, тонн"));

        // The same office now holds the workbook from the first call, so this export reuses the
        // May sheet and rewrites G5 for variant 4.
        ExcelStatementExport(excelSelection(Window::Current), host, office.factory())
            .ExportToExcel(4, dailyRows(2), m_reports);
        QCOMPARE(cell(office.sheet(m_file, kMay), "G5").toString(),
                 QStringLiteral("Q = Q1 - Q2 = Qк + Qу = M2*(h1-h2) + (M1-M2)*(h1-hk)"));
    }

    void layoutOlder()
    {
        const ArchiveSelection s =
            excelSelection(Window::Older, 'H', false, QStringLiteral("9C"), QStringLiteral("1.5"));
        FakeOffice office;
        RecordingHost host;
        // A version below 2.0 yields GJ headers even with the "9C" code. Two rows put the averages
        // in row 10 and the totals in row 11.
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(2, dailyRows(2), m_reports);
        const FakeSheet *sh = office.sheet(m_file, kMay);
        QVERIFY(sh);
        // Version below 2.0: GJ despite "9C". Two rows: A 10, T 11.
        QCOMPARE(cell(sh, "C7").toString(), QStringLiteral("Q1, Гдж "));
        QCOMPARE(cell(sh, "H7").toString(), QStringLiteral("M2,тонн"));
        QVERIFY(!cell(sh, "O6").isValid() && !cell(sh, "G5").isValid());
        QVERIFY(!cell(sh, "K11").isValid()); // k is summed for variants 1 and 4 only
        QCOMPARE(cell(sh, "B11").toString(), QStringLiteral("=COUNT(B8:B9)"));
        QCOMPARE(cell(sh, "A12").toString(), QStringLiteral("Qk=Q1=22.00 ГДж ( 5.25 Гкал)"));
        QCOMPARE(cell(sh, "C15").toString(), QStringLiteral("Подпись  потребителя ______________________________"));
        QCOMPARE(cell(sh, "C17").toString(), QStringLiteral("Подпись   поставщика  ______________________________"));
        QCOMPARE(cell(sh, "A18").toString(), QStringLiteral("Фиксируемые коды ошибок :"));
        QVERIFY(cell(sh, "A26").toString().startsWith("8. "));
        // Columns K and L get width 0 and column O is never sized, so the older layout stops at N.
        QCOMPARE(sh->widths.value('K'), 0.0);
        QCOMPARE(sh->widths.value('L'), 0.0);
        QCOMPARE(sh->widths.value('A'), 7.56);
        QCOMPARE(sh->widths.value('N'), 6.33);
        QVERIFY(!sh->widths.contains('O'));
        // The data fill covers rows 8 to 10: the two data rows plus the empty row that
        // StatementValues appends after them.
        QVERIFY(office.log.contains("FillRange a8:n10"));
        QVERIFY(office.log.contains("SetSmallFont a6:n30"));
        QVERIFY(office.log.contains("DrawLeftBorders a6:o11"));
        QVERIFY(!sh->formats.contains("O8:P11"));
    }

    void sheetFoundByName()
    {
        // Because the file exists on disk and in the office, the export opens and edits the
        // workbook. It does not create one.
        touch(m_file);
        FakeOffice office;
        // The FakeSheet braces are the name, the cells, three empty members, the protected flag
        // and a password. This workbook has two unprotected sheets and no sheet named exactly
        // kMay.
        office.files[m_file] =
            FakeWorkbook{m_file,
                         {FakeSheet{QStringLiteral("апрель 2012"), {{"A8", 1.0}}, {}, {}, {}, false, {}},
                          FakeSheet{QStringLiteral("май 2012 (2)"), {}, {}, {}, {}, false, {}}}};
        RecordingHost host;
        ExcelStatementExport e(excelSelection(Window::Current), host, office.factory());
        e.ExportToExcel(1, dailyRows(2), m_reports);
        // sheetNumber counts from 1. The export picks the second sheet, "май 2012 (2)", adds no
        // sheet, and leaves April's A8 untouched.
        QCOMPARE(e.sheetNumber, 2);
        QCOMPARE(office.files[m_file].sheets.size(), 2);
        QCOMPARE(office.files[m_file].sheets[0].cells.value("A8").toDouble(), 1.0);
        QVERIFY(!office.log.contains("SaveWorkbookAs " + m_file)); // saved in place
        QVERIFY(office.log.contains("SaveWorkbook"));
    }

    // Without a default-named sheet the new month gets the added sheet; the
    // older month keeps its name and cells.
    void olderMonthNeverRenamed()
    {
        // With only March present, the export appends a sheet for May. sheetNumber 2 is that
        // appended sheet.
        touch(m_file);
        FakeOffice office;
        office.files[m_file] =
            FakeWorkbook{m_file, {FakeSheet{QStringLiteral("март 2012"), {{"A8", 7.0}}, {}, {}, {}, false, {}}}};
        RecordingHost host;
        ExcelStatementExport e(excelSelection(Window::Older), host, office.factory());
        e.ExportToExcel(1, dailyRows(1), m_reports);
        const FakeWorkbook &book = office.files[m_file];
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.sheets[0].name, QStringLiteral("март 2012"));
        QCOMPARE(book.sheets[0].cells.value("A8").toDouble(), 7.0);
        QCOMPARE(book.sheets[1].name, kMay);
        QCOMPARE(e.sheetNumber, 2);
    }

    void secondExportClearsAllOfTheFirst()
    {
        FakeOffice office;
        RecordingHost host;
        const ArchiveSelection s = excelSelection(Window::Current, 'H');
        // The first export writes 1200 data rows: rows 8 to 1207, averages in 1208, totals in
        // 1209, and the legend to 1209 + 14 = 1223. The second export must clear exactly a1:q1223
        // before writing.
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(1, dailyRows(1200), m_reports);
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(1, dailyRows(2), m_reports);
        const FakeSheet *sh = office.sheet(m_file, kMay);
        QVERIFY(sh);
        QVERIFY2(office.log.contains("ClearRange a1:q1223"), qPrintable(office.log.filter("ClearRange").join(',')));
        int last = 0;
        // The highest row still holding a cell is the second export's last legend line: totals row
        // 11 + 14 = 25. Nothing of the first export survives below it.
        for (const QString &key : sh->cells.keys())
            last = std::max(last, FakeSpreadsheet::rowOf(key));
        QCOMPARE(last, 8 + 2 + 15); // the second export's legend
    }

    void outcomes_data()
    {
        // refuse names calls or states the office rejects, and reachable says whether the office
        // loads at all. messages is the expected recorded text, and saved says whether m_file ends
        // up in office.files.
        QTest::addColumn<QStringList>("refuse");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("saved");
        QTest::newRow("office missing") << QStringList() << false << QStringList{"Не удаётся загрузить MS Excel"}
                                        << false;
        // When the office rejects the "0.00" format, "0,00" is applied instead and nothing is
        // reported.
        QTest::newRow("comma format") << QStringList{"SetNumberFormat 0.00"} << true << QStringList() << true;
        // When both formats are rejected, the separator hint is recorded six times, yet the
        // workbook is still saved.
        QTest::newRow("no format") << QStringList{"SetNumberFormat 0.00", "SetNumberFormat 0,00"} << true
                                   << QStringList(
                                          6, " Поставьте в OS Windows разделитель целой и дробной части числа - '.'")
                                   << true;
        // "%1" stands for the workbook's path.
        QTest::newRow("save as refused") << QStringList{"SaveWorkbookAs"} << true
                                         << QStringList{"Недопустимый символ в имени файла : %1 "} << false;
        QTest::newRow("failed call") << QStringList{"MergeRange"} << true
                                     << QStringList{"Ошибка при записи отчёта в MS Excel: файл %1 не записан"} << false;
        QTest::newRow("held") << QStringList{"held"} << true
                              << QStringList{"Файл отчёта %1 открыт другой программой. Закройте его там и повторите."}
                              << false;
        QTest::newRow("not writable") << QStringList{"not writable"} << true
                                      << QStringList{"Нет доступа на запись к файлу отчёта %1"} << false;
        // Saving succeeded, so the file exists and only the failure to show it is reported.
        QTest::newRow("not shown") << QStringList{"ShowExcel"} << true
                                   << QStringList{"Отчёт записан в файл %1. Открыть его в MS Excel не удалось."}
                                   << true;
        // When the rename is ignored, no sheet named kMay exists. Both messages are recorded, and
        // the office is closed, as the QuitExcel check in outcomes shows.
        QTest::newRow("no sheet") << QStringList{"ignore RenameSheet"} << true
                                  << QStringList{"Лист 'май 2012' не найден", "Не найден лист с данными"} << false;
    }
    void outcomes()
    {
        QFETCH(QStringList, refuse);
        QFETCH(bool, reachable);
        QFETCH(QStringList, messages);
        QFETCH(bool, saved);
        FakeOffice office;
        office.reachable = reachable;
        for (const QString &r : refuse)
            office.refuse << r;
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, office.factory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        // Every "%1" is replaced by the workbook path before comparing, which is why the messages
        // are taken non-const here.
        for (QString &m : messages)
            m = m.arg(m_file);
        QCOMPARE(m_messages->texts, messages);
        QCOMPARE(office.files.contains(m_file), saved);
        if (QTest::currentDataTag() == QByteArray("comma format")) {
            QCOMPARE(office.sheet(m_file, kMay)->formats.value("C8:C11"), QStringLiteral("0,00"));
        }
        if (QTest::currentDataTag() == QByteArray("no sheet"))
            QVERIFY(office.log.contains("QuitExcel"));
        // For a held or unwritable file the export stops before any fill, clear or save call
        // reaches the office.
        if (refuse.contains("held") || refuse.contains("not writable"))
            QCOMPARE(office.log.filter(QRegularExpression("^(Fill|Clear|Save)")), QStringList());
    }

    // A name longer than a file name may be is said so, before the office
    // is asked for anything; the longest name that fits is written.
    void nameTooLongForAFile()
    {
        FakeOffice office;
        RecordingHost host;
        ArchiveSelection s = excelSelection(Window::Current);
        // 300 letters 'Ж' take 600 bytes in UTF-8. The export reports the name and makes no office
        // call at all.
        s.name = QString(300, QChar(u'Ж'));
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(1, dailyRows(1), m_reports);
        QCOMPARE(m_messages->texts, QStringList{"Имя абонента слишком длинное для имени файла отчёта: " + s.name});
        QVERIFY(office.log.isEmpty());

        m_messages->texts.clear();
        // 125 × 2 + 1 = 251 bytes, plus four for ".xls", is 255 bytes in all. That length is
        // accepted and written with no message.
        s.name = QString(125, QChar(u'Ж')) + QStringLiteral("a"); // 251 bytes and ".xls"
        ExcelStatementExport(s, host, office.factory()).ExportToExcel(1, dailyRows(1), m_reports);
        QCOMPARE(m_messages->texts, QStringList());
        QVERIFY(office.sheet(m_reports + "/" + s.name + ".xls", kMay));
    }

    void wrongPasswordGoesOn()
    {
        touch(m_file);
        FakeOffice office;
        // The only sheet is kMay, protected with a password ("other") that the export does not
        // know.
        office.files[m_file] = FakeWorkbook{m_file, {FakeSheet{kMay, {}, {}, {}, {}, true, QStringLiteral("other")}}};
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, office.factory())
            .ExportToExcel(1, dailyRows(1), m_reports);
        // The unlock error is recorded as one string, yet the export continues and the May sheet
        // remains.
        QCOMPARE(m_messages->texts,
                 QStringList{"Ошибка при разблокировании отчётаЛист защищён неизвестным мне паролем"});
        QVERIFY(office.sheet(m_file, kMay));
    }

    // The command: report folder, the rows of the period and kind, the export.
    void command_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("folder"); // "" for the test's report folder
        QTest::addColumn<char>("kind");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("message");
        const QString current = "Создайте директорию ,где будут храниться файлы отчётов в формате MS Excel.\n"
                                "Перейдите в меню: Настройки для файлов отчётов";
        const QString older = "Создайте директорию ,\nгде будут храниться файлы \nотчётов в среде MS Excel в меню: "
                              "\nНастройки  \nДля файлов отчётов";
        // The value "no" is written as the Excel folder setting. Each window reports the missing
        // folder with its own wording.
        QTest::newRow("no folder, current") << Window::Current << "no" << 'D' << 1 << current;
        QTest::newRow("no folder, older") << Window::Older << "no" << 'D' << 1 << older;
        QTest::newRow("removed folder") << Window::Current << "/nonexistent/reports" << 'D' << 1 << current;
        // The inserted rows all have type "D", so asking for 'H' finds nothing.
        QTest::newRow("no rows of the kind") << Window::Current << "" << 'H' << 1 << "нет информации  в запросе";
        // Variants are accepted only from 1 to 4, so 5 is refused before the office is used.
        QTest::newRow("variant 5") << Window::Current << "" << 'D' << 5 << "Вариант тепла должен быть от 1 до 4";
        QTest::newRow("current") << Window::Current << "" << 'D' << 1 << "";
        QTest::newRow("older") << Window::Older << "" << 'D' << 3 << "";
    }
    void command()
    {
        QFETCH(Window, window);
        QFETCH(QString, folder);
        QFETCH(char, kind);
        QFETCH(int, variant);
        QFETCH(QString, message);
        // The archive is created with version 25 for the older window and 37 for the current one.
        const int version = window == Window::Older ? 25 : 37;
        // DataModule1 is a global. It is created only to set up and fill the archive table, then
        // deleted and nulled before the command runs.
        DataModule1 = new TDataModule1;
        DataModule1->ensureArchive("12345678", version);
        const QString table = db::quoted(db::archiveTableName("12345678"));
        // Days 30, 31 and 32 counted from May 1 are May 30, May 31 and June 1. All three rows are
        // type "D" with hour 24 and a zero error code.
        for (int day = 30; day <= 32; ++day) // two days of May and one of June
            db::Database::exec("insert into " + table +
                                   "(tdate,thour,q1,m1,t1,q2,m2,t2,err,type) values(?,?,?,?,?,?,?,?,?,?)",
                               {QDate(2012, 5, 1).addDays(day - 1), 24, 5.5, 10, 70, 2, 9, 40, "00000000", "D"});
        delete DataModule1;
        DataModule1 = nullptr;
        // An empty folder column stores the test's reports folder through ReportFolder. Any other
        // value is written straight into the ini file.
        if (folder.isEmpty())
            ReportFolder::store(m_reports);
        else
            IniFile(IniFile::Kind::Kerbo).write("Excel", "Folder", folder);

        FakeOffice office;
        RecordingHost host;
        ArchiveSelection s = excelSelection(window, kind);
        // The period starts on May 20. The sheet checks show only May 30 and 31 in rows 8 and 9,
        // with the averages right after in row 10.
        s.archiveFrom = QDate(2012, 5, 20);
        runExcelStatement(s, variant, host, office.factory());
        QCOMPARE(m_messages->texts, message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) {
            const FakeSheet *sh = office.sheet(m_file, kMay);
            QVERIFY(sh);
            QCOMPARE(cell(sh, "A8").toDate(), QDate(2012, 5, 30));
            QCOMPARE(cell(sh, "A9").toDate(), QDate(2012, 5, 31));
            QCOMPARE(cell(sh, "A10").toString(), QStringLiteral("Среднее:"));
        } else {
            // Every refusal, whether for the folder, the rows or the variant, happens before any
            // call to the office.
            QVERIFY(office.log.isEmpty());
        }
    }

private:
    // These are recreated in init and released in cleanup for each test.
    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessages> m_messages;
    // m_reports is the reports folder inside the temporary data folder; m_file is the workbook
    // inside it that the exports are expected to write.
    QString m_reports, m_file;
};

// QTEST_MAIN supplies main. The moc include is needed because this .cpp file declares a Q_OBJECT
// class.
QTEST_MAIN(tst_ExcelStatement)
#include "tst_excelstatement.moc"
