#include "chartwindow.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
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
            if (def.title.isEmpty())
                for (QLegendMarker *marker : chart->legend()->markers(s))
                    marker->setVisible(false);
            series << s;
        }
        view->setChart(chart);
        view->setRenderHint(QPainter::Antialiasing);
        m_charts << chart;
        m_series << series;
    }
}

QChart *ChartWindow::chart(int page) const { return m_charts.value(page); }

QLineSeries *ChartWindow::series(int page, int index) const { return m_series.value(page).value(index); }

void ChartWindow::start(std::unique_ptr<ChartSession> session, const ChartPicture &picture)
{
    m_session = std::move(session);
    chartDay = m_session->day();
    chartUnit = m_session->unit();
    chartTable = m_session->table();
    m_toolBar->setVisible(!picture.byDate);
    draw(picture);
}

void ChartWindow::draw(const ChartPicture &picture)
{
    for (int p = 0; p < m_charts.size(); ++p) {
        QChart *chart = m_charts[p];
        for (QAbstractAxis *axis : chart->axes())
            chart->removeAxis(axis);
        QAbstractAxis *x;
        if (picture.byDate) {
            auto *dates = new QDateTimeAxis;
            dates->setFormat(Formats::toQtDateFormat(Formats::shortDateFormat()));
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
            const QVector<QPointF> &points = picture.points.value(p).value(s);
            series->replace(QList<QPointF>(points.begin(), points.end()));
            series->attachAxis(x);
            series->attachAxis(y);
            for (const QPointF &pt : points) {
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
        // Room round the points, so a single day or a flat line still shows;
        // a tick a day for short periods, the whole day's hours 0 to 24.
        if (picture.byDate) {
            const double day = 86400000.0;
            const double pad = xMax > xMin ? 0 : day / 2;
            auto *dates = static_cast<QDateTimeAxis *>(x);
            dates->setRange(QDateTime::fromMSecsSinceEpoch(qint64(xMin - pad)),
                            QDateTime::fromMSecsSinceEpoch(qint64(xMax + pad)));
            const int days = int((xMax - xMin) / day + 0.5);
            dates->setTickCount(days > 0 && days < 10 ? days + 1 : (days == 0 ? 3 : 10));
        } else {
            auto *hours = static_cast<QValueAxis *>(x);
            hours->setRange(std::min(0.0, xMin), std::max(24.0, xMax));
            hours->setTickCount(13);
        }
        const double yPad = yMax > yMin ? (yMax - yMin) * 0.05 : 1;
        y->setRange(yMin - yPad, yMax + yPad);
        y->applyNiceNumbers();
        const QStringList lines = picture.titles.value(p);
        chart->setTitle(lines.join(QStringLiteral("<br>")));
    }
}

void ChartWindow::step(const ChartSession::Step &step)
{
    if (!step.message.isEmpty()) {
        Messages::inform(step.message);
        return;
    }
    chartDay = m_session->day();
    draw(*step.picture);
}

void ChartWindow::nextDay()
{
    if (!m_session) {
        Messages::inform(QStringLiteral("Не выбрана таблица"));
        return;
    }
    try {
        step(m_session->nextDay());
    } catch (const db::DbError &e) {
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
