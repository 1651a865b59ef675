// The heat-consumption certificate of both archive windows: cells by heat
// variant, missing ends, captions by heat unit and medium, volumes through
// the volume seam, and a fresh certificate on every fill.

#include "reportfixture.h"
#include "reports/certificate.h"

#include <QTest>
#include <limits>

using Window = ArchiveSelection::Window;
// Registers the window enum with the meta-type system so data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Window)

class tst_Certificate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cellsByVariant_data();
    void cellsByVariant();
    void missingEnd_data();
    void missingEnd();
    void singleReading();
    void fallAndHours();
    void captionsByUnitAndMedium_data();
    void captionsByUnitAndMedium();
    void volumesAtBothEnds();
    void volumeMissingAtOneEnd();
    void clearedBeforeEveryFill();
    void volumeChannelPrintedOnRequest();
    void noNumberLeftBlank_data();
    void noNumberLeftBlank();

private:
    // Adds one cumulative archive row; operating time nar goes in as text.
    void reading(const QDate &date, const QString &nar, double q1, double m1, double q2, double m2, double v);
    TempDataFolder *m_folder = nullptr;
    CapturedPreview *m_restore = nullptr;
};

// Runs before every test function, giving each test a fresh temporary data folder and preview
// capture.
void tst_Certificate::init()
{
    m_folder = new TempDataFolder;
    m_restore = new CapturedPreview;
}

// Runs after every test function and deletes in the reverse order of init.
void tst_Certificate::cleanup()
{
    delete m_restore;
    delete m_folder;
}

void tst_Certificate::reading(const QDate &date, const QString &nar, double q1, double m1, double q2, double m2,
                              double v)
{
    addRow(ReportDatabase::integral(),
           {{"tdate", date}, {"nar", nar}, {"Q1", q1}, {"M1", m1}, {"Q2", q2}, {"M2", m2}, {"V", v}});
}

namespace {
// Dates of the first and last readings; the period captions expect the default selection to span
// them.
const QDate kStart(2024, 1, 1), kEnd(2024, 1, 31);

// The grid of the current certificate: end row, start row, increments.
QStringList currentGrid(const Certificate &c)
{
    QStringList out;
    // End row: date, Q1, M1, Q2, M2, V and operating hours, as the expected grids show.
    for (const char *name : {"QRLabel6", "QRLabel24", "QRLabel26", "QRLabel28", "QRLabel30", "QRLabel18", "QRLabel22"})
        out << c.text(name);
    // Start row, in the same order.
    for (const char *name : {"QRLabel12", "QRLabel13", "QRLabel14", "QRLabel15", "QRLabel16", "QRLabel17", "QRLabel2"})
        out << c.text(name);
    // Increments, in the same order without the date.
    for (const char *name : {"QRLabel20", "QRLabel33", "QRLabel34", "QRLabel35", "QRLabel36", "QRLabel37"})
        out << c.text(name);
    return out;
}

// The older certificate has no V column: six cells for the end row (date, Q1, M1, Q2, M2, hours),
// six for the start row, then five increments.
QStringList olderGrid(const Certificate &c)
{
    QStringList out;
    for (const char *name : {"QRLabel3", "QRLabel11", "QRLabel12", "QRLabel13", "QRLabel14", "QRLabel10", "QRLabel9",
                             "QRLabel24", "QRLabel25", "QRLabel26", "QRLabel27", "QRLabel23", "QRLabel22", "QRLabel29",
                             "QRLabel30", "QRLabel31", "QRLabel32"})
        out << c.text(name);
    return out;
}
} // namespace

void tst_Certificate::cellsByVariant_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("grid");
    // Increments of the end readings over the start ones, the same in every variant: 150.5 - 100 =
    // 50.500, 1400 - 1000 = 400.000, 70.25 - 50 = 20.250, 1390 - 1000 = 390.000, 13.5 - 10 =
    // 3.500, 1720 - 1000 = 720 hours.
    const QString inc = "|50.500|400.000|20.250|390.000|3.500|720";
    // Variants 1 and 4 fill every cell; 2 keeps only Q1 and M1 and 3 only Q2 and M2, blanking V as
    // well; 7 fills no Q, M or V. Dates and hours print in each variant.
    QTest::newRow("current 1") << Window::Current << 1
                               << "31.01.2024|150.500|1400.000|70.250|1390.000|13.500|1720|01.01.2024|100.000|1000.000|"
                                  "50.000|1000.000|10.000|1000" +
                                      inc;
    QTest::newRow("current 2") << Window::Current << 2
                               << "31.01.2024|150.500|1400.000||||1720|01.01.2024|100.000|1000.000||||1000" + inc;
    QTest::newRow("current 3") << Window::Current << 3
                               << "31.01.2024|||70.250|1390.000||1720|01.01.2024|||50.000|1000.000||1000" + inc;
    QTest::newRow("current 4") << Window::Current << 4
                               << "31.01.2024|150.500|1400.000|70.250|1390.000|13.500|1720|01.01.2024|100.000|1000.000|"
                                  "50.000|1000.000|10.000|1000" +
                                      inc;
    QTest::newRow("current 7 fills no value")
        << Window::Current << 7 << "31.01.2024||||||1720|01.01.2024||||||1000" + inc;
    // The older window has no V cell, so its increments stop at hours.
    const QString olderInc = "|50.500|400.000|20.250|390.000|720";
    QTest::newRow("older 1") << Window::Older << 1
                             << "31.01.2024|150.500|1400.000|70.250|1390.000|1720|01.01.2024|100.000|1000.000|50.000|"
                                "1000.000|1000" +
                                    olderInc;
    QTest::newRow("older 2") << Window::Older << 2
                             << "31.01.2024|150.500|1400.000|||1720|01.01.2024|100.000|1000.000|||1000" + olderInc;
    QTest::newRow("older 3") << Window::Older << 3
                             << "31.01.2024|||70.250|1390.000|1720|01.01.2024|||50.000|1000.000|1000" + olderInc;
}

void tst_Certificate::cellsByVariant()
{
    QFETCH(Window, window);
    QFETCH(int, variant);
    QFETCH(QString, grid);
    ReportDatabase base(window);
    reading(kStart, "1000", 100, 1000, 50, 1000, 10);
    // This middle reading must not show: only the first and last rows of the period feed the grid.
    reading(QDate(2024, 1, 15), "1300", 120, 1200, 60, 1200, 12);
    reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    const Certificate c = FillConsumptionCertificate(ReportDatabase::selection(window), "XX", variant);
    if (window == Window::Current) {
        QCOMPARE(currentGrid(c).join('|'), grid);
        // The differences print whatever the variant: 400 - 390 = 10.000 for mass and 50.5 - 20.25
        // = 30.250 for heat.
        QCOMPARE(c.text("QRLabel38"), QString("M1п - M2п, т = 10.000"));
        QCOMPARE(c.text("QRLabel40"), QString("30.250"));
        QCOMPARE(c.text("QRLabel11"), QString("за период с 01.01.2024 по 31.01.2024"));
    } else {
        QCOMPARE(olderGrid(c).join('|'), grid);
        QCOMPARE(c.text("QRLabel33"), QString("M1п - M2п, т = 10.000"));
        QCOMPARE(c.text("QRLabel35"), QString("30.250"));
        QCOMPARE(c.text("QRLabel17"), QString("за период с 01.01.2024 по 31.01.2024"));
    }
}

void tst_Certificate::missingEnd_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("endMissing");
    QTest::addColumn<QString>("grid");
    // Only the start reading exists, so the end row and the increments are blank while the start
    // row still prints.
    QTest::newRow("current, no end row") << Window::Current << true
                                         << "|||||||01.01.2024|100.000|1000.000|50.000|1000.000|10.000|1000||||||";
    // Only the end reading exists, so the start row and the increments are blank.
    QTest::newRow("current, no start row")
        << Window::Current << false << "31.01.2024|150.500|1400.000|70.250|1390.000|13.500|1720|||||||||||||";
    QTest::newRow("older, no end row") << Window::Older << true
                                       << "||||||01.01.2024|100.000|1000.000|50.000|1000.000|1000|||||";
}

// Cumulative totals are never shown as consumption: without both ends the
// increments and the differences stay blank.
void tst_Certificate::missingEnd()
{
    QFETCH(Window, window);
    QFETCH(bool, endMissing);
    QFETCH(QString, grid);
    ReportDatabase base(window);
    if (endMissing)
        reading(kStart, "1000", 100, 1000, 50, 1000, 10);
    else
        reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    const Certificate c = FillConsumptionCertificate(ReportDatabase::selection(window), "XX", 1);
    QCOMPARE((window == Window::Current ? currentGrid(c) : olderGrid(c)).join('|'), grid);
    const bool current = window == Window::Current;
    // The mass difference caption keeps its text with no number after it, and the heat difference
    // stays empty.
    QCOMPARE(c.text(current ? "QRLabel38" : "QRLabel33"), QString("M1п - M2п, т = "));
    QCOMPARE(c.text(current ? "QRLabel40" : "QRLabel35"), QString());
}

void tst_Certificate::singleReading()
{
    ReportDatabase base;
    reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    ArchiveSelection sel = ReportDatabase::selection();
    // Starting the selection at the one reading's date makes it both ends, so the increments come
    // out as zeros rather than blanks.
    sel.integralFrom = kEnd;
    const Certificate c = FillConsumptionCertificate(sel, "XX", 1);
    // mid(14) skips the end and start rows, seven cells each, to the six increments.
    QCOMPARE(currentGrid(c).mid(14).join('|'), QString("0.000|0.000|0.000|0.000|0.000|0"));
    QCOMPARE(c.text("QRLabel40"), QString("0.000"));
}

void tst_Certificate::fallAndHours()
{
    ReportDatabase base;
    reading(kStart, "12000", 100, 1000, 50, 1000, 10);
    reading(kEnd, "12345", 90, 1100, 70, 1050, 13.5);
    // Q1 falls from 100 to 90 while the hours climb from 12000 to 12345.
    const Certificate c = FillConsumptionCertificate(ReportDatabase::selection(), "XX", 1);
    QCOMPARE(c.text("QRLabel20"), QString("-10.000")); // a fall keeps its sign
    QCOMPARE(c.text("QRLabel37"), QString("345"));
    QCOMPARE(c.text("QRLabel40"), QString("30.000")); // |(-10) - 20|
    // Mass increments 100 and 50 give 100 - 50 = 50.000.
    QCOMPARE(c.text("QRLabel38"), QString("M1п - M2п, т = 50.000"));

    // Operating time that is no number, or -1, counts as 0; the cell shows it.
    db::Database::exec(QString("update %1 set nar='xx' where tdate=?").arg(db::quoted(ReportDatabase::integral())),
                       {kStart});
    db::Database::exec(QString("update %1 set nar='-1' where tdate=?").arg(db::quoted(ReportDatabase::integral())),
                       {kEnd});
    const Certificate d = FillConsumptionCertificate(ReportDatabase::selection(), "XX", 1);
    QCOMPARE(d.text("QRLabel2"), QString("xx"));
    // Both ends count as 0, so 0 - 0 = 0 hours.
    QCOMPARE(d.text("QRLabel37"), QString("0"));
}

void tst_Certificate::captionsByUnitAndMedium_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("volume");
    QTest::addColumn<QString>("captions");
    // Flag 9C gives captions in ГКал and flag XX in ГДж; with volume set, the mass captions become
    // V in м3.
    QTest::newRow("current Gcal mass")
        << Window::Current << "9C" << false
        << "Q1,ГКал|M1, т|Q2,ГКал|M2, т|Q1п,ГКал|M1п, т|Q2п,ГКал|M2п, т| Q1п - Q2п,ГКал = ";
    QTest::newRow("current GJ volume")
        << Window::Current << "XX" << true
        << "Q1,ГДж|V1, м3|Q2,ГДж|V2, м3|Q1п,ГДж|V1п, м3|Q2п,ГДж|V2п, м3|Q1п - Q2п,ГДж = ";
    // Compared exactly, so the older heat difference caption keeps its own spacing, which differs
    // between units.
    QTest::newRow("older Gcal") << Window::Older << "9C" << false
                                << "Q1,ГКал|M1, т|Q2,ГКал|M2, т|Q1п,ГКал|M1п, т|Q2п,ГКал|M2п, т|Q1п  -  Q2п, ГКал  = ";
    QTest::newRow("older GJ") << Window::Older << "XX" << true
                              << "Q1,ГДж|V1, м3|Q2,ГДж|V2, м3|Q1п,ГДж|V1п, м3|Q2п,ГДж|V2п, м3|Q1п - Q2п, ГДж = ";
}

void tst_Certificate::captionsByUnitAndMedium()
{
    QFETCH(Window, window);
    QFETCH(QString, flag);
    QFETCH(bool, volume);
    QFETCH(QString, captions);
    ReportDatabase base(window);
    ArchiveSelection sel = ReportDatabase::selection(window);
    sel.volume = volume;
    // A volume source that never finds archive volumes, so the captions must switch on sel.volume
    // alone.
    volumeSource().sumVolumes = [](int, const QString &, const QDate &, double &, double &) { return false; };
    const Certificate c = FillConsumptionCertificate(sel, flag, 1);
    // Header captions for Q1, M1, Q2 and M2, then the same four for the increments, then the heat
    // difference caption.
    const QStringList names = window == Window::Current
                                  ? QStringList{"QRLabel23", "QRLabel27", "QRLabel25", "QRLabel29", "QRLabel5",
                                                "QRLabel7",  "QRLabel8",  "QRLabel9",  "QRLabel39"}
                                  : QStringList{"QRLabel4",  "QRLabel5",  "QRLabel6",  "QRLabel7", "QRLabel16",
                                                "QRLabel18", "QRLabel19", "QRLabel20", "QRLabel34"};
    QStringList texts;
    for (const QString &n : names)
        texts << c.text(n);
    QCOMPARE(texts.join('|'), captions);
}

void tst_Certificate::volumesAtBothEnds()
{
    ReportDatabase base;
    reading(kStart, "1000", 100, 1000, 50, 1000, 10);
    reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    QVector<QPair<int, QDate>> asked;
    // Records each request; the end date gets the larger volumes so the increments come out
    // positive.
    volumeSource().sumVolumes = [&](int generation, const QString &, const QDate &date, double &v1, double &v2) {
        asked << qMakePair(generation, date);
        v1 = date == kEnd ? 1520.25 : 1010.0;
        v2 = date == kEnd ? 1500.0 : 1005.5;
        return true;
    };
    ArchiveSelection sel = ReportDatabase::selection();
    sel.volume = true;
    const Certificate c = FillConsumptionCertificate(sel, "XX", 1);
    // One request per end, end date first, both with 31 in the current window.
    QCOMPARE(asked, (QVector<QPair<int, QDate>>{{31, kEnd}, {31, kStart}}));
    // In volume mode the M1 cells hold V1: 1520.250 at the end and 1010.000 at the start.
    QCOMPARE(c.text("QRLabel26"), QString("1520.250"));
    QCOMPARE(c.text("QRLabel14"), QString("1010.000"));
    // Increments 1520.25 - 1010 = 510.250 and 1500 - 1005.5 = 494.500, whose difference 15.750
    // fills the volume caption.
    QCOMPARE(c.text("QRLabel33"), QString("510.250"));
    QCOMPARE(c.text("QRLabel35"), QString("494.500"));
    QCOMPARE(c.text("QRLabel38"), QString("V1п - V2п, м3 = 15.750"));
}

// An end without archive volumes never shows its tonnes under "V1, м3".
void tst_Certificate::volumeMissingAtOneEnd()
{
    ReportDatabase base(Window::Older);
    reading(kStart, "1000", 100, 1000, 50, 1000, 10);
    reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    QVector<int> generations;
    // Zeroes its outputs and fails for the start date; the blank cells checked below show that a
    // failed lookup is not printed as zero.
    volumeSource().sumVolumes = [&](int generation, const QString &, const QDate &date, double &v1, double &v2) {
        generations << generation;
        v1 = v2 = 0;
        if (date == kStart)
            return false;
        v1 = 1520.25;
        v2 = 1500.0;
        return true;
    };
    ArchiveSelection sel = ReportDatabase::selection(Window::Older);
    sel.volume = true;
    const Certificate c = FillConsumptionCertificate(sel, "XX", 1);
    // The older window asks with 24 for both ends, even though one request fails.
    QCOMPARE(generations, QVector<int>({24, 24}));
    QCOMPARE(c.text("QRLabel12"), QString("1520.250")); // end volume
    QCOMPARE(c.text("QRLabel25"), QString());           // start: no volume, no tonnes
    QCOMPARE(c.text("QRLabel29"), QString());
    QCOMPARE(c.text("QRLabel31"), QString());
    // With one end missing, the volume difference has no number.
    QCOMPARE(c.text("QRLabel33"), QString("V1п - V2п, м3 = "));
    QCOMPARE(c.text("QRLabel22"), QString("50.500")); // heat is still known
}

void tst_Certificate::clearedBeforeEveryFill()
{
    ReportDatabase base;
    reading(kStart, "1000", 100, 1000, 50, 1000, 10);
    reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    const Certificate first = FillConsumptionCertificate(ReportDatabase::selection(), "XX", 1);
    QCOMPARE(first.text("QRLabel24"), QString("150.500"));
    // Another meter without an integral table.
    ArchiveSelection other = ReportDatabase::selection();
    other.zavnom = "00009999";
    other.name = "Дом 7";
    const Certificate second = FillConsumptionCertificate(other, "XX", 1);
    const QStringList grid = currentGrid(second);
    // Every cell must be empty, with nothing carried over from the first fill; on failure the
    // message prints the grid.
    QVERIFY2(grid.join("").isEmpty(), qPrintable(grid.join('|')));
    const report::Report printed = certificateReport(second, other);
    // The printed layout must not carry the first meter's value either.
    QVERIFY(!report::layout({printed}).first().texts().contains("150.500"));
}

void tst_Certificate::volumeChannelPrintedOnRequest()
{
    ReportDatabase base;
    reading(kStart, "1000", 100, 1000, 50, 1000, 10);
    reading(kEnd, "1720", 150.5, 1400, 70.25, 1390, 13.5);
    ArchiveSelection sel = ReportDatabase::selection();
    const Certificate c = FillConsumptionCertificate(sel, "XX", 1);
    // The certificate stays the same and only the selection changes: the volume column is left out
    // of the printed report unless volumeChannel is set.
    const QStringList hidden = report::layout({certificateReport(c, sel)}).first().texts();
    // Captions of the volume column and its values: 13.500 at the end, 10.000 at the start, 3.500
    // as the increment.
    for (const char *text : {"V( м3 )", "Vп, м3", "13.500", "10.000", "3.500"})
        QVERIFY2(!hidden.contains(text), text);
    sel.volumeChannel = true;
    const QStringList shown = report::layout({certificateReport(c, sel)}).first().texts();
    // With the channel on, the volume texts print alongside the title, the header texts and the
    // page number.
    for (const char *text :
         {"V( м3 )", "Vп, м3", "13.500", "10.000", "3.500", "Справка", "Школа 5", "RK-52 :", "стр. 1", "00001234"})
        QVERIFY2(shown.contains(text), text);
}

void tst_Certificate::noNumberLeftBlank_data()
{
    QTest::addColumn<double>("startQ1");
    QTest::addColumn<double>("endQ1");
    QTest::addColumn<double>("endM1");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("heat");
    QTest::addColumn<QStringList>("named");
    // The largest finite float, the edge of the 32-bit range.
    const double top = std::numeric_limits<float>::max();
    // Both readings fit the range and print in full, but their difference 2 * top does not, so the
    // Q1 increment and the heat difference stay blank and only the increments row is named.
    QTest::newRow("heat readings at opposite limits")
        << -top << top << 1400.0
        << "31.01.2024|340282346638529000000000000000000000000.000|1400.000|70.250|1390.000|13.500|1720|01.01.2024|"
           "-340282346638529000000000000000000000000.000|1000.000|50.000|1000.000|10.000|1000||400.000|20.250|"
           "390.000|3.500|720"
        << "" << QStringList{"справка, приращения"};
    // 1e300 is out of range, so the end M1 cell and the M1 increment are blank and both the end
    // row and the increments are named. Heat 50.5 - 20.25 = 30.250 still prints.
    QTest::newRow("300-digit mass reading")
        << 100.0 << 150.5 << 1e300
        << "31.01.2024|150.500||70.250|1390.000|13.500|1720|01.01.2024|100.000|1000.000|50.000|1000.000|10.000|"
           "1000|50.500||20.250|390.000|3.500|720"
        << "30.250" << QStringList{"справка, показания на 31.01.2024", "справка, приращения"};
}

// A value past the 32-bit range is no number: its cell and what is worked
// out from it stay blank, and the rows are named for the statement's message.
void tst_Certificate::noNumberLeftBlank()
{
    QFETCH(double, startQ1);
    QFETCH(double, endQ1);
    QFETCH(double, endM1);
    QFETCH(QString, grid);
    QFETCH(QString, heat);
    QFETCH(QStringList, named);
    ReportDatabase base;
    reading(kStart, "1000", startQ1, 1000, 50, 1000, 10);
    reading(kEnd, "1720", endQ1, endM1, 70.25, 1390, 13.5);
    const Certificate c = FillConsumptionCertificate(ReportDatabase::selection(), "XX", 1);
    QCOMPARE(currentGrid(c).join('|'), grid);
    QCOMPARE(c.text("QRLabel40"), heat);
    // The names must come in the order of the expected list.
    QCOMPARE(c.noNumbers, named);
}

QTEST_MAIN(tst_Certificate)
#include "tst_certificate.moc"
