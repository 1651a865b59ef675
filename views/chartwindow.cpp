/*
 * Builds and redraws the line charts of a chart window. bind() makes one chart per page
 * definition, with one styled series per series definition, kept in lists indexed by page and
 * series. start() takes over a session and draws its first picture, and the day buttons step the
 * session and draw the picture it returns. draw() replaces both axes of every chart each time: a
 * date category axis in the daily mode, an hour value axis otherwise. bind() must run before
 * start(), since draw() walks the charts bind() made.
 */
#include "chartwindow.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QTabWidget>
#include <QValueAxis>

namespace {
// The rectangular point marker of a series in its colour.
QImage squareMarker(const QColor &color)
{
    // The outline rectangle from 0 to 8 lies on the edge pixels of the 9x9 image.
    QImage image(9, 9, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 8, 8);
    return image;
}
} // namespace

ChartWindow::ChartWindow(QWidget *owner, ChartWindowKind kind) : QDialog(owner), m_kind(kind)
{
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::bind(QFrame *toolBar, QTabWidget *pages)
{
    m_toolBar = toolBar;
    // Each definition names its QChartView by object name; the form's names must match, or
    // findChild() returns null.
    const QList<ChartPageDef> defs = ArchiveCharts::pages(m_kind);
    for (int p = 0; p < defs.size(); ++p) {
        auto *view = pages->findChild<QChartView *>(defs[p].chart);
        auto *chart = new QChart;
        chart->setObjectName(defs[p].chart);
        chart->setBackgroundRoundness(0);
        QVector<QLineSeries *> series;
        for (const ChartSeriesDef &def : defs[p].series) {
            auto *s = new QLineSeries;
            s->setObjectName(def.name);
            s->setName(def.title);
            QPen pen(def.color);
            pen.setWidth(3);
            s->setPen(pen);
            s->setLightMarker(squareMarker(def.color));
            s->setPointLabelsVisible(false);
            chart->addSeries(s);
            // A series with an empty title keeps its line, but its legend marker is hidden.
            if (def.title.isEmpty())
                for (QLegendMarker *marker : chart->legend()->markers(s))
                    marker->setVisible(false);
            series << s;
        }
        // The view takes ownership of the chart.
        view->setChart(chart);
        view->setRenderHint(QPainter::Antialiasing);
        // m_charts[p] and m_series[p][s] follow the order of the definitions; draw() reads
        // picture.points by the same indices.
        m_charts << chart;
        m_series << series;
    }
}

// value() returns null for a page or index out of range.
QChart *ChartWindow::chart(int page) const { return m_charts.value(page); }

QLineSeries *ChartWindow::series(int page, int index) const { return m_series.value(page).value(index); }

void ChartWindow::start(std::unique_ptr<ChartSession> session, const ChartPicture &picture)
{
    m_session = std::move(session);
    chartDay = m_session->day();
    chartUnit = m_session->unit();
    chartTable = m_session->table();
    // The day buttons show only in the hourly mode.
    m_toolBar->setVisible(!picture.byDate);
    draw(picture);
}

void ChartWindow::draw(const ChartPicture &picture)
{
    // Every page's dates run over the same days: those of the rows.
    if (picture.byDate) {
        // first and last span the days of every point across all pages and series, with x read as
        // milliseconds since the epoch in local time. Without points, both fall back to chartDay.
        std::optional<QDate> first, last;
        for (const auto &page : picture.points)
            for (const auto &points : page)
                for (const QPointF &pt : points) {
                    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(pt.x())).date();
                    first = first ? std::min(*first, day) : day;
                    last = last ? std::max(*last, day) : day;
                }
        m_firstDay = first.value_or(chartDay);
        m_lastDay = last.value_or(chartDay);
    }
    for (int p = 0; p < m_charts.size(); ++p) {
        QChart *chart = m_charts[p];
        // Old axes are deleted on every draw. The plotAreaChanged connection that had a deleted
        // date axis as its context goes with it.
        for (QAbstractAxis *axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        QAbstractAxis *x;
        if (picture.byDate) {
            // Dates stand upright, so that a whole date needs only a line's
            // height of the axis; each one sits on its day's midnight.
            auto *dates = new QCategoryAxis;
            dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            dates->setLabelsAngle(-90);
            // labelDays() spaces them; the axis's own cutting would take
            // every date to "…" long before they touch.
            dates->setTruncateLabels(false);
            x = dates;
        } else {
            auto *hours = new QValueAxis;
            hours->setLabelFormat(QStringLiteral("%d"));
            x = hours;
        }
        auto *y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        bool any = false;
        for (int s = 0; s < m_series[p].size(); ++s) {
            QLineSeries *series = m_series[p][s];
            // A page or series missing from the picture gives an empty list, which clears that
            // series.
            const QVector<QPointF> &points = picture.points.value(p).value(s);
            series->replace(QList<QPointF>(points.begin(), points.end()));
            series->attachAxis(x);
            series->attachAxis(y);
            for (const QPointF &pt : points) {
                // The first point seeds all four bounds; without points they stay 0.
                if (!any) {
                    xMin = xMax = pt.x();
                    yMin = yMax = pt.y();
                    any = true;
                }
                xMin = std::min(xMin, pt.x());
                xMax = std::max(xMax, pt.x());
                yMin = std::min(yMin, pt.y());
                yMax = std::max(yMax, pt.y());
            }
        }
        // Half a day round the days, so the first and the last point stand
        // clear of the edges; the whole day's hours 0 to 24.
        if (picture.byDate) {
            auto *dates = static_cast<QCategoryAxis *>(x);
            // 43,200,000 ms is half a day. For example, days 1 to 3 give a range from noon of the
            // day before day 1 to noon of day 3.
            const double halfDay = 43200000.0;
            dates->setRange(double(m_firstDay.startOfDay().toMSecsSinceEpoch()) - halfDay,
                            double(m_lastDay.startOfDay().toMSecsSinceEpoch()) + halfDay);
            // The first category begins at the axis minimum.
            dates->setStartValue(dates->min());
            labelDays(chart, dates);
            // The labels are spaced again whenever the plot area changes size.
            connect(chart, &QChart::plotAreaChanged, dates, [this, chart, dates] { labelDays(chart, dates); });
        } else {
            auto *hours = static_cast<QValueAxis *>(x);
            // On the usual 0 to 24 range, 13 ticks put one every 2 hours; points outside it widen
            // the range.
            hours->setRange(std::min(0.0, xMin), std::max(24.0, xMax));
            hours->setTickCount(13);
        }
        // Pads 5% on each side. A flat or empty set gets 1 instead, so all values 5 give 4 to 6
        // before applyNiceNumbers() rounds the ends.
        const double yPad = yMax > yMin ? (yMax - yMin) * 0.05 : 1;
        y->setRange(yMin - yPad, yMax + yPad);
        y->applyNiceNumbers();
        const QStringList lines = picture.titles.value(p);
        // The title lines are joined with an HTML line break.
        chart->setTitle(lines.join(QStringLiteral("<br>")));
    }
}

void ChartWindow::labelDays(QChart *chart, QCategoryAxis *axis)
{
    // As many dates as upright lines fit across the plot: every day while
    // they do, else every second, third... day.
    const int days = int(m_firstDay.daysTo(m_lastDay)) + 1;
    const int line = QFontMetrics(axis->labelsFont()).height() + 2;
    const int room = std::max(1, int(chart->plotArea().width()) / line);
    // Ceiling division: 31 days with room 10 gives (31 + 9) / 10 = 4, a label every fourth day.
    const int step = (days + room - 1) / room;
    // The step is kept as a dynamic property on the axis, so labels are rebuilt only when it
    // changes. A fresh axis reads 0, and step is at least 1, so a fresh axis is always labelled.
    if (axis->property("dayStep").toInt() == step)
        return;
    axis->setProperty("dayStep", step);
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    const QString format = Formats::toQtDateFormat(Formats::shortDateFormat());
    for (int d = 0; d < days; d += step) {
        const QDate day = m_firstDay.addDays(d);
        // Each label sits on its day's midnight in milliseconds.
        axis->append(day.toString(format), double(day.startOfDay().toMSecsSinceEpoch()));
    }
}

void ChartWindow::step(const ChartSession::Step &step)
{
    // A refused step keeps chartDay and the charts unchanged.
    if (!step.message.isEmpty()) {
        Messages::inform(step.message);
        return;
    }
    chartDay = m_session->day();
    // A step without a message must carry a picture.
    draw(*step.picture);
}

void ChartWindow::nextDay()
{
    // Without a session this tells the operator, while priorDay() stays silent.
    if (!m_session) {
        Messages::inform(QStringLiteral("Не выбрана таблица"));
        return;
    }
    try {
        step(m_session->nextDay());
    } catch (const db::DbError &e) {
        // A database error leaves the day and the charts as they were.
        Messages::informCaught(e);
    }
}

void ChartWindow::priorDay()
{
    if (!m_session)
        return;
    try {
        step(m_session->priorDay());
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
    }
}
