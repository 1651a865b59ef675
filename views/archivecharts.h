#pragma once
// The archive charts of both archive windows, without widgets.
//
// Contract:
// - pages() says which pages, charts and line series a chart window has
//   (the older window: heat, mass, temperature, pressure; the current one
//   adds the cold-water volume).
// - A ChartSession reads what the charts draw: the daily rows of the
//   archive period (x: the day), or the hourly rows of one day (x: the
//   hour), and writes every chart's title lines. Its day starts at the
//   first day of the period and steps one day at a time, never past the
//   last day nor before the first; a refused step says why and keeps the
//   day.
// - The table name comes from a validated factory number; dates and the
//   archive kind are bound values. Database failures throw db::DbError.

#include <QColor>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

enum class ChartWindowKind { Older, Current }; // TGrForm, TGrFormM

struct ChartSeriesDef {
    QString name;  // the series' object name
    QString title; // empty: not shown in the legend
    QString field; // archive column of the Y values (lower case)
    QColor color;
};

struct ChartPageDef {
    QString caption; // the page's tab
    QString chart;   // the chart's object name
    QList<ChartSeriesDef> series;
};

// What one showing of the charts draws, page by page.
struct ChartPicture {
    bool byDate = true;                        // x: days (ms since the epoch) or hours
    int rows = 0;                              // rows the query returned
    QVector<QStringList> titles;               // per page: heading, unit
    QVector<QVector<QVector<QPointF>>> points; // per page, per series, x ascending
    bool hasRows() const { return rows > 0; }
};

class ArchiveCharts {
public:
    static QList<ChartPageDef> pages(ChartWindowKind kind);

    // "ГКал" when the flag holds "9C" and the version (nvers as a number,
    // times ten, cut to a whole number) is 20 or more; else "ГДж".
    static QString heatUnit(const QString &flag, const QString &nvers);

    // The title lines of every page of the window for each way the charts
    // are filled; d1 and d2 are the period's (or the stepped day's) dates
    // as the operator reads them.
    enum class Titles { Daily, Hourly, StepRows, StepNoRows };
    static QVector<QStringList> titles(ChartWindowKind kind, Titles which, const QString &d1, const QString &d2,
                                       const QString &unit);

    static const QString kNoDailyRows; // "Нет в суточном архиве дат за выбранный период"
    static const QString kNoHourlyRows; // "Нет в часовом архиве дат за выбранный период"
    static const QString kPeriodOver; // "Выбранный период закончился"
    static const QString kBrokenBase; // "Нарушена целостность базы данных"

    // The heat unit of the meter that exactly one subscriber has; nothing
    // when no subscriber or several have it.
    static std::optional<QString> meterUnit(const QString &zavnom);
};

class ChartSession {
public:
    ChartSession(ChartWindowKind kind, const QString &zavnom, const QString &unit, const QDate &first,
                 const QDate &last);

    // The daily rows of the period; nothing when there is none.
    std::optional<ChartPicture> daily() const;
    // The hourly rows of the first day of the period; nothing when that
    // day has none (later days are not looked at).
    std::optional<ChartPicture> firstDay();

    // One day on or back. A refusal gives its message and leaves the day;
    // otherwise the picture of the new day, empty charts with the no-rows
    // headings when it has no hourly row.
    struct Step {
        QString message;
        std::optional<ChartPicture> picture;
    };
    Step nextDay();
    Step priorDay();

    QDate day() const { return m_day; }
    QString unit() const { return m_unit; }
    QString table() const { return m_table; }

private:
    ChartPicture read(const QString &where, const QVariantList &values, bool byDate) const;
    Step stepped();
    ChartWindowKind m_kind;
    QString m_table;
    QString m_unit;
    QDate m_first, m_last, m_day;
};
