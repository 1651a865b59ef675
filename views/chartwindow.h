#pragma once
// What both chart windows share: one line chart a page as ArchiveCharts
// lays it out, filled from a ChartSession. In the daily mode the tool bar
// is hidden; in the hourly mode its two buttons step the day through the
// archive period. The window draws; the session reads and words.

#include "views/archivecharts.h"

#include <QDialog>
#include <memory>

class QCategoryAxis;
class QChart;
class QChartView;
class QFrame;
class QLineSeries;
class QTabWidget;

class ChartWindow : public QDialog {
    Q_OBJECT
public:
    ~ChartWindow() override;

    // Shows the first picture of a session: the daily rows of the period,
    // or the hourly rows of its first day.
    void start(std::unique_ptr<ChartSession> session, const ChartPicture &picture);
    // The day buttons: a refused step shows its message and keeps the
    // charts as they are.
    void nextDay();
    void priorDay();

    // The chart and the series of a page (for the window's users and tests).
    QChart *chart(int page) const;
    QLineSeries *series(int page, int index) const;

    // The day the hourly charts show, the heat unit of the heat chart's
    // title and the archive table; empty until the charts are started.
    QDate chartDay;
    QString chartUnit;
    QString chartTable;

protected:
    ChartWindow(QWidget *owner, ChartWindowKind kind);
    // Builds the charts into the views of the window's pages.
    void bind(QFrame *toolBar, QTabWidget *pages);

private:
    void draw(const ChartPicture &picture);
    // Writes the dates of the daily charts' axis, as many as fit.
    void labelDays(QChart *chart, QCategoryAxis *axis);
    void step(const ChartSession::Step &step);
    ChartWindowKind m_kind;
    QFrame *m_toolBar = nullptr;
    QVector<QChart *> m_charts;
    QVector<QVector<QLineSeries *>> m_series;
    std::unique_ptr<ChartSession> m_session;
    QDate m_firstDay, m_lastDay; // the days of the daily charts
};
