// The archive charts: heat unit, titles, the series of the daily and the
// hourly mode, the day stepping inside the period, and the chart windows
// the archive windows build. With KERBO_SHOTS naming a folder, every
// chart page is saved there as a PNG to be looked at.

#include "archivefixture.h"
#include "modalsupport.h"
#include "platform/formats.h"
#include "ui_grform.h"
#include "ui_grformm.h"
#include "views/archivecharts.h"
#include "views/grform.h"
#include "views/grformm.h"
#include "views/showform.h"
#include "views/showformold.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QChart>
#include <QDateTimeAxis>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTabWidget>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

namespace {
// Three consecutive days of March 2026. The fixtures fill rows on them, and the expected titles
// and series refer back to them.
const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3);

// Hourly and daily rows whose values tell their date, hour and column.
void fillArchive(const ArchiveFixture &meter, bool current)
{
    // Builds one row's column values from a base. Columns q1..p2 get base+1 up to base+8, and the
    // current layout also gets qk = base+9 and v = base+10. For example, the daily row of d1 (base
    // 100) gives q1 = 101, qk = 109 and v = 110, which are the numbers dailySeries expects.
    const auto values = [current](double base) {
        QVariantMap v{{"q1", base + 1}, {"q2", base + 2}, {"m1", base + 3}, {"m2", base + 4},
                      {"t1", base + 5}, {"t2", base + 6}, {"p1", base + 7}, {"p2", base + 8}};
        if (current) {
            v.insert("qk", base + 9);
            v.insert("v", base + 10);
        }
        return v;
    };
    // The daily rows go in out of date order (d3, d1, d2). The tests then expect points in
    // ascending date order, so they check that reading sorts the rows rather than keeping
    // insertion order.
    meter.row(d3, "D", 0, values(300));
    meter.row(d1, "D", 0, values(100));
    meter.row(d2, "D", 0, values(200));
    for (int hour : {5, 1, 23})
        meter.row(d1, "H", hour, values(1000 + hour * 10));
    // The hourly archive has rows on d1 (three hours) and d3 (hour 2 only), and none on d2. That
    // gap is the day without rows that the stepping tests walk through.
    meter.row(d3, "H", 2, values(3020));
}

// Writes each point of one series as "x:y". For date charts, x is epoch milliseconds shown as the
// two-digit day of the month; otherwise x is printed as it stands, which is the hour. For example,
// the hourly point (1, 1014) becomes "1:1014".
QStringList seriesTexts(const ChartPicture &picture, int page, int series)
{
    QStringList out;
    // The points are indexed [page][series] with no bounds check, so callers must name a page and
    // series the picture really has.
    for (const QPointF &p : picture.points[page][series])
        out << QStringLiteral("%1:%2")
                   .arg(picture.byDate ? QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date().toString("dd")
                                       : QString::number(p.x()))
                   .arg(p.y());
    return out;
}

// Where a text item writes: its bounds without the blank margin round it.
QRectF inked(const QGraphicsTextItem *item)
{
    // The text document's margin is taken off every side of the scene rectangle. Neighbouring axis
    // labels are then judged by their text alone, not by their padding overlapping.
    const qreal m = item->document()->documentMargin();
    return item->sceneBoundingRect().adjusted(m, m, -m, -m);
}

// Does nothing unless KERBO_SHOTS names a non-empty path. Otherwise it creates the folder, shows
// each tab in turn and saves a grab of the whole window as name_N.png, where N counts from 1.
void saveShots(ChartWindow *w, QTabWidget *pages, const QString &name)
{
    const QString folder = qEnvironmentVariable("KERBO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        // Lets the tab switch be laid out and painted before the grab; without it the picture
        // could still show the previous page.
        QCoreApplication::processEvents();
        w->grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, name).arg(p + 1));
    }
}
} // namespace

// Qt Test runs each private slot as a test function, with init before it and cleanup after it. The
// bed helpers used below (m_messages, onModal, closeAnyModal) come from WindowTestBase.
class tst_ArchiveCharts : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    // Each test function starts from a fresh startBed and ends with endBed, so windows and rows
    // from one test do not reach the next.
    void init() { startBed(); }
    void cleanup() { endBed(); }

    // Each row gives a flag, a version string and the unit heatUnit must return. With flag 9C,
    // version 2.0 gives ГКал and 1.9 gives ГДж; a different flag or an empty version also gives
    // ГДж.
    void heatUnit_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<QString>("unit");
        QTest::newRow("9C, 2.0") << "9C"
                                 << "2.0"
                                 << "ГКал";
        QTest::newRow("9C, 3.9") << "19C"
                                 << "3.9"
                                 << "ГКал";
        QTest::newRow("9C, 1.9") << "9C"
                                 << "1.9"
                                 << "ГДж";
        QTest::newRow("other flag") << "1C"
                                    << "3.9"
                                    << "ГДж";
        QTest::newRow("no version") << "9C"
                                    << ""
                                    << "ГДж";
    }
    void heatUnit()
    {
        QFETCH(QString, flag);
        QFETCH(QString, nvers);
        QFETCH(QString, unit);
        QCOMPARE(ArchiveCharts::heatUnit(flag, nvers), unit);
    }

    // Each row holds the expected heading and unit line of the five charts, flattened into ten
    // strings. The comparison is exact, so trailing and doubled spaces are part of what is
    // checked.
    void titles_data()
    {
        using T = ArchiveCharts::Titles;
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("expected"); // heading and unit of the five charts
        // Only the daily headings name both dates, A and B. The hourly and stepping headings name
        // only A, and the volume heading names only A in every mode.
        QTest::newRow("daily") << int(T::Daily)
                               << QStringList{"Данные по теплу за A и B ",
                                              "Размерность : ГКал ",
                                              "Данные по массе за A и B ",
                                              "Размерность : тонны ",
                                              "Данные по температуре за A и B ",
                                              "Размерность : град. ",
                                              "Данные по давлению за A и B ",
                                              "Размерность : МПа ",
                                              "Данные по обьёму холодной воды за A  ",
                                              "Размерность : куб. метры "};
        QTest::newRow("hourly") << int(T::Hourly) << QStringList{"Данные по теплу за A  ",
                                                                 "Размерность : ГКал ",
                                                                 "Данные по массе за A  ",
                                                                 "Размерность : тонны ",
                                                                 "Данные по температуре за A  ",
                                                                 "Размерность : град. ",
                                                                 "Данные по давлению за A  ",
                                                                 "Размерность : МПа ",
                                                                 "Данные по обьёму холодной воды за A  ",
                                                                 "Размерность : куб. метры "};
        QTest::newRow("step with rows") << int(T::StepRows) << QStringList{"Данные по теплу за A  ",
                                                                           "Размерность : ГКал ",
                                                                           "Данные по массе за A  ",
                                                                           "Размерность : тонны ",
                                                                           "Данные по температуре за A  ",
                                                                           "Размерность : град. ",
                                                                           "Данные по давлению за A ",
                                                                           "Размерность : МПа ",
                                                                           "Данные по обьёму холодной воды за A  ",
                                                                           "Размерность : куб. м.   "};
        // The stepping case without rows swaps in different headings and leaves the unit lines
        // blank.
        QTest::newRow("step without rows") << int(T::StepNoRows)
                                           << QStringList{"Нет данных по теплу за A  ",
                                                          "  ",
                                                          "Нет данных по массе за A  ",
                                                          "  ",
                                                          "Нет данных по температуре за A ",
                                                          " ",
                                                          "Нет данные по давлению за A  ",
                                                          "  ",
                                                          "Нет данных по обьёму холодной воды за A  ",
                                                          "  "};
    }
    void titles()
    {
        QFETCH(int, which);
        QFETCH(QStringList, expected);
        // "A" and "B" stand where the period dates go, so the expected strings show exactly where
        // each date lands in a heading.
        const auto current = ArchiveCharts::titles(ChartWindowKind::Current, ArchiveCharts::Titles(which), "A", "B",
                                                   QStringLiteral("ГКал"));
        QStringList flat;
        // titles returns one list of lines per chart; joining them lets one comparison cover the
        // order of the charts and of their lines.
        for (const QStringList &lines : current)
            flat << lines;
        QCOMPARE(flat, expected);
        // The older window has the same four first charts and no volume.
        const auto older = ArchiveCharts::titles(ChartWindowKind::Older, ArchiveCharts::Titles(which), "A", "B",
                                                 QStringLiteral("ГКал"));
        // The older window must yield exactly four charts, identical to the first four of the
        // current window.
        QCOMPARE(older.size(), 4);
        QCOMPARE(older, current.mid(0, 4));
    }

    // Each series is written as caption/name/title/field and the whole list is compared, so the
    // order of pages and of series within a page is checked as well as their contents.
    void pages()
    {
        QStringList older, current;
        for (const ChartPageDef &p : ArchiveCharts::pages(ChartWindowKind::Older))
            for (const ChartSeriesDef &s : p.series)
                older << p.caption + "/" + s.name + "/" + s.title + "/" + s.field;
        for (const ChartPageDef &p : ArchiveCharts::pages(ChartWindowKind::Current))
            for (const ChartSeriesDef &s : p.series)
                current << p.caption + "/" + s.name + "/" + s.title + "/" + s.field;
        // The older window has four pages of two series each. The current window adds Qk as a
        // third heat series and a volume page whose only series has an empty title.
        QCOMPARE(older, (QStringList{"График тепла/Series1/Q1/q1", "График тепла/Series2/Q2/q2",
                                     "График Массы/Series4/M1/m1", "График Массы/Series5/M2/m2",
                                     "График температуры/Series6/T1/t1", "График температуры/Series7/T2/t2",
                                     "График Давления/Series8/P1/p1", "График Давления/Series9/P2/p2"}));
        QCOMPARE(current, (QStringList{"График тепла/Series1/Q1/q1", "График тепла/Series2/Q2/q2",
                                       "График тепла/Series7/Qk/qk", "График массы/Series3/M1/m1",
                                       "График массы/Series4/M2/m2", "График температуры/Series5/T1/t1",
                                       "График температуры/Series6/T2/t2", "График давления/Series8/P1/p1",
                                       "График давления/Series9/P2/p2", "График Обьёма холодной воды/Series10//v"}));
    }

    void dailySeries()
    {
        // Version 3.9 selects the current layout, so fillArchive(meter, true) also fills qk and v,
        // which the heat page's third series and the volume page need.
        ArchiveFixture meter("3.9");
        fillArchive(meter, true);
        // The period is d1..d2 although a daily row exists for d3. rows == 2 then shows that d3 is
        // left out.
        ChartSession session(ChartWindowKind::Current, meter.zavnom, "ГДж", d1, d2);
        const auto picture = session.daily();
        QVERIFY(picture);
        QVERIFY(picture->byDate);
        QCOMPARE(picture->rows, 2);
        // Page 0 holds the heat series: series 0 is q1 (base+1) and series 2 is qk (base+9). Page
        // 4 series 0 is v (base+10), so it gives 110 and 210.
        QCOMPARE(seriesTexts(*picture, 0, 0), (QStringList{"01:101", "02:201"}));
        QCOMPARE(seriesTexts(*picture, 0, 2), (QStringList{"01:109", "02:209"}));
        QCOMPARE(seriesTexts(*picture, 4, 0), (QStringList{"01:110", "02:210"}));
        // The daily heading names the period start and end in yyyy.MM.dd form.
        QCOMPARE(picture->titles[0][0], QStringLiteral("Данные по теплу за 2026.03.01 и 2026.03.02 "));

        // A five-day period ending the day before d1 holds no daily rows, so daily() returns
        // nothing rather than an empty picture.
        ChartSession empty(ChartWindowKind::Current, meter.zavnom, "ГДж", d1.addDays(-5), d1.addDays(-1));
        QVERIFY(!empty.daily());
    }

    void hourlySeriesAndSteps()
    {
        // Version 2.5 takes the older layout, which has no qk or v columns, so the archive is
        // filled without them.
        ArchiveFixture meter("2.5");
        fillArchive(meter, false);
        ChartSession session(ChartWindowKind::Older, meter.zavnom, "ГДж", d1, d3);
        // firstDay builds the hourly picture of the period's first day, d1. Its x values are
        // hours, so byDate is false.
        const auto first = session.firstDay();
        QVERIFY(first);
        QVERIFY(!first->byDate);
        QCOMPARE(first->points.size(), 4);
        // Page 1 series 1 is m2 (base+4): hours 1, 5 and 23 give 1014, 1054 and 1234, in ascending
        // hour order.
        QCOMPARE(seriesTexts(*first, 1, 1), (QStringList{"1:1014", "5:1054", "23:1234"}));
        QCOMPARE(first->titles[3][0], QStringLiteral("Данные по давлению за 2026.03.01  "));

        // A day without rows: empty charts with the no-rows headings.
        auto step = session.nextDay();
        QVERIFY(step.message.isEmpty());
        QCOMPARE(session.day(), d2);
        QCOMPARE(step.picture->rows, 0);
        QVERIFY(step.picture->points[0][0].isEmpty());
        QCOMPARE(step.picture->titles[3][0], QStringLiteral("Нет данные по давлению за 2026.03.02  "));

        step = session.nextDay();
        QCOMPARE(session.day(), d3);
        // On d3 the only hour is 2, so q1 is 3020+1 = 3021. The heading carries d3 and the
        // session's unit ГДж.
        QCOMPARE(seriesTexts(*step.picture, 0, 0), QStringList{"2:3021"});
        QCOMPARE(step.picture->titles[0], (QStringList{"Данные по теплу за 2026.03.03  ", "Размерность : ГДж "}));

        // Never past the last day nor before the first.
        step = session.nextDay();
        // A step past the last day is refused with a message and no picture, and the current day
        // stays d3.
        QCOMPARE(step.message, QStringLiteral("Выбранный период закончился"));
        QVERIFY(!step.picture);
        QCOMPARE(session.day(), d3);
        session.priorDay();
        session.priorDay();
        QCOMPARE(session.day(), d1);
        // From d1, a step back is refused with a message naming the day before d1, and the day
        // stays d1.
        step = session.priorDay();
        QCOMPARE(step.message, QStringLiteral("Нет информации за 2026.02.28"));
        QCOMPARE(session.day(), d1);

        // A single-day period in the current window. Its refused backward step gives the same
        // message as running past the end.
        ChartSession current(ChartWindowKind::Current, meter.zavnom, "ГДж", d1, d1);
        QVERIFY(current.firstDay());
        QCOMPARE(current.priorDay().message, QStringLiteral("Выбранный период закончился"));
    }

    void hourlyFirstDayWithoutRows()
    {
        ArchiveFixture meter("3.9");
        fillArchive(meter, true);
        // The first day has no hourly row, a later one has.
        ChartSession session(ChartWindowKind::Current, meter.zavnom, "ГДж", d2, d3);
        QVERIFY(!session.firstDay());
    }

    void chartButton_data()
    {
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<bool>("hourly");
        // Version 3.9 opens the current archive window and 2.5 the older one. hourly chooses the
        // radio button for the hourly archive.
        QTest::newRow("current daily") << "3.9" << false;
        QTest::newRow("current hourly") << "3.9" << true;
        QTest::newRow("older daily") << "2.5" << false;
        QTest::newRow("older hourly") << "2.5" << true;
    }
    void chartButton()
    {
        QFETCH(QString, nvers);
        QFETCH(bool, hourly);
        const bool current = nvers == "3.9";
        // The serial 12345678 is the one chartTable is checked against below, and with flag 9C
        // both versions expect ГКал in the heat title.
        ArchiveFixture meter(nvers, "12345678", "9C");
        fillArchive(meter, current);
        QString message;
        // The opening request is prepared from the current row of QueryTable1; any refusal text
        // would go into message.
        const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &message);
        std::unique_ptr<ArchiveWindow> w;
        if (current)
            w = std::make_unique<TShowForm>();
        else
            w = std::make_unique<TShowFormOld>();
        w->prepare(*request);
        w->show();
        // Checking RadioGroup1Item1 selects the hourly mode. Only the period end is set here (d3);
        // the titles below show d1 as its start.
        w->controls().RadioGroup1Item1->setChecked(hourly);
        w->controls().DateTimePicker2->setDate(d3);

        bool seen = false;
        // The handler runs while the chart window is modal, so all checks on it happen inside.
        // seen records that it ran and is verified after the click.
        onModal<ChartWindow>(
            [&](ChartWindow *c) {
                // The archive window is hidden while the chart window is open and visible again
                // after it closes.
                QVERIFY(w->isHidden());
                QCOMPARE(c->windowTitle(), QStringLiteral("Абонент :Школа"));
                // The global GrFormM points to the current window's chart form and GrForm to the
                // older one's; both must be null again once the chart closes.
                QCOMPARE(current ? (GrFormM == c) : (GrForm == c), true);
                auto *pages = c->findChild<QTabWidget *>("PageControl1");
                QCOMPARE(pages->count(), current ? 5 : 4);
                // The current window opens on its second tab and the older one on its first.
                QCOMPARE(pages->currentIndex(), current ? 1 : 0);
                // The toolbar that steps through days is shown only in hourly mode.
                QCOMPARE(c->findChild<QFrame *>("ToolBar1")->isVisible(), hourly);
                QChart *heat = c->chart(0);
                // The chart title joins the heading and the unit line with <br>. Hourly mode shows
                // the first day only; daily mode names d1 and d3.
                QCOMPARE(heat->title(),
                         hourly ? QStringLiteral("Данные по теплу за 2026.03.01  <br>Размерность : ГКал ")
                                : QStringLiteral("Данные по теплу за 2026.03.01 и 2026.03.03 <br>Размерность : ГКал "));
                QCOMPARE(heat->series().size(), current ? 3 : 2);
                QLineSeries *q1 = c->series(0, 0);
                QCOMPARE(q1->name(), QStringLiteral("Q1"));
                QCOMPARE(q1->pen().width(), 3);
                QCOMPARE(q1->color(), QColor(Qt::red));
                // Three points either way: the three daily rows of d1..d3, or the three hours of
                // d1. The first y is 101 (daily q1) or 1011 (hour 1: 1010+1).
                QCOMPARE(q1->count(), 3);
                QCOMPARE(q1->at(0).y(), hourly ? 1011.0 : 101.0);
                const auto xAxes = heat->axes(Qt::Horizontal);
                QCOMPARE(xAxes.size(), 1);
                // The hourly x axis is a value axis of hours; the daily charts use a category
                // axis.
                QCOMPARE(xAxes.first()->type(),
                         hourly ? QAbstractAxis::AxisTypeValue : QAbstractAxis::AxisTypeCategory);
                QCOMPARE(heat->axes(Qt::Vertical).size(), 1);
                if (current) {
                    // The volume series stays out of the legend.
                    QChart *volume = c->chart(4);
                    // The volume chart hides its series' legend marker but still draws all three
                    // points.
                    QVERIFY(!volume->legend()->markers(c->series(4, 0)).first()->isVisible());
                    QCOMPARE(c->series(4, 0)->count(), 3);
                }
                saveShots(c, pages,
                          QStringLiteral("%1_%2").arg(current ? "current" : "older", hourly ? "hourly" : "daily"));
                if (hourly) {
                    // Step to a day without rows and on to the last one.
                    QToolButton *next = c->findChild<QToolButton *>("ToolButton1");
                    // Stepping refills the same QLineSeries objects, so q1 taken before the clicks
                    // still shows each new day's point count.
                    next->click();
                    QCOMPARE(c->chartDay, d2);
                    QCOMPARE(q1->count(), 0);
                    QCOMPARE(heat->title(), QStringLiteral("Нет данных по теплу за 2026.03.02  <br>  "));
                    next->click();
                    QCOMPARE(c->chartDay, d3);
                    QCOMPARE(q1->count(), 1);
                    next->click();
                    // Past d3, the refusal text goes to the recorded messages and the chart keeps
                    // showing d3.
                    QCOMPARE(m_messages->texts.last(), QStringLiteral("Выбранный период закончился"));
                    QCOMPARE(c->chartDay, d3);
                    QCOMPARE(q1->count(), 1);
                    // The chart table name is "rk" followed by the meter's serial.
                    QCOMPARE(c->chartTable, QStringLiteral("rk12345678"));
                    QCOMPARE(c->chartUnit, QStringLiteral("ГКал"));
                }
                c->close();
            },
            &seen);
        // Button3 opens the chart modally, so the handler above has run by the time click()
        // returns.
        w->controls().Button3->click();
        QVERIFY(seen);
        QVERIFY(w->isVisible());
        QCOMPARE(GrForm, nullptr);
        QCOMPARE(GrFormM, nullptr);
    }

    // Every date the axis of the daily charts writes is whole, sits on its
    // day and stands clear of its neighbours: every day of the period as
    // long as they fit across the chart, else every second, third... day.
    void dateAxisReadable_data()
    {
        // least is the fewest date labels each page must show at the window's design size. For
        // example, the older window holds at least 15 of 31 days and a year yields at least 12.
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("least"); // labels at the window's design size
        QTest::newRow("ten days, current window") << "3.9" << 10 << 10;
        QTest::newRow("ten days, older window") << "2.5" << 10 << 10;
        QTest::newRow("a month, current window") << "3.9" << 31 << 31;
        QTest::newRow("a month, older window") << "2.5" << 31 << 15;
        QTest::newRow("two days") << "3.9" << 2 << 2;
        QTest::newRow("one day") << "3.9" << 1 << 1;
        QTest::newRow("a quarter") << "3.9" << 92 << 20;
        QTest::newRow("a year, older window") << "2.5" << 366 << 12;
    }
    void dateAxisReadable()
    {
        QFETCH(QString, nvers);
        QFETCH(int, days);
        QFETCH(int, least);
        const bool current = nvers == "3.9";
        ArchiveFixture meter(nvers);
        // The period starts on 2024-01-01; 2024 is a leap year, so the 366-day row covers exactly
        // that year.
        const QDate first(2024, 1, 1);
        for (int d = 0; d < days; ++d)
            meter.row(first.addDays(d), "D", 0, {{"q1", 10.0 + d % 7}, {"t1", 70.0 - d % 5}});
        ChartSession session(current ? ChartWindowKind::Current : ChartWindowKind::Older, meter.zavnom, "ГДж", first,
                             first.addDays(days - 1));
        const auto picture = session.daily();
        QVERIFY(picture);
        std::unique_ptr<ChartWindow> w;
        if (current)
            w = std::make_unique<TGrFormM>();
        else
            w = std::make_unique<TGrForm>();
        // The window gets its own copy of the session together with the daily picture built above.
        w->start(std::make_unique<ChartSession>(session), *picture);
        w->show();
        // Label geometry is read only after the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *pages = w->findChild<QTabWidget *>("PageControl1");
        // The dates under the plot of a page, left to right, checked.
        const auto axisDates = [&](int page) {
            pages->setCurrentIndex(page);
            QTest::qWait(50);
            QChart *chart = w->chart(page);
            QList<QGraphicsTextItem *> items;
            for (QGraphicsItem *item : chart->scene()->items())
                if (auto *text = dynamic_cast<QGraphicsTextItem *>(item);
                    text && text->isVisible() && !text->toPlainText().isEmpty() &&
                    text->sceneBoundingRect().top() >= chart->plotArea().bottom())
                    items << text;
            std::sort(items.begin(), items.end(), [](QGraphicsTextItem *a, QGraphicsTextItem *b) {
                return a->sceneBoundingRect().center().x() < b->sceneBoundingRect().center().x();
            });
            QList<QDate> dates;
            for (QGraphicsTextItem *item : items) {
                // Each label must parse as yyyy.MM.dd and fall within the period; otherwise the
                // test fails.
                const QDate date = QDate::fromString(item->toPlainText(), "yyyy.MM.dd");
                const QString where = QStringLiteral("page %1, label \"%2\"").arg(page).arg(item->toPlainText());
                if (!date.isValid() || date < first || date >= first.addDays(days)) {
                    QTest::qFail(qPrintable(where + " is no date of the period"), __FILE__, __LINE__);
                    // qFail inside the lambda only marks the failure, so an empty list is returned
                    // and the caller checks currentTestFailed.
                    return QList<QDate>();
                }
                // The x position of the day's midnight is mapped through page's series 0; a label
                // centred more than 3 pixels away counts as off its day.
                const qreal x =
                    chart->mapToPosition(QPointF(date.startOfDay().toMSecsSinceEpoch(), 0), w->series(page, 0)).x();
                if (qAbs(item->sceneBoundingRect().center().x() - x) > 3 ||
                    (!dates.isEmpty() && inked(item).intersects(inked(items[dates.size() - 1])))) {
                    QTest::qFail(qPrintable(where + " is off its day or touches the one before"), __FILE__, __LINE__);
                    return QList<QDate>();
                }
                dates << date;
            }
            return dates;
        };
        // The step is the gap between the first two labels (1 if there are fewer than two), and
        // label i must be first + i*step. With step 2 that means Jan 1, 3, 5…, so labelling must
        // also start on the period's first day.
        const auto evenFromFirst = [&](const QList<QDate> &dates) {
            const qint64 step = dates.size() > 1 ? dates[0].daysTo(dates[1]) : 1;
            for (int i = 0; i < dates.size(); ++i)
                if (dates[i] != first.addDays(i * step))
                    return false;
            return true;
        };
        for (int p = 0; p < pages->count(); ++p) {
            const QList<QDate> dates = axisDates(p);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(dates.size() >= least, qPrintable(QString::number(dates.size())));
            QVERIFY(evenFromFirst(dates));
        }
        saveShots(w.get(), pages, QStringLiteral("axis_%1_%2").arg(current ? "current" : "older").arg(days));
        // For the 31-day period, widening the window to 1100 pixels must bring back every day on
        // the first page; in the older window that is up from 15.
        if (days == 31) {
            // A wider window has room for every day again.
            w->resize(1100, w->height());
            const QList<QDate> dates = axisDates(0);
            QCOMPARE(dates.size(), days);
        }
    }

    void chartRefusals_data()
    {
        QTest::addColumn<bool>("hourly");
        QTest::addColumn<int>("subscribers");
        QTest::addColumn<QString>("message");
        // Each row gives the archive mode, the number of subscribers sharing the meter, and the
        // only message expected.
        QTest::newRow("no daily rows") << false << 1 << "Нет в суточном архиве дат за выбранный период";
        QTest::newRow("no hourly rows") << true << 1 << "Нет в часовом архиве дат за выбранный период";
        QTest::newRow("meter of two subscribers") << false << 2 << "Нарушена целостность базы данных";
    }
    void chartRefusals()
    {
        QFETCH(bool, hourly);
        QFETCH(int, subscribers);
        QFETCH(QString, message);
        ArchiveFixture meter("3.9");
        // The only daily and hourly rows are on d3, so a period of d1..d2 holds no rows in either
        // archive.
        meter.row(d3, "D");
        meter.row(d3, "H", 3);
        // A second subscriber row with the same zavnom makes the meter belong to two subscribers.
        // The period then runs to d3 so that the rows exist and only the integrity message can
        // appear.
        if (subscribers == 2)
            db::Database::exec("insert into abonent(name, adress, zavnom) values('Другой', 'Адрес', ?)",
                               {meter.zavnom});
        QString text;
        const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &text);
        TShowForm w;
        w.prepare(*request);
        w.controls().RadioGroup1Item1->setChecked(hourly);
        w.controls().DateTimePicker1->setDate(d1);
        w.controls().DateTimePicker2->setDate(subscribers == 2 ? d3 : d2);
        closeAnyModal();
        w.Button3Click();
        // Exactly one message must be recorded, and it must be the expected one.
        QCOMPARE(m_messages->texts, QStringList{message});
        QCoreApplication::processEvents();
    }
};

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_ArchiveCharts)
#include "tst_archivecharts.moc"
