// A year of hourly rows (8 760) as a statement written to PDF: prints the
// time of the layout, of the PDF and the pages. Target: under 2 s in all.

#include "reports/bandreport.h"
#include "reports/statementreport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

// Builds 8 760 made-up hourly rows, lays them out as an hourly statement with the volume channel,
// writes the pages to a PDF in a temporary folder and prints the row and page counts, the layout
// time, the PDF time (total minus layout) and the total. Exit code 1 only when writePdf reports
// failure.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QVector<QVariantMap> rows;
    rows.reserve(8760);
    const QDate first(2023, 1, 1);
    for (int i = 0; i < 8760; ++i) {
        // f cycles through 0..96, so values vary but stay bounded: row 100 gives f = 3, so t1 =
        // 70.3 and q1 = 0.403.
        const double f = i % 97;
        // The date moves on every 24 rows and thour runs 0..23, so row 25 is 2023-01-02 hour 1.
        rows << QVariantMap{{"tdate", first.addDays(i / 24).toString(Qt::ISODate)},
                            {"thour", i % 24},
                            {"q1", 0.4 + f / 1000},
                            {"m1", 4.1 + f / 100},
                            {"t1", 70.0 + f / 10},
                            {"p1", 0.55},
                            {"q2", 0.2 + f / 1000},
                            {"m2", 4.0 + f / 100},
                            {"t2", 45.0 + f / 10},
                            {"p2", 0.31},
                            {"qk", 0.19},
                            {"v", 0.5},
                            {"err", "00000000"},
                            {"dq", 0.01},
                            {"qk1", QVariant()}};
    }
    StatementOptions o;
    o.kind = 'H';
    o.volumeChannel = true;
    QElapsedTimer timer;
    timer.start();
    const report::Report r = buildStatement(o, {{"name", "Школа 5"}, {"zavnom", "00001234"}}, rows);
    const QVector<report::Page> pages = report::layout({r});
    // The layout time is read before the temporary folder is made, so creating the folder counts
    // toward the PDF time.
    const qint64 layoutMs = timer.elapsed();
    QTemporaryDir dir;
    if (!report::writePdf(dir.filePath("year.pdf"), pages))
        return 1;
    const qint64 totalMs = timer.elapsed();
    std::printf("rows %lld, pages %lld: layout %.3f s, PDF %.3f s, total %.3f s (target < 2 s)\n",
                static_cast<long long>(rows.size()), static_cast<long long>(pages.size()), layoutMs / 1000.0,
                (totalMs - layoutMs) / 1000.0, totalMs / 1000.0);
    return 0;
}
