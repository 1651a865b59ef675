/*
 * reportPreview() returns one shared, replaceable preview function that starts as
 * showPrintPreview(). showPrintPreview() lays out the pages once, repaints them whenever Qt's
 * preview asks, and adds a "Сохранить в PDF" action that writes the same pages to a chosen file.
 */
#include "reportpreview.h"

#include "platform/messages.h"
#include "views/pdfsavedialog.h"

#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

ReportPreview &reportPreview()
{
    // Initialised once; assigning to the returned reference replaces the preview for every later
    // call.
    static ReportPreview preview = showPrintPreview;
    return preview;
}

void showPrintPreview(const QVector<report::Report> &reports, QWidget *owner)
{
    const QVector<report::Page> pages = report::layout(reports);
    // The first report's name becomes the suggested file name; with no reports, fileNameFor()
    // turns the empty name into "Отчёт".
    const QString name = reports.isEmpty() ? QString() : reports.constFirst().name;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // the bands keep their own 10 mm margins
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&pages](QPrinter *p) { report::paint(*p, pages); });
    // When the preview has no toolbar, no save action is added.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        QAction *save = bar->addAction(QStringLiteral("Сохранить в PDF"));
        save->setToolTip(QStringLiteral("Сохранить в PDF"));
        QObject::connect(save, &QAction::triggered, &dialog, [&dialog, &pages, name] {
            const QString path = PdfSaveDialog::ask(&dialog, name);
            if (path.isEmpty())
                return;
            // A failed write only informs the operator; the preview stays open.
            if (!report::writePdf(path, pages))
                Messages::inform(QStringLiteral("Не удалось записать файл ") + path);
        });
    }
    dialog.exec();
}
