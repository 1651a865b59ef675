// The Excel statement against a real headless spreadsheet office: what
// the in-memory workbook says the sheet holds (texts, numbers, dates,
// formulas, formats, merges, widths) is read back from the saved .xls
// through the office, its column widths with xlrd and once from an .xlsx
// copy with openpyxl. A workbook open in the office is written into where
// it stands; one another program holds is left alone. Skipped only when
// the office program is not installed.

#include "excelfixtures.h"
#include "office/exceles.h"
#include "office/excelstatements.h"
#include "data/datamodule.h"
#include "office/officesettings.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "reports/reportfolder.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <csignal>
#include <unistd.h>

using Window = ArchiveSelection::Window;

namespace {
// Name of the month sheet that exports of the fixture rows are looked up under in every check.
const QString kMay = QStringLiteral("май 2012");

SpreadsheetFactory officeFactory()
{
    // Each export made with this factory drives a real office through a new exceles;
    // statementAsLaidOut swaps in FakeOffice's factory to get the expected sheet.
    return [] { return std::make_unique<exceles>(); };
}

// Spreadsheet day number of a date, counted from 1899-12-30: 2012-05-01 gives 41030.
double serial(const QDate &d) { return QDate(1899, 12, 30).daysTo(d); }

// The workbook of that file is open in the office with a visible window.
bool shownInOffice(const QString &file)
{
    exceles office;
    // The open is tried only when the office is ready, and the result is true only if the workbook
    // also reports a visible window.
    return office.ready && office.OpenOrCreateWorkbook(file, true) && office.WorkbookShown();
}

// What a python script prints about a file, line by line; its errors go to
// the test's output.
QStringList pythonLines(const QString &python, const QString &script, const QString &file)
{
    QProcess p;
    // The script goes in as python's -c argument with the file after it, so the script reads the
    // path as sys.argv[1].
    p.start(python, {"-c", script, file});
    // The wait is capped at 30 seconds, whatever the script does.
    p.waitForFinished(30000);
    const QByteArray errors = p.readAllStandardError();
    if (!errors.isEmpty())
        qWarning().noquote() << QString::fromUtf8(errors);
    // The last print ends with a newline, so the list ends with an empty element; callers check
    // the line count with >= for that reason.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// A python3 that has the module, or "".
QString pythonWith(const char *module)
{
    // Only /usr/bin is searched, so a python3 elsewhere on PATH is not used.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // A failing import exits non-zero and QProcess::execute returns a negative value when python
    // cannot start; either way the caller gets an empty string and skips.
    if (python.isEmpty() || QProcess::execute(python, {"-c", QStringLiteral("import ") + QLatin1String(module)}) != 0)
        return QString();
    return python;
}

// The sheet of a saved workbook, opened afresh in the office from a copy of
// the file (the workbook itself stays open where the export showed it).
struct OpenedSheet {
    // The connection lives as long as the struct, so the opened copy stays readable while the test
    // inspects it.
    exceles office;
    bool open(const QString &file, const QString &sheet)
    {
        if (!office.ready)
            return false;
        const QString copy = file + QStringLiteral(".check.xls");
        // QFile::copy does not overwrite, so a copy left by an earlier check in the same folder is
        // removed first.
        QFile::remove(copy);
        if (!QFile::copy(file, copy))
            return false;
        office.OpenWorkbook(copy);
        // Sheets are numbered from 1; the first sheet with the wanted name is selected, and false
        // means no sheet has that name or selecting it failed.
        for (int i = 1; i <= office.SheetCount(); ++i)
            if (office.SheetName(i) == sheet)
                return office.SelectSheet(i);
        return false;
    }
};
} // namespace

// One temporary data folder serves the whole run; init gives each test function and data row its
// own reports folder and a fresh message recorder, and the office the tests start is stopped at
// the end.
class tst_ExcelOffice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempDataFolder>();
        // The folder is made before this check, and a missing or non-executable office program
        // skips every test of the class.
        if (!QFileInfo(OfficeSettings::program()).isExecutable())
            QSKIP("no spreadsheet office installed");
    }
    void cleanupTestCase()
    {
        // The office is stopped before the data folder goes, since it may still hold report
        // workbooks inside it open.
        stopStartedOffice();
        m_folder.reset();
    }
    void init()
    {
        m_messages = std::make_unique<RecordingMessages>();
        // For statementAsLaidOut with tag "current daily 1" this gives
        // reports-statementAsLaidOut-current_daily_1, so workbooks still open from earlier rows
        // never share a folder with the next row.
        m_reports = m_folder->path() + QStringLiteral("/reports-") + QString::fromLatin1(QTest::currentTestFunction()) +
                    QLatin1Char('-') +
                    QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        QDir().mkpath(m_reports);
        // The workbook path every export of the test is expected to write and the checks read
        // back.
        m_file = m_reports + QStringLiteral("/Иванов.xls");
    }
    // Dropping the recorder after each test means the next one starts with no recorded texts and
    // no queued answers.
    void cleanup() { m_messages.reset(); }

    // Each statement kind written by the office holds what the plain
    // layout says, cell by cell.
    void statementAsLaidOut_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<char>("kind");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("volume");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("nvers");
        // Rows cover both windows, daily and hourly kinds, variants 1 to 4, with and without
        // volume, with differing flags and version strings.
        QTest::newRow("current daily 1") << int(Window::Current) << 'D' << 1 << false << "XX"
                                         << "3.7";
        QTest::newRow("current hourly 2 volume 9C") << int(Window::Current) << 'H' << 2 << true << "9C"
                                                    << "3.7";
        QTest::newRow("current daily 3 swap") << int(Window::Current) << 'D' << 3 << false << "XX"
                                              << "3.9";
        QTest::newRow("current hourly 4") << int(Window::Current) << 'H' << 4 << false << "9C"
                                          << "3.5";
        QTest::newRow("older daily 1 9C") << int(Window::Older) << 'D' << 1 << false << "9C"
                                          << "2.5";
        QTest::newRow("older hourly 3 volume") << int(Window::Older) << 'H' << 3 << true << "XX"
                                               << "1.5";
        QTest::newRow("older daily 2") << int(Window::Older) << 'D' << 2 << false << "9C"
                                       << "1.9";
    }
    void statementAsLaidOut()
    {
        QFETCH(int, window);
        QFETCH(char, kind);
        QFETCH(int, variant);
        QFETCH(bool, volume);
        QFETCH(QString, flag);
        QFETCH(QString, nvers);
        const ArchiveSelection s = excelSelection(Window(window), kind, volume, flag, nvers);
        // Four fixture rows; the second is given hour 0.
        QVector<QVariantMap> rows = dailyRows(4);
        rows[1][QStringLiteral("thour")] = 0;
        rows[2][QStringLiteral("q1")] = 1.0; // negative heat in the older sheet

        RecordingHost host;
        // The real export must raise no message, leave the workbook shown and save it in the
        // binary .xls format checked by its first four bytes.
        ExcelStatementExport(s, host, officeFactory()).ExportToExcel(variant, rows, m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        QVERIFY(shownInOffice(m_file));
        QCOMPARE(fileBytes(m_file).left(4), QByteArray("\xD0\xCF\x11\xE0")); // a .xls workbook

        FakeOffice plain;
        // The same export through FakeOffice into a plain subfolder records what the statement
        // code asked for, cell by cell; that in-memory sheet is the expected layout.
        ExcelStatementExport(s, host, plain.factory()).ExportToExcel(variant, rows, m_reports + "/plain");
        const FakeSheet *expected = plain.sheet(m_reports + "/plain/Иванов.xls", kMay);
        QVERIFY(expected);

        OpenedSheet real;
        QVERIFY(real.open(m_file, kMay));
        exceles &x = real.office;
        // 8 + 4 + 20 = 32 rows cover the header, the four data rows and twenty more, so anything
        // written below the table is caught too.
        const int last = 8 + 4 + 20;
        for (int r = 1; r <= last; ++r) {
            // Columns A to Q, one past the widest layout checked here, with cell names
            // upper-cased.
            for (char c = 'a'; c <= 'q'; ++c) {
                const QString at = QString(QChar(c)).toUpper() + QString::number(r);
                const QVariant want = expected->cells.value(at);
                const QString where = at + QStringLiteral(": ") + want.toString();
                // A cell the plain layout leaves empty must hold no formula or text in the office
                // either.
                if (!want.isValid()) {
                    QVERIFY2(x.CellFormula(at).isEmpty(), qPrintable(at + " not empty: " + x.CellFormula(at)));
                } else if (want.typeId() == QMetaType::QDate) {
                    QCOMPARE(x.GetCellValue(at).toDouble(), serial(want.toDate()));
                    QCOMPARE(x.CellNumberFormat(at), QStringLiteral("DD.MM.YYYY"));
                } else if (want.toString().startsWith(QLatin1Char('='))) {
                    QVERIFY2(x.CellFormula(at).compare(want.toString(), Qt::CaseInsensitive) == 0,
                             qPrintable(where + " got " + x.CellFormula(at)));
                } else if (want.typeId() == QMetaType::QString) {
                    QVERIFY2(x.GetCellValue(at).toString() == want.toString(), qPrintable(where));
                } else {
                    // Numbers are compared at float precision, so differences below it pass.
                    QVERIFY2(qFuzzyCompare(float(x.GetCellValue(at).toDouble()), float(want.toDouble())),
                             qPrintable(where + " got " + x.GetCellValue(at).toString()));
                }
            }
        }
        for (const QString &merge : expected->merges)
            QCOMPARE(x.MergedArea(merge.section(QLatin1Char(':'), 0, 0)), merge);
        // C7 belongs to no merge, so MergedArea must return an empty string for it.
        QCOMPARE(x.MergedArea(QStringLiteral("c7")), QString());
        for (auto it = expected->formats.cbegin(); it != expected->formats.cend(); ++it)
            QCOMPARE(x.CellNumberFormat(it.key().section(QLatin1Char(':'), -1)), it.value());
        for (auto it = expected->widths.cbegin(); it != expected->widths.cend(); ++it) {
            // Widths are read through row 7 of each column and may differ by under 0.02.
            const QString cell = QString(it.key()) + QStringLiteral("7");
            QVERIFY2(qAbs(x.ColumnWidth(cell) - it.value()) < 0.02,
                     qPrintable(cell + QStringLiteral(" width %1").arg(x.ColumnWidth(cell))));
        }
        // Bold is weight 150 and normal 100 in the office's scale.
        QCOMPARE(x.CellProperty(QStringLiteral("a8"), QStringLiteral("CharHeight")).toDouble(), 8.0);
        QCOMPARE(x.CellProperty(QStringLiteral("b1"), QStringLiteral("CharWeight")).toDouble(), 150.0);
        QCOMPARE(x.CellProperty(QStringLiteral("a3"), QStringLiteral("CharWeight")).toDouble(), 150.0);
        QCOMPARE(x.CellProperty(QStringLiteral("a5"), QStringLiteral("CharWeight")).toDouble(), 100.0);
        QVERIFY(x.CellProperty(QStringLiteral("a6"), QStringLiteral("IsTextWrapped")).toBool());
        QCOMPARE(x.CellProperty(QStringLiteral("c9"), QStringLiteral("HoriJustify")).toInt(), 2); // centred
        QVERIFY(x.CellProperty(QStringLiteral("c9"), QStringLiteral("TopBorder")).toInt() > 0);
        QVERIFY(x.CellProperty(QStringLiteral("c9"), QStringLiteral("LeftBorder")).toInt() > 0);
    }

    // Column widths count characters of the workbook's own standard font:
    // read from the .xls as a spreadsheet program reads them (xlrd), in a
    // new workbook and in existing ones whose standard fonts differ.
    void widthsInTheWorkbooksOwnFont_data()
    {
        QTest::addColumn<QString>("font"); // "" for a new workbook
        QTest::addColumn<double>("points");
        QTest::newRow("new workbook") << QString() << 0.0;
        QTest::newRow("Calibri 11") << QStringLiteral("Calibri") << 11.0;
        QTest::newRow("DejaVu Serif 14") << QStringLiteral("DejaVu Serif") << 14.0;
    }
    void widthsInTheWorkbooksOwnFont()
    {
        QFETCH(QString, font);
        QFETCH(double, points);
        const QString python = pythonWith("xlrd");
        if (python.isEmpty())
            QSKIP("python3-xlrd not installed");
        if (!font.isEmpty()) {
            exceles x;
            QVERIFY(x.ready);
            // The fresh reports folder has no such file yet, so the call must report false; the
            // new workbook gets the row's standard font and is saved where the export will find
            // it.
            QVERIFY(!x.OpenOrCreateWorkbook(m_file, false));
            x.SetStandardFont(font, points);
            x.SaveWorkbookAs(m_file);
        }
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        // xlrd gives font height in twentieths of a point and column width in 1/256 of a
        // character, so 11 points prints as 220/20 = 11.0, matching the %1 %2 line built with one
        // decimal.
        const QString script = QStringLiteral("import xlrd,sys\n"
                                              "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
                                              "s=b.sheet_by_name('май 2012')\n"
                                              "print(b.font_list[0].name, b.font_list[0].height/20)\n"
                                              "for c in range(16): print('%.4f' % (s.colinfo_map[c].width/256))\n");
        const QStringList lines = pythonLines(python, script, m_file);
        // One font line plus sixteen width lines.
        QVERIFY(lines.size() >= 17);
        if (!font.isEmpty())
            QCOMPARE(lines.first(), QStringLiteral("%1 %2").arg(font).arg(points, 0, 'f', 1));
        // One list serves every row: widths count characters of the workbook's own standard font,
        // so they must not change with it.
        const double widths[] = {8,    4,    8.14, 8.43, 5.57, 5.29, 8.14, 8.43,
                                 5.57, 5.29, 7.89, 7.89, 8.14, 7.43, 8.43, 5.29};
        for (int c = 0; c < 16; ++c)
            QVERIFY2(qAbs(lines.at(c + 1).toDouble() - widths[c]) < 0.005,
                     qPrintable(QStringLiteral("column %1: %2 for %3").arg(c).arg(lines.at(c + 1)).arg(widths[c])));
    }

    // Another workbook open in the office whose name begins with the
    // statement's file name is not taken for it: it stays open as it is,
    // and the statement gets a workbook of its own.
    void openWorkbookOfALongerNameIsAnother()
    {
        // The other file's name begins with the statement file's full name, the case a prefix
        // match would confuse.
        const QString other = m_file + QStringLiteral(".bak.xls");
        int open = 0;
        {
            exceles x;
            QVERIFY(!x.OpenOrCreateWorkbook(other, false));
            x.SaveWorkbookAs(other);
            x.ShowExcel();
            // Counted after the other workbook is shown; it stays open in the office when x goes
            // out of scope.
            open = x.OpenWorkbookCount();
        }
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        QVERIFY(shownInOffice(m_file));
        exceles x;
        // The export adds exactly one workbook, and the other one is still open under its own full
        // name.
        QCOMPARE(x.OpenWorkbookCount(), open + 1);
        QVERIFY(x.OpenOrCreateWorkbook(other, true));
        QCOMPARE(x.WorkbookFullName(), other);
    }

    // A workbook the export showed is still open in the office: the next
    // export of the month writes into it where it stands and saves it.
    void secondExportIntoTheShownWorkbook()
    {
        RecordingHost host;
        const ArchiveSelection hourly = excelSelection(Window::Current, 'H');
        ExcelStatementExport(hourly, host, officeFactory()).ExportToExcel(1, dailyRows(5), m_reports);
        QVERIFY(shownInOffice(m_file));
        int open = 0;
        {
            exceles x;
            // Counted while the first, five-row export is shown.
            open = x.OpenWorkbookCount();
        }
        ExcelStatementExport(hourly, host, officeFactory()).ExportToExcel(1, dailyRows(2), m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        QVERIFY(shownInOffice(m_file));
        {
            exceles x;
            // The same count means the second export wrote into the shown workbook rather than
            // opening another.
            QCOMPARE(x.OpenWorkbookCount(), open);
        }
        OpenedSheet saved;
        QVERIFY(saved.open(m_file, kMay));
        // COUNT over rows 8 and 9 shows the file on disk holds the later two-row export, not the
        // five-row one.
        QCOMPARE(saved.office.CellFormula(QStringLiteral("b11")), QStringLiteral("=COUNT(B8:B9)"));
    }

    // Changes the operator made in a shown workbook and did not save are
    // not lost when the program ends: saved after a Yes, kept out of the
    // file after a No, saved without a question when a signal ends the run.
    void unsavedChangesAtTheEnd_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("saved");
        // ask: the end path asks the operator; answer: the queued reply; saved: whether the edit
        // must reach the file.
        QTest::newRow("asked, yes") << true << true << true;
        QTest::newRow("asked, no") << true << false << false;
        QTest::newRow("signal") << false << false << true;
    }
    void unsavedChangesAtTheEnd()
    {
        QFETCH(bool, ask);
        QFETCH(bool, answer);
        QFETCH(bool, saved);
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        QVERIFY(shownInOffice(m_file));
        {
            exceles edit; // the operator's typing in the shown window
            // True finds the workbook the export left shown, so the edit lands in it unsaved.
            QVERIFY(edit.OpenOrCreateWorkbook(m_file, true));
            for (int i = 1; i <= edit.SheetCount(); ++i)
                if (edit.SheetName(i) == kMay)
                    QVERIFY(edit.SelectSheet(i));
            edit.SetCellValue(QStringLiteral("a1"), QStringLiteral("правка"));
        }
        // The queued answer is what the recorder replies to the one question.
        m_messages->answers = {answer};
        // With ask true exactly one question, naming the workbook file, must be recorded; without
        // it none.
        keepOfficeWork(ask);
        QCOMPARE(m_messages->texts.size(), ask ? 1 : 0);
        if (ask)
            QVERIFY(m_messages->texts.first().contains(m_file));
        // Ending the office drops whatever was not saved, so the file read below shows only what
        // keepOfficeWork stored.
        stopStartedOffice();
        OpenedSheet onDisk;
        QVERIFY(onDisk.open(m_file, kMay));
        QCOMPARE(onDisk.office.GetCellValue(QStringLiteral("a1")).toString() == QStringLiteral("правка"), saved);
    }

    // The office stopping with the program takes its locks along: the file
    // is free for the operator's own programs, and the next run's office
    // writes it again.
    void stoppedOfficeLeavesNoLock()
    {
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        // The lock file the office keeps beside a workbook it has open.
        const QString lock = m_reports + QStringLiteral("/.~lock.Иванов.xls#");
        QVERIFY(QFile::exists(lock));
        stopStartedOffice();
        QVERIFY(!QFile::exists(lock));
        // After the stop, a new office must open and write the same file again with no message.
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(3), m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        QVERIFY(shownInOffice(m_file));
    }

    // A file another office holds, or one that cannot be written, is left
    // as it is, with a message that names it as a path.
    void fileHeldElsewhereLeftAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("lock of another office")
            << "lock"
            << "Файл отчёта %1 открыт другой программой. Закройте его там и повторите.";
        QTest::newRow("not a file") << "folder"
                                    << "Нет доступа на запись к файлу отчёта %1";
    }
    void fileHeldElsewhereLeftAlone()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QByteArray before;
        if (how == QLatin1String("lock")) {
            {
                exceles x;
                // A workbook is saved first so there is a file whose bytes can be compared
                // afterwards.
                QVERIFY(!x.OpenOrCreateWorkbook(m_file, false));
                x.SaveWorkbookAs(m_file);
            }
            // A lock in the office's own format with another user's name makes the file look held
            // elsewhere.
            QFile lock(m_reports + QStringLiteral("/.~lock.Иванов.xls#"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(",Оператор,desk,14.05.2012 10:00,file:///home/operator/.config/libreoffice/4;\n");
            lock.close();
            before = fileBytes(m_file);
        } else {
            // A folder at the workbook's path gives a file that cannot be written.
            QVERIFY(QDir().mkpath(m_file));
        }
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        // Exactly one message, naming the file as a path and never as the file: address from the
        // lock.
        QCOMPARE(m_messages->texts, QStringList{message.arg(m_file)});
        QVERIFY(!m_messages->texts.first().contains(QLatin1String("file:")));
        if (how == QLatin1String("lock"))
            QCOMPARE(fileBytes(m_file), before);
        else
            QVERIFY(QFileInfo(m_file).isDir());
    }

    // Two other months survive; the month is added; the workbook stays .xls.
    void existingWorkbookKeepsOtherMonths()
    {
        {
            exceles x;
            QVERIFY(x.ready);
            // A new workbook holds at least two sheets; renaming them gives two earlier months
            // with one value each.
            QVERIFY(!x.OpenOrCreateWorkbook(m_file, false));
            x.RenameSheet(1, QStringLiteral("март 2012"));
            x.SelectSheet(1);
            x.SetCellValue(QStringLiteral("a1"), QStringLiteral("март"));
            x.RenameSheet(2, QStringLiteral("апрель 2012"));
            x.SelectSheet(2);
            x.SetCellValue(QStringLiteral("c20"), 42.5);
            x.SaveWorkbookAs(m_file);
        }
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(3), m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        OpenedSheet real;
        QVERIFY(real.open(m_file, QStringLiteral("март 2012")));
        QCOMPARE(real.office.GetCellValue(QStringLiteral("a1")).toString(), QStringLiteral("март"));
        QVERIFY(real.office.SelectSheet(2));
        QCOMPARE(real.office.SheetName(2), QStringLiteral("апрель 2012"));
        QCOMPARE(real.office.GetCellValue(QStringLiteral("c20")).toDouble(), 42.5);
        // The month sheet is added as the third sheet after the two kept ones.
        QCOMPARE(real.office.SheetCount(), 3);
        QCOMPARE(real.office.SheetName(3), kMay);
    }

    // The month sheet is found again; a shorter second export leaves
    // nothing of the longer first one.
    void secondExportOfTheMonth()
    {
        RecordingHost host;
        const ArchiveSelection hourly = excelSelection(Window::Current, 'H');
        // Thirty rows first, then two into the same month sheet.
        ExcelStatementExport(hourly, host, officeFactory()).ExportToExcel(1, dailyRows(30), m_reports);
        ExcelStatementExport(hourly, host, officeFactory()).ExportToExcel(1, dailyRows(2), m_reports);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        OpenedSheet real;
        QVERIFY(real.open(m_file, kMay));
        QCOMPARE(real.office.SheetCount(), 3); // two of the new workbook, one renamed to the month
        QCOMPARE(real.office.CellFormula(QStringLiteral("b11")), QStringLiteral("=COUNT(B8:B9)"));
        // 8 + 2 + 15 = 25 is the last used row of a two-row statement; rows left from the
        // thirty-row export would push it further down.
        QCOMPARE(real.office.LastUsedRow(), 8 + 2 + 15);
        // The header merge of A6:A7 survives the rewrite.
        QCOMPARE(real.office.MergedArea(QStringLiteral("a6")), QStringLiteral("A6:A7"));
    }

    // The branch start-up hands the statement reaches the office.
    void registeredCommand()
    {
        // Folder set to "no" makes the command stop at the folder check, so it needs no office to
        // finish.
        IniFile(IniFile::Kind::Kerbo).write(QStringLiteral("Excel"), QStringLiteral("Folder"), QStringLiteral("no"));
        RecordingHost host;
        runOfficeExcelStatement(excelSelection(Window::Current), 1, host);
        QCOMPARE(m_messages->texts.size(), 1);
        // The single message asks to create the directory, which shows the command reached the
        // folder check.
        QVERIFY(m_messages->texts.first().startsWith(QStringLiteral("Создайте директорию")));
    }

    // The command as the archive window runs it: while the office starts,
    // in the background since the window opened, the window says so under
    // a busy cursor.
    void commandSaysItWaitsForTheOffice()
    {
        // The office is stopped so this command has to start a new one.
        stopStartedOffice();
        // The global data module exists only to create the archive table for version 37 and is
        // cleared again at once.
        DataModule1 = new TDataModule1;
        DataModule1->ensureArchive("12345678", 37);
        delete DataModule1;
        DataModule1 = nullptr;
        // Two daily rows for 1 and 2 May 2012, so the sheet is the month checked by kMay.
        for (int day = 1; day <= 2; ++day)
            db::Database::exec("insert into " + db::quoted(db::archiveTableName("12345678")) +
                                   "(tdate,thour,q1,m1,t1,q2,m2,t2,err,type) values(?,?,?,?,?,?,?,?,?,?)",
                               {QDate(2012, 5, day), 24, 5.5, 10, 70, 2, 9, 40, "00000000", "D"});
        // Stores the report folder the command writes into.
        ReportFolder::store(m_reports);
        prepareOfficeExcel(); // the window opened
        RecordingHost host;
        runOfficeExcelStatement(excelSelection(Window::Current), 1, host);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        // The waiting text is shown first and then cleared, with the busy state set for each.
        QCOMPARE(host.statuses, (QStringList{"Запуск MS Excel...", ""}));
        QCOMPARE(host.busy, (QList<bool>{true, true}));
        // No override cursor may be left after the command.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(shownInOffice(m_file));
    }

    void namesStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("slash") << QStringLiteral("ООО/Тепло") << QStringLiteral("ООО_Тепло.xls");
        // Slashes become underscores and dots stay, so "../../" turns into ".._.._" and the file
        // lands inside the folder.
        QTest::newRow("climb") << QStringLiteral("../../Иванов") << QStringLiteral(".._.._Иванов.xls");
    }
    void namesStayInsideTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        // Exports go into a subfolder so that a file escaping upward would show up in m_reports.
        const QString inner = m_reports + QStringLiteral("/inner");
        QDir().mkpath(inner);
        ArchiveSelection s = excelSelection(Window::Current);
        s.name = name;
        RecordingHost host;
        ExcelStatementExport(s, host, officeFactory()).ExportToExcel(1, dailyRows(1), inner);
        QVERIFY2(m_messages->texts.isEmpty(), qPrintable(m_messages->texts.join(QLatin1Char('|'))));
        // The workbook stays open in the office, which keeps a lock file beside it.
        QStringList files = QDir(inner).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        files.sort();
        // The workbook and its lock file, and nothing else.
        QStringList expected{fileName, QStringLiteral(".~lock.") + fileName + QLatin1Char('#')};
        expected.sort();
        QCOMPARE(files, expected);
        // Subfolders are not files, so only an escaped report would appear here.
        QCOMPARE(QDir(m_reports).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void officeMissing()
    {
        // The real settings are saved so they can be restored straight after the export, before
        // any check that could end the test early.
        const QString program = OfficeSettings::program(), pipe = OfficeSettings::pipeName();
        OfficeSettings::setProgram(QStringLiteral("/nonexistent/office/soffice"));
        // A pipe name unique to this process makes sure no running office is found to attach to.
        OfficeSettings::setPipeName(QStringLiteral("kerbo52-missing-%1").arg(QCoreApplication::applicationPid()));
        RecordingHost host;
        ExcelStatementExport(excelSelection(Window::Current), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        OfficeSettings::setProgram(program);
        OfficeSettings::setPipeName(pipe);
        // Both messages must appear, in this order, and no report file may be written.
        QCOMPARE(m_messages->texts,
                 (QStringList{"Excel не установлен на  компьютере", "Не удаётся загрузить MS Excel"}));
        QCOMPARE(QDir(m_reports).entryList(QDir::Files), QStringList());
    }

    // An office the operator runs (listening on the pipe) is used, never
    // ended, also on the path that asks the office to quit.
    void operatorsOfficeIsNeverQuit()
    {
        const QString pipe = OfficeSettings::pipeName(), program = OfficeSettings::program();
        // A pipe of its own for the office this test plays the operator's part with.
        const QString operatorPipe = QStringLiteral("kerbo52-operator-%1").arg(QCoreApplication::applicationPid());
        // A throwaway profile keeps this office apart from any other office profile.
        QTemporaryDir profile;
        QProcess office;
        office.setProgram(OfficeSettings::program());
        office.setArguments({"--headless", "--invisible", "--nologo", "--nodefault", "--norestore",
                             "-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                             "--accept=pipe,name=" + operatorPipe + ";urp;StarOffice.ComponentContext"});
        office.setChildProcessModifier([] { setsid(); }); // a group of its own, to end it whole
        office.start();
        QVERIFY(office.waitForStarted(10000));
        OfficeSettings::setPipeName(operatorPipe);
        OfficeSettings::setProgram(QStringLiteral("/nonexistent/office/soffice")); // attach only
        std::unique_ptr<exceles> attached;
        // Attaching is retried every 500 ms for up to a minute while the office starts; messages
        // of failed tries are cleared.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            m_messages->texts.clear();
            attached = std::make_unique<exceles>();
            if (attached->ready)
                break;
            QTest::qWait(500);
        }
        QVERIFY(attached->ready);
        // created false means this exceles attached to the running office and did not start it.
        QVERIFY(!attached->created);
        attached->QuitExcel();
        attached.reset();
        // Still running a second after QuitExcel: the attached office was not ended.
        QVERIFY(!office.waitForFinished(1000));
        QCOMPARE(office.state(), QProcess::Running);
        exceles again; // still there to attach to
        QVERIFY(again.ready);
        // Settings are restored before the office is ended.
        OfficeSettings::setPipeName(pipe);
        OfficeSettings::setProgram(program);
        ::kill(-pid_t(office.processId()), SIGTERM);
        // terminate reaches the office process itself, kill is the fallback, and the final wait
        // reaps it.
        office.terminate();
        if (!office.waitForFinished(10000))
            office.kill();
        office.waitForFinished(5000);
    }

    // Widths, merges, formats and formulas as a spreadsheet program reads
    // them from the file (an .xlsx copy read with openpyxl).
    void xlsxCopyReadBack()
    {
        const QString python = pythonWith("openpyxl");
        if (python.isEmpty())
            QSKIP("python3-openpyxl not installed");
        RecordingHost host;
        // The older daily layout with two rows, which hides columns K and L.
        ExcelStatementExport(excelSelection(Window::Older, 'D'), host, officeFactory())
            .ExportToExcel(1, dailyRows(2), m_reports);
        const QString copy = m_reports + QStringLiteral("/copy.xlsx");
        {
            OpenedSheet real;
            QVERIFY(real.open(m_file, kMay));
            // The office stores an .xlsx copy of the opened sheet's workbook for openpyxl to read.
            real.office.StoreCopy(copy, QStringLiteral("Calc MS Excel 2007 XML"));
        }
        // Widths are collected per column index, as one dimension entry may cover a range of
        // columns; then come letters A to N, the merge ranges, C11 and B11 formulas, the E10
        // formula, the C9 and N8 formats, and B1 bold, A8 size and C9 borders.
        const QString script =
            QStringLiteral("import openpyxl,sys\n"
                           "ws=openpyxl.load_workbook(sys.argv[1])['май 2012']\n"
                           "cols={}\n"
                           "for d in ws.column_dimensions.values():\n"
                           "  for i in range(d.min, d.max + 1): cols[i]='hidden' if d.hidden else '%.2f' % d.width\n"
                           "for i in range(1, 15): print(chr(64 + i), cols.get(i))\n"
                           "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
                           "print(ws['C11'].value, ws['B11'].value, ws['E10'].value, ws['C9'].number_format, "
                           "ws['N8'].number_format)\n"
                           "print(ws['B1'].font.b, ws['A8'].font.sz, ws['C9'].border.top.style, "
                           "ws['C9'].border.left.style)\n");
        const QStringList lines = pythonLines(python, script, copy);
        QVERIFY(lines.size() >= 17);
        const QStringList widths{"A 7.56", "B 3.44", "C 6.56", "D 6.44",   "E 4.44",   "F 4.33", "G 5.89",
                                 "H 6.44", "I 4.44", "J 4.33", "K hidden", "L hidden", "M 6.33", "N 6.33"};
        for (int i = 0; i < widths.size(); ++i) {
            const QString want = widths.at(i), got = lines.at(i);
            // Hidden columns must match exactly; visible widths may differ by up to 0.06.
            if (want.endsWith(QLatin1String("hidden")))
                QCOMPARE(got, want);
            else
                QVERIFY2(qAbs(got.section(' ', 1).toDouble() - want.section(' ', 1).toDouble()) <= 0.06,
                         qPrintable(got + " for " + want));
        }
        QCOMPARE(lines.at(14),
                 QStringLiteral("['A6:A7', 'B6:B7', 'C6:F6', 'G6:J6', 'K6:K7', 'L6:L7', 'M6:M7', 'N6:N7']"));
        QCOMPARE(lines.at(15), QStringLiteral("=SUM(C8:C9) =SUM(B8:B9) =AVERAGE(E8:E9) 0.00 00000000"));
        QCOMPARE(lines.at(16), QStringLiteral("True 8.0 thin thin"));
    }

private:
    // Lives for the whole run, from initTestCase to cleanupTestCase.
    std::unique_ptr<TempDataFolder> m_folder;
    // Made anew by init, so each test function and data row sees only its own messages.
    std::unique_ptr<RecordingMessages> m_messages;
    // Reports folder and expected workbook path of the current test function and row.
    QString m_reports, m_file;
};

QTEST_MAIN(tst_ExcelOffice)
#include "tst_exceloffice.moc"
