/*
 * Builds what the archive chart windows draw from a meter's archive table, without widgets.
 * pages() fixes each window kind's pages and series, and read() fills ChartPicture.points in that
 * same page and series order. titles() gives heading and unit lines in the same page order.
 * daily() and firstDay() return nothing when no rows come back. nextDay() and priorDay() move
 * m_day within [m_first, m_last] and return a picture even for an empty day. The unit from
 * meterUnit() or heatUnit() is handed to the session and only reaches the heat chart's unit line.
 */
#include "archivecharts.h"

#include "platform/database.h"
#include "platform/formats.h"

#include <QSqlRecord>
#include <algorithm>

// kPeriodOver is the refusal text of nextDay(), and of priorDay() in the current window.
const QString ArchiveCharts::kNoDailyRows = QStringLiteral("Нет в суточном архиве дат за выбранный период");
const QString ArchiveCharts::kNoHourlyRows = QStringLiteral("Нет в часовом архиве дат за выбранный период");
const QString ArchiveCharts::kPeriodOver = QStringLiteral("Выбранный период закончился");
const QString ArchiveCharts::kBrokenBase = QStringLiteral("Нарушена целостность базы данных");

namespace {
const QColor kRed(Qt::red);
const QColor kGreen(Qt::green);
const QColor kBlack(Qt::black);

// What each chart's heading speaks of, page by page.
const QStringList kSubjects{QStringLiteral("теплу"), QStringLiteral("массе"), QStringLiteral("температуре"),
                            QStringLiteral("давлению"), QStringLiteral("обьёму холодной воды")};
} // namespace

// Each series names the lower-case archive column that read() looks up. The older window lacks Qk
// and the volume page, and its series are numbered differently, so page indexes agree between the
// kinds only for the first four.
QList<ChartPageDef> ArchiveCharts::pages(ChartWindowKind kind)
{
    if (kind == ChartWindowKind::Older)
        return {
            {QStringLiteral("График тепла"),
             QStringLiteral("DBChart1"),
             {{QStringLiteral("Series1"), QStringLiteral("Q1"), QStringLiteral("q1"), kRed},
              {QStringLiteral("Series2"), QStringLiteral("Q2"), QStringLiteral("q2"), kGreen}}},
            {QStringLiteral("График Массы"),
             QStringLiteral("DBChart2"),
             {{QStringLiteral("Series4"), QStringLiteral("M1"), QStringLiteral("m1"), kRed},
              {QStringLiteral("Series5"), QStringLiteral("M2"), QStringLiteral("m2"), kGreen}}},
            {QStringLiteral("График температуры"),
             QStringLiteral("DBChart3"),
             {{QStringLiteral("Series6"), QStringLiteral("T1"), QStringLiteral("t1"), kRed},
              {QStringLiteral("Series7"), QStringLiteral("T2"), QStringLiteral("t2"), kGreen}}},
            {QStringLiteral("График Давления"),
             QStringLiteral("DBChart4"),
             {{QStringLiteral("Series8"), QStringLiteral("P1"), QStringLiteral("p1"), kRed},
              {QStringLiteral("Series9"), QStringLiteral("P2"), QStringLiteral("p2"), kGreen}}},
        };
    // The black Qk series and the volume page exist only here. The volume series has an empty
    // title, so it stays out of the legend.
    return {
        {QStringLiteral("График тепла"),
         QStringLiteral("DBChart1"),
         {{QStringLiteral("Series1"), QStringLiteral("Q1"), QStringLiteral("q1"), kRed},
          {QStringLiteral("Series2"), QStringLiteral("Q2"), QStringLiteral("q2"), kGreen},
          {QStringLiteral("Series7"), QStringLiteral("Qk"), QStringLiteral("qk"), kBlack}}},
        {QStringLiteral("График массы"),
         QStringLiteral("DBChart2"),
         {{QStringLiteral("Series3"), QStringLiteral("M1"), QStringLiteral("m1"), kRed},
          {QStringLiteral("Series4"), QStringLiteral("M2"), QStringLiteral("m2"), kGreen}}},
        {QStringLiteral("График температуры"),
         QStringLiteral("DBChart3"),
         {{QStringLiteral("Series5"), QStringLiteral("T1"), QStringLiteral("t1"), kRed},
          {QStringLiteral("Series6"), QStringLiteral("T2"), QStringLiteral("t2"), kGreen}}},
        {QStringLiteral("График давления"),
         QStringLiteral("DBChart4"),
         {{QStringLiteral("Series8"), QStringLiteral("P1"), QStringLiteral("p1"), kRed},
          {QStringLiteral("Series9"), QStringLiteral("P2"), QStringLiteral("p2"), kGreen}}},
        {QStringLiteral("График Обьёма холодной воды"),
         QStringLiteral("DBChart5"),
         {{QStringLiteral("Series10"), QString(), QStringLiteral("v"), kRed}}},
    };
}

QString ArchiveCharts::heatUnit(const QString &flag, const QString &nvers)
{
    // For example, a flag containing 9C with nvers "2.0" gives 20, so ГКал, while "1.9" gives 19,
    // so ГДж. Unparsable nvers counts as 0.
    const float version = float(Formats::textToFloat(nvers).value_or(0));
    return flag.contains(QLatin1String("9C")) && int(version * 10) >= 20 ? QStringLiteral("ГКал")
                                                                         : QStringLiteral("ГДж");
}

std::optional<QString> ArchiveCharts::meterUnit(const QString &zavnom)
{
    const auto rows =
        db::selectRows(QStringLiteral("select s.flag as flag, s.nvers as nvers from abonent a, shetchik s "
                                      "where s.zavnom = a.zavnom and a.zavnom = ?"),
                       {zavnom});
    // A join giving two rows, such as one factory number on two subscribers, is refused just like
    // no row.
    if (rows.size() != 1)
        return std::nullopt;
    return heatUnit(db::asText(rows.first().value(QStringLiteral("flag"))),
                    db::asText(rows.first().value(QStringLiteral("nvers"))));
}

QVector<QStringList> ArchiveCharts::titles(ChartWindowKind kind, Titles which, const QString &d1, const QString &d2,
                                           const QString &unit)
{
    // The older kind stops at page 3, so only the first four subjects and units are used.
    const int count = kind == ChartWindowKind::Older ? 4 : 5;
    // Units of the heat, mass, temperature, pressure and volume charts.
    const QStringList units{QStringLiteral("Размерность : ") + unit + QLatin1Char(' '),
                            QStringLiteral("Размерность : тонны "), QStringLiteral("Размерность : град. "),
                            QStringLiteral("Размерность : МПа "), QStringLiteral("Размерность : куб. метры ")};
    QVector<QStringList> out;
    for (int page = 0; page < count; ++page) {
        const bool volume = page == 4;
        const QString about = kSubjects[page] + QStringLiteral(" за ");
        QString heading = QStringLiteral("Данные по ") + about;
        QString unitLine = units[page];
        switch (which) {
        case Titles::Daily:
            // The volume chart names only the first day, in both modes.
            heading += volume ? d1 + QStringLiteral("  ") : d1 + QStringLiteral(" и ") + d2 + QLatin1Char(' ');
            break;
        case Titles::Hourly:
            heading += d1 + QStringLiteral("  ");
            break;
        case Titles::StepRows:
            // The pressure page gets one blank after the date and the other pages two. The volume
            // page's unit line is also replaced by the shorter "куб. м." form.
            heading += d1 + (page == 3 ? QStringLiteral(" ") : QStringLiteral("  "));
            if (volume)
                unitLine = QStringLiteral("Размерность : куб. м.   ");
            break;
        case Titles::StepNoRows: {
            // The pressure chart's heading reads "Нет данные".
            const QString no = page == 3 ? QStringLiteral("Нет данные по ") : QStringLiteral("Нет данных по ");
            // With no rows, the unit line becomes just the trailing blanks: one for temperature,
            // two for the other pages.
            const QString blanks = page == 2 ? QStringLiteral(" ") : QStringLiteral("  ");
            heading = no + about + d1 + blanks;
            unitLine = blanks;
            break;
        }
        }
        // One [heading, unit] pair per page, indexed like pages().
        out << QStringList{heading, unitLine};
    }
    return out;
}

// m_day starts on the first day of the period, and the table name is derived once from the factory
// number.
ChartSession::ChartSession(ChartWindowKind kind, const QString &zavnom, const QString &unit, const QDate &first,
                           const QDate &last)
    : m_kind(kind), m_table(db::archiveTableName(zavnom)), m_unit(unit), m_first(first), m_last(last), m_day(first)
{
}

ChartPicture ChartSession::read(const QString &where, const QVariantList &values, bool byDate) const
{
    // pages() is rebuilt on each read, so the picture's vectors line up by index with what the
    // window built from pages().
    const QList<ChartPageDef> defs = ArchiveCharts::pages(m_kind);
    ChartPicture picture;
    picture.byDate = byDate;
    picture.points.resize(defs.size());
    for (int p = 0; p < defs.size(); ++p)
        picture.points[p].resize(defs[p].series.size());

    QSqlQuery q =
        db::Database::exec(QStringLiteral("select * from %1 where ").arg(db::quoted(m_table)) + where, values);
    const QSqlRecord record = q.record();
    // x comes from tdate for daily pictures and from thour for hourly ones. indexOf gives -1 for a
    // column the table lacks.
    const int xField = record.indexOf(byDate ? QStringLiteral("tdate") : QStringLiteral("thour"));
    // Column of each series; an older table has no qk and v.
    QVector<QVector<int>> fields(defs.size());
    for (int p = 0; p < defs.size(); ++p)
        for (const ChartSeriesDef &s : defs[p].series)
            fields[p] << record.indexOf(s.field);
    while (q.next()) {
        // Every returned row is counted, even one skipped for a null x, so hasRows() can be true
        // while every chart stays empty.
        ++picture.rows;
        const QVariant xv = q.value(xField);
        if (xv.isNull())
            continue;
        // Dates become milliseconds at local midnight. Hours stay plain numbers, so thour 13 gives
        // x 13.
        const double x = byDate ? double(db::asDate(xv).startOfDay().toMSecsSinceEpoch()) : xv.toDouble();
        for (int p = 0; p < defs.size(); ++p)
            for (int s = 0; s < fields[p].size(); ++s) {
                const int f = fields[p][s];
                // A missing column (-1) or a null value drops only that point, so the series of
                // one page may differ in length.
                if (f >= 0 && !q.value(f).isNull())
                    picture.points[p][s] << QPointF(x, q.value(f).toDouble());
            }
    }
    // The select has no order by, so points are sorted by x here. stable_sort keeps points with
    // equal x in the order they were read.
    for (auto &page : picture.points)
        for (auto &series : page)
            std::stable_sort(series.begin(), series.end(),
                             [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    return picture;
}

std::optional<ChartPicture> ChartSession::daily() const
{
    // "between" includes both ends of the period, and type 'D' picks the daily rows.
    ChartPicture picture =
        read(QStringLiteral("tdate between ? and ? and type = ?"), {m_first, m_last, QStringLiteral("D")}, true);
    if (!picture.hasRows())
        return std::nullopt;
    picture.titles = ArchiveCharts::titles(m_kind, ArchiveCharts::Titles::Daily, Formats::dateToText(m_first),
                                           Formats::dateToText(m_last), m_unit);
    return picture;
}

std::optional<ChartPicture> ChartSession::firstDay()
{
    m_day = m_first;
    // Resets the day to the first of the period, so calling this after stepping starts over.
    ChartPicture picture = read(QStringLiteral("type = ? and tdate = ?"), {QStringLiteral("H"), m_day}, false);
    if (!picture.hasRows())
        return std::nullopt;
    picture.titles =
        ArchiveCharts::titles(m_kind, ArchiveCharts::Titles::Hourly, Formats::dateToText(m_day), {}, m_unit);
    return picture;
}

ChartSession::Step ChartSession::stepped()
{
    ChartPicture picture = read(QStringLiteral("type = ? and tdate = ?"), {QStringLiteral("H"), m_day}, false);
    // Unlike firstDay(), an empty day still yields a picture; only its titles switch to
    // StepNoRows. The message stays empty.
    picture.titles = ArchiveCharts::titles(
        m_kind, picture.hasRows() ? ArchiveCharts::Titles::StepRows : ArchiveCharts::Titles::StepNoRows,
        Formats::dateToText(m_day), {}, m_unit);
    return {{}, picture};
}

ChartSession::Step ChartSession::nextDay()
{
    // For example, with a period of days 1 to 3 and the day at 3, day 4 is past the end:
    // kPeriodOver is returned and m_day stays 3.
    if (m_day.addDays(1) > m_last)
        return {ArchiveCharts::kPeriodOver, std::nullopt};
    m_day = m_day.addDays(1);
    return stepped();
}

ChartSession::Step ChartSession::priorDay()
{
    const QDate before = m_day.addDays(-1);
    // On the first day, the older window names the date just before the period, while the current
    // window answers kPeriodOver.
    if (before < m_first)
        return {m_kind == ChartWindowKind::Older ? QStringLiteral("Нет информации за ") + Formats::dateToText(before)
                                                 : ArchiveCharts::kPeriodOver,
                std::nullopt};
    m_day = before;
    return stepped();
}
