// A month of hourly rows (31 days x 24 hours = 744) written as an Excel
// statement into a workbook, with the office already running: the rows
// reach the sheet in one bulk write, the layout per cell only around them.
// Prints the time of the export (start of the office not counted).

#include "excelfixtures.h"
#include "office/exceles.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TempDataFolder folder;
    RecordingMessages messages;
    const QString reports = folder.path() + QStringLiteral("/reports");
    QDir().mkpath(reports);

    QElapsedTimer start;
    start.start();
    {
        exceles warmUp; // starts the office, which then keeps running
        if (!warmUp.ready) {
            std::printf("no office\n");
            return 1;
        }
    }
    std::printf("office start: %.1f s\n", start.elapsed() / 1000.0);

    QVector<QVariantMap> rows;
    for (int day = 0; day < 31; ++day)
        for (int hour = 1; hour <= 24; ++hour)
            rows << excelRow(QDate(2012, 5, 1).addDays(day), hour % 24, 0.5 + hour * 0.01, 2.5, 70.5, 0.5, 0.25, 2.4,
                             40.25, 0.3, 0.25, 0.01, 0.0);
    const ArchiveSelection selection = excelSelection(ArchiveSelection::Window::Current, 'H');
    RecordingHost host;
    for (int pass = 1; pass <= 3; ++pass) {
        QElapsedTimer t;
        t.start();
        ExcelStatementExport(selection, host, [] {
            return std::make_unique<exceles>();
        }).ExportToExcel(1, rows, reports);
        std::printf("pass %d: %d hourly rows in %.3f s%s\n", pass, int(rows.size()), t.elapsed() / 1000.0,
                    pass == 1 ? " (new workbook)" : " (the month again)");
    }
    if (!messages.texts.isEmpty())
        std::printf("messages: %s\n", qPrintable(messages.texts.join(QLatin1Char('|'))));
    return messages.texts.isEmpty() ? 0 : 1;
}
