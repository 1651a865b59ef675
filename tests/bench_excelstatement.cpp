// A month of hourly rows (31 days x 24 hours = 744) written as an Excel
// statement into a workbook. Prints:
// - the first export after start-up: no office runs, its profile is kept
//   in the data folder from an earlier run, the export starts it;
// - the same when the office was started in the background as the archive
//   window opened, and the export is asked for at once or 2 s later;
// - exports with the office running: the rows reach the sheet in one bulk
//   write, the layout per cell only around them.
// The first start of all (a fresh profile) is printed, not counted.

#include "excelfixtures.h"
#include "office/exceles.h"
#include "office/excelstatements.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace {
double seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TempDataFolder folder;
    RecordingMessages messages;
    const QString reports = folder.path() + QStringLiteral("/reports");
    QDir().mkpath(reports);

    QVector<QVariantMap> rows;
    for (int day = 0; day < 31; ++day)
        for (int hour = 1; hour <= 24; ++hour)
            rows << excelRow(QDate(2012, 5, 1).addDays(day), hour % 24, 0.5 + hour * 0.01, 2.5, 70.5, 0.5, 0.25, 2.4,
                             40.25, 0.3, 0.25, 0.01, 0.0);
    const ArchiveSelection selection = excelSelection(ArchiveSelection::Window::Current, 'H');
    RecordingHost host;
    const auto exportMonth = [&] {
        QElapsedTimer t;
        t.start();
        ExcelStatementExport(selection, host, [] {
            return std::make_unique<exceles>();
        }).ExportToExcel(1, rows, reports);
        return seconds(t);
    };

    QElapsedTimer start;
    start.start();
    {
        exceles fresh; // builds the profile in the data folder
        if (!fresh.ready) {
            std::printf("no office\n");
            return 1;
        }
    }
    std::printf("office start with a fresh profile: %.1f s (not counted)\n", seconds(start));
    stopStartedOffice();

    std::printf("first export after start-up: %.2f s\n", exportMonth());
    stopStartedOffice();

    exceles::prepare(); // the archive window opens
    std::printf("first export, office started when the window opened, asked for at once: %.2f s\n", exportMonth());
    stopStartedOffice();

    exceles::prepare();
    QThread::sleep(2); // the operator picks the period
    std::printf("first export, office started when the window opened, asked for 2 s later: %.2f s\n", exportMonth());

    for (int pass = 1; pass <= 3; ++pass)
        std::printf("office running, pass %d: %d hourly rows in %.3f s\n", pass, int(rows.size()), exportMonth());
    stopStartedOffice();
    if (!messages.texts.isEmpty())
        std::printf("messages: %s\n", qPrintable(messages.texts.join(QLatin1Char('|'))));
    return messages.texts.isEmpty() ? 0 : 1;
}
