/*
 * Builds the consumption analysis report as report data: a title overlay, a subscriber block, a
 * two-row column head, one detail line per kerbo row, and a summary of totals and averages, with a
 * page-number footer. buildAnalysisReport uses its pick lambda to choose, by archive window,
 * between two sets of texts, positions and number formats. analysisInGcal switches the heat
 * captions between Gcal and GJ. No values are formatted here: each field and total cell stores a
 * format function, and the pager in bandreport.cpp calls it when it lays out the rows.
 * analysisNumber is the formatter behind most of those functions.
 */
#include "analysisreport.h"

#include "platform/database.h"
#include "platform/formats.h"

using report::Align;
using report::Band;
using report::Cell;
using Window = ArchiveSelection::Window;

bool analysisInGcal(const QString &flag, const QString &nvers)
{
    // The flag is trimmed first, so " 9C " passes. A version that does not parse counts as 0 and
    // gives GJ, so ("9C", "2.1") is Gcal and ("9C", "x") is not.
    return flag.trimmed() == QLatin1String("9C") && Formats::textToFloat(nvers).value_or(0) >= 2.0;
}

QString analysisNumber(double value, int decimals, QChar separator, bool thousands)
{
    // Values that Formats::isNumber rejects print as an empty string rather than as digits.
    if (!Formats::isNumber(value))
        return QString();
    QString text = Formats::fixed(value, decimals);
    // Formats::fixed writes the platform separator, so the text is split on that and rejoined with
    // `separator`. Example: 1234567.891 with 2 decimals, ',' and thousands gives "1234567" and
    // "89", then "1 234 567,89".
    const int point = text.lastIndexOf(Formats::decimalSeparator());
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (thousands) {
        // The sign is stripped before grouping so it never counts as a digit. Otherwise "-123"
        // would have a blank inserted at index 1 and read "- 123".
        const bool negative = whole.startsWith(QLatin1Char('-'));
        QString digits = negative ? whole.mid(1) : whole;
        // Blanks go in from the right every three digits, and the loop stops at i > 0, so "123456"
        // becomes "123 456" with no leading blank.
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(' '));
        whole = negative ? QLatin1Char('-') + digits : digits;
    }
    // With 0 decimals there is no fraction, so no separator is appended.
    return fraction.isEmpty() ? whole : whole + separator + fraction;
}

namespace {

constexpr double kPx13 = 10; // Arial 13 px: 10 pt
constexpr double kPx11 = 8.5;
constexpr double kPx19 = 14.5;

// Every cell starts at the 10 pt size; the title and footer overwrite `points` afterwards.
Cell memo(double x, double y, double w, double h, const QString &text, int borders = report::NoBorder)
{
    Cell c;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.text = text;
    c.points = kPx13;
    c.borders = borders;
    return c;
}

// Doubles, and strings that parse as doubles, go through applyMask with an empty mask, which is
// Formats::general. Other values print as their text, and null prints blank.
QString plain(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return report::applyMask(v.toDouble(), QString());
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? report::applyMask(d, QString()) : v.toString();
}

// The returned formatter never groups thousands, and it prints a null value blank instead of
// formatting 0.
std::function<QString(const QVariant &)> fmt(int decimals, QChar separator = QLatin1Char('.'))
{
    return [decimals, separator](const QVariant &v) {
        return v.isNull() ? QString() : analysisNumber(v.toDouble(), decimals, separator);
    };
}

} // namespace

report::Report buildAnalysisReport(Window window, const AnalysisSubscriber &who, const QString &flag,
                                   const QString &nvers, const QVector<QVariantMap> &rows)
{
    const bool cur = window == Window::Current;
    const bool gcal = analysisInGcal(flag, nvers);
    // The first argument applies to the Current window and the second to the other window.
    auto pick = [cur](double a, double b) { return cur ? a : b; };
    report::Report r;

    // The page's own title, on every page.
    Cell title =
        memo(50.5, 4.5, 120.5, 7, QStringLiteral("Анализ потребления ТЭ  на отопление (ГВС)"), report::BottomEdge);
    title.points = kPx19;
    r.overlay.cells << title;
    // The overlay is repeated at the top of every page. The pager counts its height in pageTop, so
    // it decides when a page is full enough to break.
    r.overlay.height = 14;

    // The subscriber block.
    Band &t = r.title;
    t.height = pick(53.3, 51.2);
    // DR is printed with three decimals; null gives an empty value after the label.
    const QString dr = who.DR.isNull() ? QString() : analysisNumber(who.DR.toDouble(), 3, QLatin1Char('.'));
    const QStringList lines{
        QStringLiteral("Абонент : ") + who.name,
        (cur ? QStringLiteral("Адрес : ") : QStringLiteral("Адрес абонента : ")) + who.adress,
        QStringLiteral("Среднечасовая нагрузка Qот  = ") + plain(who.D) + QStringLiteral(" ,ГКал"),
        (cur ? QStringLiteral("Расчётная температура воздуха в помещение ")
             : QStringLiteral("Расчётная температура в помещении,°C  ")) +
            plain(who.TP),
        (cur ? QStringLiteral("Расчётный расход, т :  ") : QStringLiteral("Расчётный расход, т  ")) + dr,
    };
    double y = 4;
    for (const QString &line : lines) {
        t.cells << memo(0, y, 190, 6, line);
        y += 9;
    }

    // The two-row column head.
    using namespace report;
    Band &h = r.pageHeader;
    h.height = 10.7;
    // `both` spans the two header rows; `up` and `low` are the upper group caption and the lower
    // sub-column row beneath it.
    const double both = 10.3, up = 5.0, low = 5.3;
    h.cells << memo(0.3, 0, 27.9, both, QStringLiteral("Дата"), LeftEdge | TopEdge | BottomEdge)
            << memo(28.0, 0, pick(39.4, 38.4), up, QStringLiteral("Расчётные значения"),
                    LeftEdge | TopEdge | BottomEdge)
            << memo(28.0, up, 17.3, low, QStringLiteral("t1p ,°C"), LeftEdge | BottomEdge)
            << memo(45.5, up, pick(21.9, 20.9), low, QStringLiteral("t2p, °C"), BottomEdge)
            << memo(pick(67.3, 66.3), 0, 17.3, both, gcal ? QStringLiteral("Qp, ГКал") : QStringLiteral("Qp, ГДж"), Box)
            << memo(pick(84.7, 83.7), 0, pick(57.7, 58.7), up, QStringLiteral("Факт по счётчику"), TopEdge | BottomEdge)
            << memo(pick(85.0, 83.6), up, pick(15.0, 16.6), low, QStringLiteral("M, т"), BottomEdge)
            << memo(99.7, up, 13.4, low, QStringLiteral("t1, °C"), BottomEdge)
            << memo(113.2, up, 13.4, low, QStringLiteral("t2 , °C"), BottomEdge)
            << memo(pick(126.5, 126.9), up, 16.0, low, gcal ? QStringLiteral("Qf,ГКал") : QStringLiteral("Qf,ГДж"),
                    BottomEdge)
            << memo(142.3, 0, 19.5, both / 2, QStringLiteral("Экономия"), LeftEdge | TopEdge)
            << memo(142.3, both / 2, 19.5, both / 2, QStringLiteral("Qр - Qf"), LeftEdge | BottomEdge)
            << memo(161.7, 0, 18.4, both, QStringLiteral("tн.,°C"), Box);
    // Every header cell is centred, the ones appended above included.
    for (Cell &c : h.cells)
        c.align = Align::Center;

    // One line per row of kerbo.
    r.detailHeight = 5.7;
    // Each detail cell has no text of its own; the pager fills it per row by calling `format` on
    // the row's value for `name`.
    auto field = [](double x, double w, const char *name, std::function<QString(const QVariant &)> f) {
        FieldCell c;
        c.look = memo(x, 0, w, 5.7, QString());
        c.field = QLatin1String(name);
        c.format = std::move(f);
        return c;
    };
    const auto date = [](const QVariant &v) { return v.isNull() ? QString() : Formats::dateToText(db::asDate(v)); };
    // Column "d" uses plain in the Current window and two decimals otherwise; "tn" is the other
    // way round.
    r.detail << field(1.1, 17.0, "tdate", date) << field(30.2, 12.5, "tp1", fmt(1))
             << field(pick(48.0, 46.0), pick(19.0, 12.0), "tp2", fmt(1)) << field(pick(70.3, 68.3), 13.3, "qr", fmt(2))
             << field(pick(87.0, 86.0), pick(11.0, 14.4), "d",
                      cur ? std::function<QString(const QVariant &)>(plain) : fmt(2))
             << field(101.3, 10.4, "tf1", fmt(1)) << field(114.6, 10.4, "tf2", fmt(1))
             << field(128.9, 14.7, "qf", fmt(2)) << field(pick(144.7, 144.5), 14.1, "ecq", fmt(2))
             << field(pick(163.0, 163.8), pick(15.4, 16.2), "tn",
                      cur ? fmt(1) : std::function<QString(const QVariant &)>(plain));

    // Totals and averages over every row.
    Band &s = r.summary;
    s.height = pick(18.0, 14.0);
    const double totalsY = pick(3.0, 1.0), averagesY = pick(11.0, 7.0);
    s.cells << memo(pick(2.0, 1.0), totalsY, 25, 5.5, cur ? QStringLiteral("Всего:") : QStringLiteral("Всего :"))
            << memo(pick(2.0, 1.0), averagesY, 25, 5.5, cur ? QStringLiteral("Среднее:") : QStringLiteral("Среднее :"));
    const QChar comma = QLatin1Char(','), point = QLatin1Char('.');
    // `total` appends to r.totals through the by-reference capture. Sums get 2 decimals and
    // averages 1. An average divides by every row, nulls included: tp1 = 70, null, 80 gives 150 /
    // 3 = 50.0.
    auto total = [&](double x, const char *name, bool average, QChar sep, bool thousands = false) {
        TotalCell c;
        c.look = memo(x, average ? averagesY : totalsY, 16, 5.5, QString());
        const QString f = QLatin1String(name);
        // The field name is captured by value because the function is called long after this
        // lambda returns.
        c.value = [f, average](const Totals &t) { return average ? t.average(f) : t.sum(f); };
        const int decimals = average ? 1 : 2;
        c.format = [decimals, sep, thousands](double v) { return analysisNumber(v, decimals, sep, thousands); };
        r.totals << c;
    };
    // The two windows differ in separator per column. Current uses commas except for ecq; the
    // other window uses points except for tf1, and groups thousands only in qf.
    if (cur) {
        total(71.0, "qr", false, comma);
        total(87.0, "d", false, comma);
        total(129.0, "qf", false, comma);
        total(145.0, "ecq", false, point);
        total(30.0, "tp1", true, comma);
        total(49.0, "tp2", true, comma);
        total(103.0, "tf1", true, comma);
        total(117.0, "tf2", true, comma);
    } else {
        total(69.0, "qr", false, point);
        total(86.0, "d", false, point);
        total(129.0, "qf", false, point, true);
        total(146.0, "ecq", false, point);
        total(30.0, "tp1", true, point);
        total(46.0, "tp2", true, point);
        total(102.0, "tf1", true, comma);
        total(117.0, "tf2", true, point);
    }

    // The pager replaces "{page}" with the number of pages laid out so far. Reports laid out
    // together are therefore numbered continuously.
    Cell page = memo(167.9, 0, 20.0, pick(4.2, 5.7), QStringLiteral("{page}"));
    page.align = Align::Right;
    page.points = kPx11;
    r.pageFooter.cells << page;
    r.pageFooter.height = pick(4.2, 5.7);
    r.rows = rows;
    return r;
}
