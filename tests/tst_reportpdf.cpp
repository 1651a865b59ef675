// A statement with its certificate written as PDF: the text read back with
// pdftotext, and the first page turned into an image that has ink on it.
// KERBO_REPORT_KEEP=<folder> keeps the PDF and the images for a look.

#include "platform/russianui.h"
#include "modalsupport.h"
#include "reportfixture.h"
#include "views/pdfsavedialog.h"
#include "reports/reportfolder.h"
#include "reports/analysisreport.h"
#include "reports/archivereports.h"

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeView>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <optional>

class tst_ReportPdf : public QObject {
    Q_OBJECT
private slots:
    void statementWithCertificate();
    void analysisReport();
    void unwritablePath();
    void previewWindow();
    void pdfFileName_data();
    void pdfFileName();
    void saveDialogInRussian();
};

namespace {
// The program's standard output; nothing when it fails.
std::optional<QString> run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Builds a month of daily archive rows and two integral readings, runs the statement with its
// certificate into the captured preview, writes the captured pages as PDF and checks the file
// through poppler's text and image output.
void tst_ReportPdf::statementWithCertificate()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QSKIP("poppler-utils are not installed (scripts/deps.sh installs them)");
    TempDataFolder folder;
    RecordingMessages messages;
    CapturedPreview preview;
    NoWindowHost host;
    ReportDatabase base(ArchiveSelection::Window::Current, {{"flag", "9C"}});
    // Q1 grows by a hundredth a day, so each day has its own value: day 31 gives 10 + 31/100 =
    // 10.31, which the text check below looks for.
    for (int day = 1; day <= 31; ++day)
        addRow(ReportDatabase::archive(), {{"tdate", QDate(2024, 1, day)},
                                           {"thour", 0},
                                           {"type", "D"},
                                           {"Q1", 10.0 + day / 100.0},
                                           {"M1", 100.0},
                                           {"T1", 70.0},
                                           {"P1", 0.5},
                                           {"Q2", 4.0},
                                           {"M2", 98.0},
                                           {"T2", 40.0},
                                           {"P2", 0.3},
                                           {"Qk", 5.5},
                                           {"V", 1.25},
                                           {"err", "00000000"}});
    // Two integral readings at the month's ends: the counter goes from 1000 to 1744 and Q1 from
    // 100.0 to 250.125, and the certificate text is expected to show the differences 744 and
    // 150.125 next to the final 250.125.
    addRow(ReportDatabase::integral(), {{"tdate", QDate(2024, 1, 1)}, {"nar", "1000"}, {"Q1", 100.0}});
    addRow(ReportDatabase::integral(), {{"tdate", QDate(2024, 1, 31)}, {"nar", "1744"}, {"Q1", 250.125}});
    ArchiveSelection sel = ReportDatabase::selection();
    sel.certificate = true;
    runStatement(sel, host);
    // messages.texts must stay empty: the statement is expected to run without showing any
    // message.
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(preview.shown, 1);
    QCOMPARE(preview.reports.first().name, "Ведомость суточных параметров теплоснабжения RK52 Школа 5");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("statement.pdf");
    QVERIFY(report::writePdf(pdf, preview.pages));
    // With -layout the columns keep their places and "-" sends the text to standard output; a
    // failed run becomes an empty string, so each check below then fails with the missing string
    // as its message.
    const QString text = run("pdftotext", {"-layout", pdf, "-"}).value_or(QString());
    for (const char *expected :
         {"Ведомость суточных параметров теплоснабжения RK52", "Абонент :", "Школа 5", "2024.01.31", "10.31", "Гкал",
          "Коды ошибок :", "Справка", "о потреблении тепловой энергии", "за период с 01.01.2024 по 31.01.2024",
          "250.125", "150.125", "744", "стр. 1", "стр. 2", "RK-52 :", "00001234"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // pdftotext ends every page with a form feed, so their count must equal the number of pages
    // the preview captured.
    QCOMPARE(text.count(QChar('\f')), preview.pages.size());

    // Renders each page at 40 dpi into a numbered page-*.png beside the PDF.
    QVERIFY(run("pdftoppm", {"-png", "-r", "40", pdf, dir.filePath("page")}).has_value());
    const QStringList images = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), preview.pages.size());
    const QImage first(dir.filePath(images.first()));
    QVERIFY(!first.isNull());
    // Counts pixels darker than mid grey (qGray below 128); more than 2000 of them means the first
    // page is not blank, and the count becomes the failure message.
    int ink = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            ink += qGray(first.pixel(x, y)) < 128;
    QVERIFY2(ink > 2000, qPrintable(QString::number(ink)));

    const QString keep = qEnvironmentVariable("KERBO_REPORT_KEEP");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        // QFile::copy does not overwrite, so a file of the same name already in the folder is kept
        // and the copy is skipped without notice.
        QFile::copy(pdf, keep + "/statement.pdf");
        for (const QString &image : images)
            QFile::copy(dir.filePath(image), keep + "/" + image);
    }
}

// Lays out an analysis report of 60 days straight into pages, without the database or preview,
// writes it as PDF and checks the header on every page and the totals on the first and last.
void tst_ReportPdf::analysisReport()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils are not installed (scripts/deps.sh installs them)");
    QVector<QVariantMap> rows;
    // Sixty days from 1 January 2024 run to 29 February, 2024 being a leap year; dates go in as
    // ISO strings, not QDate values.
    for (int day = 1; day <= 60; ++day)
        rows << QVariantMap{{"tdate", QDate(2024, 1, 1).addDays(day - 1).toString(Qt::ISODate)},
                            {"tp1", 80.0},
                            {"tp2", 55.0},
                            {"d", 12.5},
                            {"tf1", 78.0},
                            {"tf2", 50.0},
                            {"qr", 10.0},
                            {"qf", 9.5},
                            {"ecq", 0.5},
                            {"tn", -5.0}};
    const AnalysisSubscriber who{"Школа 5", "ул. Мира, 1", 0.25, 18.0, 20.0};
    const QVector<report::Page> pages =
        report::layout({buildAnalysisReport(ArchiveSelection::Window::Current, who, "9C", "3.5", rows)});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("analysis.pdf");
    QVERIFY(report::writePdf(pdf, pages));
    const QString text = run("pdftotext", {"-layout", pdf, "-"}).value_or(QString());
    // The form feed after the last page leaves an empty piece, which SkipEmptyParts drops so each
    // remaining piece is one page.
    const QStringList pageTexts = text.split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages.size());
    QVERIFY(pages.size() >= 2);
    for (const QString &page : pageTexts) {
        // pdftotext joins the title's two blanks into one
        QVERIFY(page.simplified().contains("Анализ потребления ТЭ на отопление (ГВС)"));
        QVERIFY(page.contains("Qp, ГКал"));
        QVERIFY(page.contains("Qf,ГКал"));
    }
    // Qr is 10.0 on each of the 60 days, 600 in all, written with a comma as the decimal
    // separator.
    QVERIFY(pageTexts.last().contains("600,00")); // the Qr total
    QVERIFY(pageTexts.first().simplified().contains("Расчётный расход, т : 20.000"));
    const QString keep = qEnvironmentVariable("KERBO_REPORT_KEEP");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(pdf, keep + "/analysis.pdf");
    }
}

void tst_ReportPdf::unwritablePath() { QVERIFY(!report::writePdf("/nonexistent-folder/x.pdf", {})); }

// The preview opens over the pages with a button that saves them as PDF.
void tst_ReportPdf::previewWindow()
{
    // A minimal report: a 10-high title band with one centred 12-point text, and a 5-high footer
    // whose {page} is filled per page.
    report::Report r;
    r.title.height = 10;
    r.title.add(0, 0, 190, "Ведомость суточных параметров теплоснабжения RK52", report::Align::Center).points = 12;
    r.pageFooter.height = 5;
    r.pageFooter.add(0, 0, 40, "стр. {page}");
    bool seen = false;
    // The timer fires inside the modal loop of showPrintPreview; a QVERIFY failing here only
    // leaves the lambda, but seen then stays false and the check after the call fails as well.
    QTimer::singleShot(300, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QList<QAction *> saves;
        for (QAction *a : dialog->findChildren<QAction *>())
            if (a->text() == "Сохранить в PDF")
                saves << a;
        seen = saves.size() == 1;
        dialog->resize(900, 700);
        const QString keep = qEnvironmentVariable("KERBO_REPORT_KEEP");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            dialog->grab().save(keep + "/preview.png");
        }
        // Closing the dialog ends its modal loop so showPrintPreview returns; without it the test
        // would hang.
        dialog->close();
    });
    showPrintPreview({r}, nullptr);
    QVERIFY(seen);
}

void tst_ReportPdf::pdfFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("statement") << "Ведомость суточных параметров теплоснабжения RK52 Школа 5"
                               << "Ведомость суточных параметров теплоснабжения RK52 Школа 5.pdf";
    QTest::newRow("folder signs") << "Школа 5/2 \\ \"Мир\": дом*?"
                                  << "Школа 5_2 _ _Мир__ дом__.pdf";
    QTest::newRow("no name") << ""
                             << "Отчёт.pdf";
    QTest::newRow("only a dot") << "."
                                << "Отчёт.pdf";
    // A 300-character name is cut to its first 125 characters, and .pdf comes after the cut.
    QTest::newRow("too long") << QString(300, QChar(0x0428)) << QString(125, QChar(0x0428)) + ".pdf";
}

void tst_ReportPdf::pdfFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(PdfSaveDialog::fileNameFor(name), file);
}

// "Сохранить в PDF" of the preview: a file dialog in Russian throughout,
// opening in the report folder with the statement's name, that writes the
// PDF where the operator saves it.
void tst_ReportPdf::saveDialogInRussian()
{
    // A missing translation fails the test rather than skipping it, as every check of the dialog's
    // wording depends on it.
    QVERIFY2(RussianUi::install(*qApp), "Qt's Russian translation is not installed");
    TempDataFolder folder;
    RecordingMessages messages;
    const QString reports = folder.path() + "/Отчёты";
    QVERIFY(QDir().mkpath(reports + "/Архив"));
    QFile old(reports + "/Прошлая.pdf");
    QVERIFY(old.open(QIODevice::WriteOnly));
    // 1536 bytes is 1.5 × 1024, which the dialog is expected to show as "1,5 КБ".
    old.write(QByteArray(1536, 'x'));
    old.close();
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7));
    // The modification time is set only after the write is closed, so the write cannot move it
    // again; the file is reopened because setFileTime works on an open file.
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(stamp, QFileDevice::FileModificationTime));
    old.close();
    // The stored folder is where the save dialog is expected to open, checked against shownFolder
    // below.
    QCOMPARE(ReportFolder::store(reports), ReportFolder::Result::Stored);

    report::Report r;
    r.name = "Ведомость суточных параметров теплоснабжения RK52 Школа 5";
    r.title.height = 10;
    r.title.add(0, 0, 190, "Ведомость суточных параметров теплоснабжения RK52").points = 12;

    QStringList texts;
    QString shownFolder, shownName;
    QMap<QString, QStringList> rows; // name: size, type, date, "1" when the date column shows it whole
    bool saved = false;
    // The save dialog's handler is registered inside the preview's handler, before the toolbar
    // click below opens it, so it is ready when that dialog goes modal.
    onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        onModal<PdfSaveDialog>([&](PdfSaveDialog *dialog) {
            shownFolder = dialog->directory().absolutePath();
            // fileNameEdit, fileTypeCombo and treeView are object names of widgets inside Qt's own
            // file dialog, so these lookups only find them when PdfSaveDialog shows that dialog
            // and not a native one.
            shownName = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
            for (QLabel *l : dialog->findChildren<QLabel *>())
                if (l->isVisible())
                    texts << l->text().remove('&');
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->isVisible())
                    texts << b->text().remove('&') << b->toolTip();
            texts << dialog->findChild<QComboBox *>("fileTypeCombo")->currentText();
            auto *list = dialog->findChild<QTreeView *>("treeView");
            // The folder is read in the background.
            (void)QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 2; }, 5000);
            const QAbstractItemModel *model = list->model();
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex name = model->index(row, 0, list->rootIndex());
                for (int c = 1; c < 4; ++c)
                    rows[name.data().toString()] << model->index(row, c, list->rootIndex()).data().toString();
                // The date is shown whole.
                rows[name.data().toString()]
                    << QString::number(list->header()->sectionSize(3) >=
                                       list->fontMetrics().horizontalAdvance(rows[name.data().toString()].last()) + 8);
            }
            QAbstractButton *accept = nullptr;
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->text() == "Сохранить")
                    accept = b;
            // Without a Save button the dialog is rejected, so its modal loop ends and saved stays
            // false, failing the checks after the call instead of hanging.
            if (!accept) {
                dialog->reject();
                return;
            }
            QTest::mouseClick(accept, Qt::LeftButton);
            saved = true;
        });
        // The action is clicked through its toolbar button, as the operator would, which opens the
        // save dialog handled above.
        QToolBar *bar = preview->findChild<QToolBar *>();
        for (QAction *a : bar->actions())
            if (a->text() == "Сохранить в PDF")
                QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
        preview->close();
    });
    showPrintPreview({r}, nullptr);
    QVERIFY(saved);
    QCOMPARE(shownFolder, reports);
    QCOMPARE(shownName, r.name + ".pdf");
    QVERIFY(QFile::exists(reports + "/" + r.name + ".pdf"));
    QCOMPARE(messages.texts, QStringList());
    // No word of the dialog is English; sizes, kinds and dates are written
    // the Russian way.
    static const QRegularExpression latin("[A-Za-z]{2,}");
    for (const QString &text : texts) {
        const QString words = QString(text).remove("PDF").remove("pdf");
        QVERIFY2(!words.contains(latin), qPrintable(text));
    }
    QCOMPARE(rows.value("Архив").value(1), "Папка");
    // The date is the stamp set on the file, and the last "1" is the whole-date check.
    QCOMPARE(rows.value("Прошлая.pdf"), (QStringList{"1,5 КБ", "Файл pdf", "05.03.2024 14:07", "1"}));
}

QTEST_MAIN(tst_ReportPdf)
#include "tst_reportpdf.moc"
