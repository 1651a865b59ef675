// A statement with its certificate written as PDF: the text read back with
// pdftotext, and the first page turned into an image that has ink on it.
// KERBO_REPORT_KEEP=<folder> keeps the PDF and the images for a look.

#include "reportfixture.h"
#include "reports/analysisreport.h"
#include "reports/archivereports.h"

#include <QAction>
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

void tst_ReportPdf::statementWithCertificate()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QSKIP("poppler-utils are not installed (scripts/deps.sh installs them)");
    TempDataFolder folder;
    RecordingMessages messages;
    CapturedPreview preview;
    NoWindowHost host;
    ReportDatabase base(ArchiveSelection::Window::Current, {{"flag", "9C"}});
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
    addRow(ReportDatabase::integral(), {{"tdate", QDate(2024, 1, 1)}, {"nar", "1000"}, {"Q1", 100.0}});
    addRow(ReportDatabase::integral(), {{"tdate", QDate(2024, 1, 31)}, {"nar", "1744"}, {"Q1", 250.125}});
    ArchiveSelection sel = ReportDatabase::selection();
    sel.certificate = true;
    runStatement(sel, host);
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(preview.shown, 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("statement.pdf");
    QVERIFY(report::writePdf(pdf, preview.pages));
    const QString text = run("pdftotext", {"-layout", pdf, "-"}).value_or(QString());
    for (const char *expected :
         {"Ведомость суточных параметров теплоснабжения RK52", "Абонент :", "Школа 5", "2024.01.31", "10.31", "Гкал",
          "Коды ошибок :", "Справка", "о потреблении тепловой энергии", "за период с 01.01.2024 по 31.01.2024",
          "250.125", "150.125", "744", "стр. 1", "стр. 2", "RK-52 :", "00001234"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QCOMPARE(text.count(QChar('\f')), preview.pages.size());

    QVERIFY(run("pdftoppm", {"-png", "-r", "40", pdf, dir.filePath("page")}).has_value());
    const QStringList images = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), preview.pages.size());
    const QImage first(dir.filePath(images.first()));
    QVERIFY(!first.isNull());
    int ink = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            ink += qGray(first.pixel(x, y)) < 128;
    QVERIFY2(ink > 2000, qPrintable(QString::number(ink)));

    const QString keep = qEnvironmentVariable("KERBO_REPORT_KEEP");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(pdf, keep + "/statement.pdf");
        for (const QString &image : images)
            QFile::copy(dir.filePath(image), keep + "/" + image);
    }
}

void tst_ReportPdf::analysisReport()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils are not installed (scripts/deps.sh installs them)");
    QVector<QVariantMap> rows;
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
    const QStringList pageTexts = text.split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages.size());
    QVERIFY(pages.size() >= 2);
    for (const QString &page : pageTexts) {
        // pdftotext joins the title's two blanks into one
        QVERIFY(page.simplified().contains("Анализ потребления ТЭ на отопление (ГВС)"));
        QVERIFY(page.contains("Qp, ГКал"));
        QVERIFY(page.contains("Qf,ГКал"));
    }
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
    report::Report r;
    r.title.height = 10;
    r.title.add(0, 0, 190, "Ведомость суточных параметров теплоснабжения RK52", report::Align::Center).points = 12;
    r.pageFooter.height = 5;
    r.pageFooter.add(0, 0, 40, "стр. {page}");
    bool seen = false;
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
        dialog->close();
    });
    showPrintPreview({r}, nullptr);
    QVERIFY(seen);
}

QTEST_MAIN(tst_ReportPdf)
#include "tst_reportpdf.moc"
