// Opens the archive window of a meter that holds ten years of hourly rows
// (and their daily rows), then its grid of every hourly row, as the
// operator does with "Отчёты и графики" and "Что в архиве", and prints the
// time of each step.
#include "app/main.h"
#include "archivefixture.h"
#include "testsupport.h"
#include "ui_formaarch.h"
#include "ui_showform.h"
#include "views/archivegrids.h"
#include "views/formaarch.h"
#include "views/showform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    // The offscreen platform lets the windows be made and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempDataFolder folder;
    RecordingMessages messages;
    FormsFixture forms;
    MainForm->FormActivate();

    // Version "3.9" gives the archive table of version 39.
    ArchiveFixture meter("3.9");
    // From 2015-01-01 up to, but not including, 2025-01-01 is 3653 days. With one daily and 24
    // hourly rows a day, that is 91325 rows.
    const QDate first(2015, 1, 1), end(2025, 1, 1);
    int rows = 0;
    {
        // All inserts run in one transaction. The prepared statement is bound afresh for each row,
        // while the other columns are fixed in its text.
        db::Transaction t;
        QSqlQuery insert(db::Database::handle());
        insert.prepare(
            QStringLiteral("insert into %1(tdate, thour, type, q1, m1, t1, p1, q2, m2, t2, p2, err, qk, v) "
                           "values(?, ?, ?, 1.5, 20.25, 70.1, 0.6, 1.25, 19.75, 45.3, 0.4, '00000000', 0.25, 3.5)")
                .arg(db::quoted(meter.archive())));
        for (QDate d = first; d < end; d = d.addDays(1)) {
            // h = -1 makes the day's D row with hour 0, and 0 to 23 make its H rows.
            for (int h = -1; h < 24; ++h) {
                insert.addBindValue(d);
                insert.addBindValue(h < 0 ? 0 : h);
                insert.addBindValue(h < 0 ? "D" : "H");
                insert.exec();
                ++rows;
            }
        }
        t.commit();
    }
    std::printf("archive rows: %d\n", rows);

    QElapsedTimer timer;
    timer.start();
    QString message;
    const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &message);
    TShowForm window;
    window.prepare(*request);
    window.show();
    // Events left pending by showing are processed inside the measured time.
    QCoreApplication::processEvents();
    const qint64 opened = timer.elapsed();

    window.ui()->RadioGroup1Item1->setChecked(true);
    timer.restart();
    FormaArch->model()->setQuery(ArchiveGrids::archiveRows(meter.zavnom, 'H'));
    // The select is timed apart from fitting the columns and showing the grid. rowCount reports
    // only the rows fetched so far.
    const qint64 selected = timer.elapsed();
    FormaArch->model()->fitColumns(FormaArch->ui()->DBGrid4);
    FormaArch->show();
    QCoreApplication::processEvents();
    const qint64 grid = timer.elapsed();

    std::printf("archive window: %lld ms (period %s to %s)\n", opened,
                qPrintable(window.ui()->DateTimePicker1->date().toString(Qt::ISODate)),
                qPrintable(window.ui()->DateTimePicker2->date().toString(Qt::ISODate)));
    std::printf("grid of every hourly row: %lld ms, of which the select %lld ms (%d rows fetched so far)\n", grid,
                selected, FormaArch->model()->rowCount());
    // The two measured spans added together, in seconds.
    std::printf("together: %.3f s (target: under 0.2 s)\n", double(opened + grid) / 1000);
    FormaArch->hide();
    FormaArch->model()->clear();

    // The same select once the archive has an index by kind, date and hour.
    db::Database::exec(QStringLiteral("create index if not exists bench_order on %1(type, tdate, thour)")
                           .arg(db::quoted(meter.archive())));
    timer.restart();
    FormaArch->model()->setQuery(ArchiveGrids::archiveRows(meter.zavnom, 'H'));
    std::printf("the select with an index on (type, tdate, thour): %lld ms\n", timer.elapsed());
    FormaArch->model()->clear();
    return 0;
}
