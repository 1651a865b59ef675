// "Отчёт " of both archive windows on prepared tables: the start checks,
// the column heads and unit lines, the heat consumed and its factor by heat
// variant and unit, the volume column, the notes, and the way out on every
// failure.

#include "compute/korrectmv.h"
#include "reportfixture.h"
#include "reports/archivereports.h"
#include "reports/statementreport.h"

#include <QTest>
#include <limits>

using namespace report;
using Window = ArchiveSelection::Window;

// Registers Window with the meta-type system so it can be a column in the QTest data tables below.
Q_DECLARE_METATYPE(Window)

namespace {
// The texts of the line "Всего:", left to right as the statement adds them.
QStringList totalsLine(const Page &page)
{
    QStringList out;
    // Only cells at y 6, within 0.01 for floating-point placement, and right of x 0 are taken.
    // That skips the label, while a blank total still leaves an empty string in its place, as in
    // "22.00|210.00|||0.00|22.00".
    for (const PlacedBand &b : page.bands)
        if (b.kind == BandKind::Summary)
            for (const Cell &c : b.band.cells)
                if (qAbs(c.y - 6) < 0.01 && c.x > 0)
                    out << c.text;
    return out;
}
} // namespace

// Each slot, and each data row of a data-driven slot, runs between init and cleanup, so every row
// gets a fresh data folder, message recorder and preview capture.
class tst_Statements : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void heatLines_data();
    void heatLines();
    void columnHeads_data();
    void columnHeads();
    void variantTwoLeavesOtherChannelEmpty();
    void volumeChannelOnRequest();
    void hourlyStatement();
    void olderMasksByVersion_data();
    void olderMasksByVersion();
    void notes_data();
    void notes();
    void volumeTableReplacesArchive();
    void volumeTableFailureProducesNothing();
    void realConversion();
    void stops_data();
    void stops();
    void failingQueryIsReported();
    void noNumberPrintsBlank_data();
    void noNumberPrintsBlank();
    void excelBranchGetsVariant();
    void certificateFollowsStatement_data();
    void certificateFollowsStatement();

private:
    void fillCurrent(const QString &table = ReportDatabase::archive());
    void fillOlder();
    // Owned by the test and valid only while a slot runs: created in init, deleted in cleanup.
    TempDataFolder *m_folder = nullptr;
    RecordingMessages *m_messages = nullptr;
    CapturedPreview *m_preview = nullptr;
    // Shared by every slot; it is only passed through to runStatement.
    NoWindowHost m_host;
};

void tst_Statements::init()
{
    // runStatement is never handed the recorder or the capture; the checks read what they recorded
    // during the run.
    m_folder = new TempDataFolder;
    m_messages = new RecordingMessages;
    m_preview = new CapturedPreview;
}

void tst_Statements::cleanup()
{
    // Deleted in reverse order of creation, the data folder last.
    delete m_preview;
    delete m_messages;
    delete m_folder;
}

// Two days: Q1 22, M1 210, Q2 9, M2 205, Qk 12, dq 1, Qk1 0.5 in all.
void tst_Statements::fillCurrent(const QString &table)
{
    // Only this first day sets Qk1; the second row leaves it unset and has err 00000001.
    addRow(table, {{"tdate", QDate(2024, 1, 1)},
                   {"thour", 0},
                   {"type", "D"},
                   {"Q1", 10.0},
                   {"M1", 100.0},
                   {"T1", 70.0},
                   {"P1", 0.5},
                   {"Q2", 4.0},
                   {"M2", 98.0},
                   {"T2", 40.0},
                   {"P2", 0.3},
                   {"Qk", 5.5},
                   {"V", 1.25},
                   {"err", "00000000"},
                   {"Qk1", 0.5}});
    addRow(table, {{"tdate", QDate(2024, 1, 2)},
                   {"thour", 0},
                   {"type", "D"},
                   {"Q1", 12.0},
                   {"M1", 110.0},
                   {"T1", 72.0},
                   {"P1", 0.5},
                   {"Q2", 5.0},
                   {"M2", 107.0},
                   {"T2", 42.0},
                   {"P2", 0.3},
                   {"Qk", 6.5},
                   {"V", 1.75},
                   {"err", "00000001"}});
}

// Two days of an older meter: Q1 22, M1 210, Q2 9, M2 205, Qk1 0.5.
void tst_Statements::fillOlder()
{
    // Like fillCurrent but without Qk and V. The older window's dq then totals 13 (Q1 22 − Q2 9),
    // as olderMasksByVersion checks.
    addRow(ReportDatabase::archive(), {{"tdate", QDate(2024, 1, 1)},
                                       {"thour", 0},
                                       {"type", "D"},
                                       {"Q1", 10.0},
                                       {"M1", 100.0},
                                       {"T1", 70.0},
                                       {"P1", 0.5},
                                       {"Q2", 4.0},
                                       {"M2", 98.0},
                                       {"T2", 40.0},
                                       {"P2", 0.3},
                                       {"err", "00000000"},
                                       {"Qk1", 0.5}});
    addRow(ReportDatabase::archive(), {{"tdate", QDate(2024, 1, 2)},
                                       {"thour", 0},
                                       {"type", "D"},
                                       {"Q1", 12.0},
                                       {"M1", 110.0},
                                       {"T1", 72.0},
                                       {"P1", 0.5},
                                       {"Q2", 5.0},
                                       {"M2", 107.0},
                                       {"T2", 42.0},
                                       {"P2", 0.3},
                                       {"err", "00000001"}});
}

void tst_Statements::heatLines_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("lines"); // label, value, label, value ...
    QTest::addColumn<QStringList>("absent");
    // Worked figures for the current window: Qп 13.50 GJ is Qk 12 + dq 1 + Qk1 0.5, and 13.50 /
    // 4.1868 gives the 3.22 Gcal line. Flag 9C reports Gcal, so no conversion line appears. M1 −
    // M2 is 210 − 205 = 5.00, and variants 1 and 4 print the same lines.
    const QString gcal = "Qп (ГКал) = ";
    for (int v : {1, 4}) {
        QTest::addRow("current v%d GJ", v)
            << Window::Current << v << "XX" << QStringList{"M1 - M2(т.) = ", "5.00", "Qп(ГДж)=", "13.50", gcal, "3.22"}
            << QStringList{};
        QTest::addRow("current v%d Gcal", v)
            << Window::Current << v << "9C" << QStringList{" M1 - M2 (т) = ", "5.00", "Qп(ГКал)=", "13.50"}
            << QStringList{gcal};
        QTest::addRow("older v%d GJ", v) << Window::Older << v << "XX"
                                         << QStringList{"M1-M2 (т) = ", "5.00", "Qп(ГДж)=", "13.50", gcal, "3.22"}
                                         << QStringList{};
        QTest::addRow("older v%d Gcal", v)
            << Window::Older << v << "9C" << QStringList{"M1-M2 (т) = ", "5.00", "Qп(ГКал)", "13.50"}
            << QStringList{gcal};
    }
    // Variants 2 and 3 count only their channel: Qk is Q1 (Q2), dq 0 and Qk1
    // not selected in the current window; the older window adds Qk1.
    QTest::newRow("current v2 GJ") << Window::Current << 2 << "XX" << QStringList{gcal, "5.25"}
                                   << QStringList{"Qп=", "M1 - M2(т.) = ", "Qп(ГДж)="};
    // With flag 9C, variant 2 prints Q1's 22 as Qп directly; in GJ the row above shows 22 / 4.1868
    // = 5.25.
    QTest::newRow("current v2 Gcal") << Window::Current << 2 << "9C" << QStringList{"Qп=", "22.00"}
                                     << QStringList{gcal, " M1 - M2 (т) = "};
    // Variant 3 takes Q2 instead: 9 / 4.1868 = 2.15 Gcal, or 9.00 as printed with flag 9C.
    QTest::newRow("current v3 GJ") << Window::Current << 3 << "XX" << QStringList{gcal, "2.15"} << QStringList{"Qп="};
    QTest::newRow("current v3 Gcal") << Window::Current << 3 << "9C" << QStringList{"Qп=", "9.00"} << QStringList{gcal};
    // The older window adds Qk1 0.5: 22.5 / 4.1868 = 5.37 for variant 2, and 9.5 / 4.1868 = 2.27
    // for variant 3.
    QTest::newRow("older v2 GJ") << Window::Older << 2 << "XX" << QStringList{gcal, "5.37"}
                                 << QStringList{"Qп(ГДж)=", "M1-M2 (т) = "};
    // No label and value pairs here; only the absence of the three labels is checked.
    QTest::newRow("older v2 Gcal") << Window::Older << 2 << "9C" << QStringList{}
                                   << QStringList{gcal, "Qп(ГКал)", "M1-M2 (т) = "};
    QTest::newRow("older v3 GJ") << Window::Older << 3 << "XX" << QStringList{gcal, "2.27"} << QStringList{"Qп(ГДж)="};
}

void tst_Statements::heatLines()
{
    QFETCH(Window, window);
    QFETCH(int, variant);
    QFETCH(QString, flag);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    ReportDatabase base(window, {{"variant", QString::number(variant)}, {"flag", flag}});
    // A ternary used as a statement picks the fill whose columns match the window's table.
    window == Window::Current ? fillCurrent() : fillOlder();
    runStatement(ReportDatabase::selection(window), m_host);
    QCOMPARE(m_messages->texts, QStringList());
    QCOMPARE(m_preview->shown, 1);
    const Page &page = m_preview->pages.last();
    // The list alternates label and expected value, so i steps by two; the value is whatever
    // stands right of the label in the summary band.
    for (int i = 0; i + 1 < lines.size(); i += 2)
        QCOMPARE(valueRightOf(page, BandKind::Summary, lines[i]), lines[i + 1]);
    const QStringList summary = page.texts(BandKind::Summary);
    // Each absent label must not appear anywhere among the summary texts of the last page.
    for (const QString &text : absent)
        QVERIFY2(!summary.contains(text), qPrintable(text));
}

void tst_Statements::columnHeads_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<bool>("volume");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("nvers");
    QTest::addColumn<QString>("heads");
    // Flag XX gives GJ, while 9C and 09C give Gcal. Version 3.9 swaps the Qk and leak columns, and
    // the older window prints МПА and a single Qо column.
    QTest::newRow("current mass GJ")
        << Window::Current << false << "XX"
        << "3.5"
        << "Дата|Часы|Q1|ГДж|M1|тонн|T1|град.|P1|Мпа|Q2|ГДж|M2|тонн|T2|град.|P2|Мпа|Ошибки|Qутечки|ГДж|Qk|ГДж";
    QTest::newRow("current volume Gcal")
        << Window::Current << true << "09C"
        << "3.5"
        << "Дата|Часы|Q1|Гкал|V1|м3|T1|град.|P1|Мпа|Q2|Гкал|V2|м3|T2|град.|P2|Мпа|Ошибки|Qутечки|Гкал|Qk|Гкал";
    QTest::newRow("current 3.9 swaps Qk and leak")
        << Window::Current << false << "XX"
        << "3.9"
        << "Дата|Часы|Q1|ГДж|M1|тонн|T1|град.|P1|Мпа|Q2|ГДж|M2|тонн|T2|град.|P2|Мпа|Ошибки|Qk|ГДж|Qутечки|ГДж";
    QTest::newRow("older mass Gcal") << Window::Older << false << "9C"
                                     << "2.1"
                                     << "Дата|Часы|Q1|Гкал|M1|тонн|T1|град.|P1|МПА|Q2|Гкал|M2|тонн|T2|град.|P2|МПА|"
                                        "Ошибки|Qо|Гкал";
    QTest::newRow("older volume GJ") << Window::Older << true << "XX"
                                     << "2.1"
                                     << "Дата|Часы|Q1|ГДж|V1|м3|T1|град.|P1|МПА|Q2|ГДж|V2|м3|T2|град.|P2|МПА|"
                                        "Ошибки|Qо|ГДж";
}

void tst_Statements::columnHeads()
{
    QFETCH(Window, window);
    QFETCH(bool, volume);
    QFETCH(QString, flag);
    QFETCH(QString, nvers);
    QFETCH(QString, heads);
    ReportDatabase base(window, {{"flag", flag}, {"nvers", nvers}});
    // In the volume rows the archive is left empty and the stub reports success without writing,
    // so the printed rows come from the temp table filled here.
    if (volume) {
        db::Database::createIfMissing("temp", TDataModule1::archiveNewDef());
        fillCurrent("temp");
        volumeSource().fillTable = [](int, const QString &, const QDate &, const QDate &, bool) { return true; };
    } else {
        window == Window::Current ? fillCurrent() : fillOlder();
    }
    ArchiveSelection sel = ReportDatabase::selection(window);
    sel.volume = volume;
    runStatement(sel, m_host);
    QCOMPARE(m_preview->shown, 1);
    // Every page repeats the same head line, not only the first.
    for (const Page &page : m_preview->pages)
        QCOMPARE(page.texts(BandKind::PageHeader).join('|'), heads);
    const QString mass = volume ? (window == Window::Current ? "V1 - V2(м3) = " : "V1-V2 (м3) = ")
                                : (window == Window::Current ? "M1 - M2(т.) = " : "M1-M2 (т) = ");
    // The 5.00 difference is checked only for GJ rows; its label switches between M and V and
    // between the two windows' spellings.
    if (flag == "XX")
        QCOMPARE(valueRightOf(m_preview->pages.last(), BandKind::Summary, mass), QString("5.00"));
}

void tst_Statements::variantTwoLeavesOtherChannelEmpty()
{
    // Variant 2 counts only the first channel, so Q2 and M2 are left empty while T2 and P2 still
    // print.
    ReportDatabase base(Window::Current, {{"variant", "2"}});
    fillCurrent();
    runStatement(ReportDatabase::selection(), m_host);
    const Report &r = m_preview->reports.first();
    const Page &page = m_preview->pages.first();
    // Date, hour, Q1, M1, T1, P1, (Q2, M2 empty), T2, P2, (V), err, dq, Qk.
    QCOMPARE(page.texts(BandKind::Detail).mid(0, 10),
             QStringList({"2024.01.01", "0", "10.00", "100.00", "70.0", "0.50", "40.0", "0.30", "00000000", "0.00"}));
    QCOMPARE(page.texts(BandKind::Detail).at(10), QString("10.00")); // Qk shows Q1
    const QStringList title = page.texts(BandKind::Title);
    QVERIFY(!title.contains("Tусл.(програмная) :"));
    QVERIFY(title.contains("Qо=Qk = Q1;Qп=Qо;Qу=0; "));
    // The totals of the channel left out print empty, not 0.00.
    QCOMPARE(totalsLine(page).join('|'), QString("22.00|210.00|||0.00|22.00"));
    // Both archive days reach the report rows even though one channel is blanked.
    QCOMPARE(r.rows.size(), 2);
}

void tst_Statements::volumeChannelOnRequest()
{
    ReportDatabase base;
    fillCurrent();
    ArchiveSelection sel = ReportDatabase::selection();
    runStatement(sel, m_host);
    // With volumeChannel off, the V head, its value and its total are all missing; the same
    // selection then runs again with it on.
    QVERIFY(!m_preview->pages.first().texts(BandKind::PageHeader).contains("V"));
    QVERIFY(!m_preview->pages.first().texts(BandKind::Detail).contains("1.3"));
    QVERIFY(!m_preview->pages.first().texts(BandKind::Summary).contains("3.00"));
    sel.volumeChannel = true;
    runStatement(sel, m_host);
    const Page &page = m_preview->pages.first();
    QVERIFY(page.texts(BandKind::PageHeader).join('|').contains("P2|Мпа|V|m3|Ошибки"));
    QVERIFY(page.texts(BandKind::Detail).join('|').contains("0.30|1.3|00000000")); // 1.25 to one decimal
    QVERIFY(page.texts(BandKind::Summary).contains("3.00"));                       // total with two
}

void tst_Statements::hourlyStatement()
{
    ReportDatabase base;
    // Rows are inserted out of order and Q1 = day × 10 + hour. The expected 11, 12, 13, 21, 22, 23
    // therefore shows the rows sorted by date and hour, and the total 102 is their sum.
    for (int day : {2, 1})
        for (int hour : {3, 1, 2})
            addRow(
                ReportDatabase::archive(),
                {{"tdate", QDate(2024, 1, day)}, {"thour", hour}, {"type", "H"}, {"Q1", day * 10 + hour}, {"M1", 1.0}});
    fillCurrent(); // daily rows stay out
    ArchiveSelection sel = ReportDatabase::selection();
    // 'H' selects the hourly rows and the hourly title.
    sel.kind = 'H';
    runStatement(sel, m_host);
    const Page &page = m_preview->pages.first();
    QCOMPARE(page.texts(BandKind::Title).first(), QString("Ведомость часовых параметров теплоснабжения RK52"));
    QStringList q1;
    for (const Report &r : m_preview->reports)
        for (const QVariantMap &row : r.rows)
            q1 << row.value("q1").toString();
    QCOMPARE(q1, QStringList({"11", "12", "13", "21", "22", "23"}));
    QCOMPARE(valueRightOf(page, BandKind::Summary, "Всего:"), QString("102.00"));
}

void tst_Statements::olderMasksByVersion_data()
{
    QTest::addColumn<QString>("nvers");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("totals");
    // Totals in the order q1, m1, m2, dq, then q2, which keeps two decimals.
    QTest::newRow("1.5") << "1.5"
                         << "10.0|100.0|70.0|0.50|4.0|98.0"
                         << "22.0|210.0|205.0|13.0|9.00";
    QTest::newRow("2.1") << "2.1"
                         << "10.000|100.000|70.0|0.50|4.000|98.000"
                         << "22.000|210.000|205.000|13.000|9.00";
}

void tst_Statements::olderMasksByVersion()
{
    QFETCH(QString, nvers);
    QFETCH(QString, firstRow);
    QFETCH(QString, totals);
    ReportDatabase base(Window::Older, {{"nvers", nvers}});
    fillOlder();
    runStatement(ReportDatabase::selection(Window::Older), m_host);
    const Page &page = m_preview->pages.first();
    QCOMPARE(page.texts(BandKind::Detail).mid(2, 6).join('|'), firstRow);
    QCOMPARE(totalsLine(page).join('|'), totals);
    // Среднее: is the mean of T1, (70 + 72) / 2 = 71.0, the same in both versions.
    QCOMPARE(valueRightOf(page, BandKind::Summary, "Среднее:"), QString("71.0"));
}

void tst_Statements::notes_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("allCorrected");
    QTest::addColumn<QString>("note");
    // Rows marked allCorrected zero Qk1 everywhere and expect a single blank, except current
    // variant 2, which prints its fixed note regardless.
    const QString note = uncorrectedNote();
    QTest::newRow("current, a row uncorrected") << Window::Current << 1 << false << note;
    QTest::newRow("current, all corrected") << Window::Current << 4 << true << " ";
    QTest::newRow("current v2 keeps the design note")
        << Window::Current << 2 << true << "Примечание : Коррекция комм-го тепла не проводилась";
    QTest::newRow("older v3, a row uncorrected") << Window::Older << 3 << false << note;
    QTest::newRow("older v2, all corrected") << Window::Older << 2 << true << " ";
}

void tst_Statements::notes()
{
    QFETCH(Window, window);
    QFETCH(int, variant);
    QFETCH(bool, allCorrected);
    QFETCH(QString, note);
    // TXW is set to a null value, which each window reports in its title as "нет" in its own
    // spelling.
    ReportDatabase base(window, {{"variant", QString::number(variant)}, {"TXW", QVariant()}});
    window == Window::Current ? fillCurrent() : fillOlder();
    // Sets Qk1 to 0 in every archive row, the second day included.
    if (allCorrected)
        db::Database::exec(QString("update %1 set Qk1=0").arg(db::quoted(ReportDatabase::archive())));
    runStatement(ReportDatabase::selection(window), m_host);
    const Page &page = m_preview->pages.last();
    QVERIFY2(page.texts(BandKind::Summary).contains(note), qPrintable(page.texts(BandKind::Summary).join('|')));
    QVERIFY(m_preview->pages.first()
                .texts(BandKind::Title)
                .contains(window == Window::Current ? "ТХВ,установлення пользователем: нет"
                                                    : "ТХВ , установленная пользователем :  нет "));
}

void tst_Statements::volumeTableReplacesArchive()
{
    ReportDatabase base;
    fillCurrent();
    db::Database::createIfMissing("temp", TDataModule1::archiveNewDef());
    addRow("temp", {{"tdate", QDate(2024, 1, 1)}, {"thour", 0}, {"type", "D"}, {"M1", 100.26}, {"M2", 98.2}});
    QVector<int> generations;
    // The stub records its first argument. It succeeds only for this meter's serial, the period
    // 2024-01-01 to 2024-01-31 and daily rows; any other call makes it fail.
    volumeSource().fillTable = [&](int generation, const QString &serial, const QDate &from, const QDate &to,
                                   bool daily) {
        generations << generation;
        return serial == ReportDatabase::kSerial && from == QDate(2024, 1, 1) && to == QDate(2024, 1, 31) && daily;
    };
    ArchiveSelection sel = ReportDatabase::selection();
    sel.volume = true;
    runStatement(sel, m_host);
    // One call, with 31 in the current window; the older 2.4 meter in the next slot passes 24.
    QCOMPARE(generations, QVector<int>{31});
    // The report holds the one temp row, not the archive's two. M1 − M2 = 100.26 − 98.2 = 2.06 is
    // printed under the volume label.
    QCOMPARE(m_preview->reports.first().rows.size(), 1);
    QCOMPARE(valueRightOf(m_preview->pages.last(), BandKind::Summary, "V1 - V2(м3) = "), QString("2.06"));
}

void tst_Statements::volumeTableFailureProducesNothing()
{
    ReportDatabase base(Window::Older, {{"nvers", "2.4"}});
    fillOlder();
    QVector<int> generations;
    volumeSource().fillTable = [&](int generation, const QString &, const QDate &, const QDate &, bool) {
        generations << generation;
        return false;
    };
    ArchiveSelection sel = ReportDatabase::selection(Window::Older);
    sel.volume = true;
    runStatement(sel, m_host);
    // A failed fill ends the statement with no preview and no message of its own.
    QCOMPARE(generations, QVector<int>{24});
    QCOMPARE(m_preview->shown, 0);
    QCOMPARE(m_messages->texts, QStringList());
}

// Through the mass-to-volume class itself: the M columns carry the
// volumes at the rows' temperatures (100 t at 70 °C: 102.22 m3).
void tst_Statements::realConversion()
{
    ReportDatabase base;
    fillCurrent();
    ArchiveSelection sel = ReportDatabase::selection();
    sel.volume = true;
    runStatement(sel, m_host);
    QCOMPARE(m_messages->texts, QStringList());
    QCOMPARE(m_preview->shown, 1);
    const QStringList detail = m_preview->pages.first().texts(BandKind::Detail);
    // Index 3 of the detail texts is the first day's M1 cell.
    QCOMPARE(detail.at(3), QString("102.22"));
}

void tst_Statements::stops_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QVariantMap>("meter");
    QTest::addColumn<bool>("secondMeterRow");
    QTest::addColumn<char>("kind");
    QTest::addColumn<QString>("message");
    // Each row leads to exactly one message and no preview. The two windows word a non-numeric
    // variant differently, both refuse variants outside 1 to 4, and the older window refuses
    // version 3.0.
    QTest::newRow("two meter rows") << Window::Current << QVariantMap() << true << 'D'
                                    << "Нарушена целостность базы данных";
    QTest::newRow("only daily rows, hourly asked")
        << Window::Current << QVariantMap() << false << 'H' << "нет информации  в запросе";
    QTest::newRow("current variant no number")
        << Window::Current << QVariantMap{{"variant", "x"}} << false << 'D' << "\"x\" не является целым числом";
    QTest::newRow("current variant 5") << Window::Current << QVariantMap{{"variant", "5"}} << false << 'D'
                                       << "Вариант тепла должен быть от 1 до 4";
    QTest::newRow("older variant no number")
        << Window::Older << QVariantMap{{"variant", "?"}} << false << 'D' << "НЕ известен вариант расчёта тепла";
    QTest::newRow("older variant 0") << Window::Older << QVariantMap{{"variant", "0"}} << false << 'D'
                                     << "Вариант тепла должен быть от 1 до 4";
    QTest::newRow("older version 3.0") << Window::Older << QVariantMap{{"nvers", "3.0"}} << false << 'D'
                                       << "Не известен номер версии прибора";
}

void tst_Statements::stops()
{
    QFETCH(Window, window);
    QFETCH(QVariantMap, meter);
    QFETCH(bool, secondMeterRow);
    QFETCH(char, kind);
    QFETCH(QString, message);
    ReportDatabase base(window, meter);
    window == Window::Current ? fillCurrent() : fillOlder();
    if (secondMeterRow)
        addRow(TDataModule1::kShetchik, {{"zavnom", ReportDatabase::kSerial}, {"variant", "1"}});
    ArchiveSelection sel = ReportDatabase::selection(window);
    sel.kind = kind;
    runStatement(sel, m_host);
    QCOMPARE(m_messages->texts, QStringList(message));
    QCOMPARE(m_preview->shown, 0);
}

void tst_Statements::failingQueryIsReported()
{
    {
        // This ReportDatabase lives only in the inner block. Dropping its archive table makes the
        // statement's query fail: one message, no preview and no end request.
        ReportDatabase base;
        db::Database::dropTable(ReportDatabase::archive());
        runStatement(ReportDatabase::selection(), m_host);
        QCOMPARE(m_messages->texts.size(), 1);
        QVERIFY(m_messages->texts.first().startsWith("Поймано исключение :"));
        QCOMPARE(m_preview->shown, 0);
        QCOMPARE(m_messages->endRequests, 0);
    }
    // The certificate's own query failing stops the preview as well.
    m_messages->texts.clear();
    // The message list is cleared so the count covers only this run. The archive is recreated and
    // refilled so the statement can run, and the integral table is replaced by one holding only a
    // nar column.
    db::Database::createIfMissing(ReportDatabase::archive(), TDataModule1::archiveNewDef());
    fillCurrent();
    db::Database::exec(QString("drop table %1").arg(db::quoted(ReportDatabase::integral())));
    db::Database::exec(QString("create table %1 (nar text)").arg(db::quoted(ReportDatabase::integral())));
    ArchiveSelection sel = ReportDatabase::selection();
    sel.certificate = true;
    runStatement(sel, m_host);
    QCOMPARE(m_messages->texts.size(), 1);
    QVERIFY(m_messages->texts.first().startsWith("Поймано исключение :"));
    // shown is still 0 after both runs, so neither run displayed anything.
    QCOMPARE(m_preview->shown, 0);
}

// A value past the 32-bit range is no number: its cell and any total over
// it print blank, and one message names the rows and the totals.
void tst_Statements::noNumberPrintsBlank_data()
{
    QTest::addColumn<double>("firstM1");
    QTest::addColumn<bool>("everyM1"); // the second row's M1 too
    QTest::addColumn<double>("firstQk1");
    QTest::addColumn<bool>("certificate");
    QTest::addColumn<QString>("firstRowM1");
    QTest::addColumn<QString>("totals"); // q1, m1, q2, m2, dq, qk
    QTest::addColumn<QString>("named");
    // 1e300 is finite as a double but past the 32-bit range, so it is blanked like infinity.
    const double inf = std::numeric_limits<double>::infinity();
    const double top = std::numeric_limits<float>::max();
    QTest::newRow("finite values") << 100.0 << false << 0.5 << false << "100.00"
                                   << "22.00|210.00|9.00|205.00|1.00|12.00"
                                   << "";
    QTest::newRow("infinite mass") << inf << false << 0.5 << false << ""
                                   << "22.00||9.00|205.00|1.00|12.00"
                                   << "строка за 01.01.2024; итоги";
    QTest::newRow("300-digit mass") << 1e300 << false << 0.5 << false << ""
                                    << "22.00||9.00|205.00|1.00|12.00"
                                    << "строка за 01.01.2024; итоги";
    // top is the largest float: one of them prints in full, but two summed pass the range, so only
    // the totals are blanked and named.
    QTest::newRow("sum past the 32-bit range")
        << top << true << 0.5 << false << "340282346638529000000000000000000000000.00"
        << "22.00||9.00|205.00|1.00|12.00"
        << "итоги";
    // -inf in Qk1 leaves the shown cells and totals intact but still names the totals.
    QTest::newRow("correction of -inf") << 100.0 << false << -inf << false << "100.00"
                                        << "22.00|210.00|9.00|205.00|1.00|12.00"
                                        << "итоги";
    QTest::newRow("certificate increments past the range") << 100.0 << false << 0.5 << true << "100.00"
                                                           << "22.00|210.00|9.00|205.00|1.00|12.00"
                                                           << "справка, приращения";
}

void tst_Statements::noNumberPrintsBlank()
{
    QFETCH(double, firstM1);
    QFETCH(bool, everyM1);
    QFETCH(double, firstQk1);
    QFETCH(bool, certificate);
    QFETCH(QString, firstRowM1);
    QFETCH(QString, totals);
    QFETCH(QString, named);
    ReportDatabase base;
    fillCurrent();
    // Bound parameters set M1 and Qk1 on the first day only; everyM1 then overwrites M1 on both
    // rows.
    db::Database::exec(QString("update %1 set M1 = ?, Qk1 = ? where tdate = ?").arg(db::quoted(base.archive())),
                       {firstM1, firstQk1, QDate(2024, 1, 1)});
    if (everyM1)
        db::Database::exec(QString("update %1 set M1 = ?").arg(db::quoted(base.archive())), {firstM1});
    const double top = std::numeric_limits<float>::max();
    // The integral rows run from −top to top, so the certificate's increment, about 2 × 3.4e38, is
    // past the 32-bit range. It is named only when the certificate is requested.
    addRow(base.integral(), {{"tdate", QDate(2024, 1, 1)}, {"Q1", -top}, {"Q2", 0.0}});
    addRow(base.integral(), {{"tdate", QDate(2024, 1, 31)}, {"Q1", top}, {"Q2", 0.0}});
    ArchiveSelection sel = ReportDatabase::selection();
    sel.certificate = certificate;
    runStatement(sel, m_host);
    QCOMPARE(m_preview->shown, 1);
    const Page &page = m_preview->pages.first();
    QStringList firstRow;
    // Built from the first Detail band's cells directly, blank ones included, so index 3 is M1
    // even when it prints empty.
    for (const PlacedBand &b : page.bands)
        if (b.kind == BandKind::Detail && firstRow.isEmpty())
            for (const Cell &c : b.band.cells)
                firstRow << c.text;
    QCOMPARE(firstRow.value(3), firstRowM1);
    QCOMPARE(totalsLine(page).join('|'), totals);
    // The message puts the named parts after a fixed prefix and is absent when nothing was
    // blanked.
    QCOMPARE(m_messages->texts, named.isEmpty() ? QStringList()
                                                : QStringList{"Значения, которые не являются числом, оставлены "
                                                              "пустыми: " +
                                                              named});
}

void tst_Statements::excelBranchGetsVariant()
{
    // The archive is left empty. The Excel branch is still called once with the meter's variant 3,
    // and no preview is shown even though a certificate was requested.
    ReportDatabase base(Window::Older, {{"variant", "3"}});
    int calls = 0, variant = 0;
    const ExcelStatementBranch excel = [&](const ArchiveSelection &, int v, ProgressHost &) {
        ++calls;
        variant = v;
    };
    ArchiveSelection sel = ReportDatabase::selection(Window::Older);
    sel.excel = true;
    sel.certificate = true;
    runStatement(sel, m_host, excel);
    QCOMPARE(calls, 1);
    QCOMPARE(variant, 3);
    QCOMPARE(m_preview->shown, 0);
}

void tst_Statements::certificateFollowsStatement_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("nvers");
    QTest::addColumn<int>("parts");
    // The certificate follows the statement as a second report titled "Справка" for the current
    // window and older 2.x meters; a 1.9 meter gives the statement alone.
    QTest::newRow("current") << Window::Current << "3.5" << 2;
    QTest::newRow("older 2.x") << Window::Older << "2.0" << 2;
    QTest::newRow("older 1.x never") << Window::Older << "1.9" << 1;
}

void tst_Statements::certificateFollowsStatement()
{
    QFETCH(Window, window);
    QFETCH(QString, nvers);
    QFETCH(int, parts);
    ReportDatabase base(window, {{"nvers", nvers}});
    window == Window::Current ? fillCurrent() : fillOlder();
    ArchiveSelection sel = ReportDatabase::selection(window);
    sel.certificate = true;
    runStatement(sel, m_host);
    QCOMPARE(m_preview->reports.size(), parts);
    if (parts == 2)
        QCOMPARE(m_preview->pages.last().texts(BandKind::Title).first(), QString("Справка"));
}

QTEST_MAIN(tst_Statements)
#include "tst_statements.moc"
