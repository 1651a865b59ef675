/*
 * Turns report descriptions into pages and paints them. layout runs a Pager over each report in
 * turn. The Pager places the overlay, title and page header, then one detail band per row with
 * texts from the field cells, then the summary with totals over all rows. It breaks to a new page
 * with overlay and repeated header when a band would cross the footer limit, and stamps each
 * footer with its page number. paint draws the placed bands on a paged device in millimetres,
 * caching fonts and text widths and merging borders. noNumbers and Totals follow the same value
 * rules as the Pager, so the blank-value check matches what is printed.
 */
#include "bandreport.h"

#include "platform/formats.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QFontMetricsF>

#include <algorithm>

namespace report {

// The returned reference is valid only until `cells` grows again.
Cell &Band::add(double x, double y, double w, const QString &text, Align align)
{
    Cell c;
    c.x = x;
    c.y = y;
    c.w = w;
    c.text = text;
    c.align = align;
    cells << c;
    return cells.last();
}

// An empty mask gives Formats::general. Otherwise the decimals are the characters after the first
// '.': "0.00" gives 2, and "0" gives 0.
QString applyMask(double value, const QString &mask)
{
    if (!Formats::isNumber(value))
        return QString();
    if (mask.isEmpty())
        return Formats::general(value);
    const int point = mask.indexOf(QLatin1Char('.'));
    return Formats::fixed(value, point < 0 ? 0 : int(mask.size()) - point - 1);
}

// Null never counts. Doubles and floats are always checked, and other types only when the field
// has a mask (`numeric`).
bool isNoNumber(const QVariant &value, bool numeric)
{
    if (value.isNull())
        return false;
    const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
    return (number || numeric) && !Formats::isNumber(value.toDouble());
}

NoNumbers noNumbers(const Report &r)
{
    NoNumbers found;
    for (int i = 0; i < r.rows.size(); ++i) {
        for (const FieldCell &f : r.detail) {
            // The loop breaks at the first blank field, so each row index is recorded once.
            if (isNoNumber(r.rows[i].value(f.field), !f.mask.isEmpty())) {
                found.rows << i;
                break;
            }
        }
    }
    const Totals totals(r.rows);
    for (const TotalCell &t : r.totals)
        if (t.value && !Formats::isNumber(t.value(totals)))
            found.totals = true;
    return found;
}

// Nulls are skipped, so they add nothing to the sum.
double Totals::sum(const QString &field) const
{
    double s = 0;
    for (const QVariantMap &row : m_rows) {
        const QVariant v = row.value(field);
        if (!v.isNull())
            s += v.toDouble();
    }
    return s;
}

double Totals::average(const QString &field) const
{
    // The divisor is the row count, nulls included; with no rows the result is 0 rather than a
    // division by zero.
    return m_rows.isEmpty() ? 0.0 : sum(field) / double(m_rows.size());
}

QStringList Page::texts(BandKind kind) const
{
    QStringList out;
    for (const PlacedBand &b : bands) {
        if (b.kind != kind)
            continue;
        for (const Cell &c : b.band.cells)
            if (!c.text.isEmpty())
                out << c.text;
    }
    return out;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PlacedBand &b : bands)
        for (const Cell &c : b.band.cells)
            if (!c.text.isEmpty())
                out << c.text;
    return out;
}

namespace {

// A zero-height band that still has cells is not empty and is placed.
bool isEmpty(const Band &b) { return b.height <= 0 && b.cells.isEmpty(); }

// The order is format function first, then null as blank, then mask, then general format for
// doubles, then the raw text.
QString fieldText(const FieldCell &f, const QVariantMap &row)
{
    const QVariant v = row.value(f.field);
    if (f.format)
        return f.format(v);
    if (v.isNull())
        return QString();
    if (!f.mask.isEmpty())
        return applyMask(v.toDouble(), f.mask);
    if (v.typeId() == QMetaType::Double)
        return applyMask(v.toDouble(), QString());
    return v.toString();
}

// Pages one report after the other; each report starts on a new page.
class Pager {
public:
    explicit Pager(QVector<Page> &pages) : m_pages(pages) {}

    void run(const Report &r)
    {
        m_report = &r;
        const double footer = r.pageFooter.height;
        // The footer's height is reserved at the bottom of the printable height; detail bands may
        // not pass m_limit.
        m_limit = kPageHeight - 2 * kMargin - footer;
        // The first page gets no repeated header here, because the header is placed after the
        // title just below.
        newPage(false);
        place(BandKind::Title, r.title);
        place(BandKind::PageHeader, r.pageHeader);
        for (const QVariantMap &row : r.rows) {
            Band b;
            b.height = r.detailHeight;
            b.cells.reserve(r.detail.size());
            for (const FieldCell &f : r.detail) {
                b.cells << f.look;
                b.cells.last().text = fieldText(f, row);
            }
            placeOrBreak(BandKind::Detail, std::move(b));
        }
        // The total cells are appended after the summary band's own cells; a total that is no
        // number leaves its cell blank.
        Band summary = r.summary;
        const Totals totals(r.rows);
        for (const TotalCell &t : r.totals) {
            summary.cells << t.look;
            if (t.value) {
                const double v = t.value(totals);
                if (Formats::isNumber(v))
                    summary.cells.last().text = t.format ? t.format(v) : applyMask(v, t.mask);
            }
        }
        if (!isEmpty(summary))
            placeOrBreak(BandKind::Summary, std::move(summary));
        closePage();
    }

private:
    void newPage(bool header)
    {
        m_pages.append(Page());
        m_y = 0;
        place(BandKind::Overlay, m_report->overlay);
        if (header)
            place(BandKind::PageHeader, m_report->pageHeader);
    }

    void closePage()
    {
        Band footer = m_report->pageFooter;
        if (isEmpty(footer))
            return;
        // The number is the page count of the whole layout. With reports of 3 and 2 pages, the
        // second report's pages are numbered 4 and 5.
        const QString number = QString::number(m_pages.size());
        for (Cell &c : footer.cells)
            c.text.replace(QLatin1String("{page}"), number);
        // The footer sits at m_limit, directly under the area that detail bands may fill.
        m_pages.last().bands.append({BandKind::PageFooter, m_limit, std::move(footer)});
    }

    // `place` never breaks a page; it is used only for the overlay, title and header.
    void place(BandKind kind, const Band &b)
    {
        if (isEmpty(b))
            return;
        m_pages.last().bands.append({kind, m_y, b});
        m_y += b.height;
    }

    void placeOrBreak(BandKind kind, Band &&b)
    {
        // A band taller than a whole page goes on a page of its own all the same.
        if (m_y + b.height > m_limit && m_y > pageTop()) {
            closePage();
            newPage(true);
        }
        m_pages.last().bands.append({kind, m_y, std::move(b)});
        m_y += m_pages.last().bands.last().band.height;
    }

    double pageTop() const { return m_report->overlay.height + m_report->pageHeader.height; }

    QVector<Page> &m_pages;
    const Report *m_report = nullptr;
    double m_y = 0;
    double m_limit = 0;
};

class FontCache {
public:
    const QFont &font(double points, bool bold)
    {
        // Points are kept to hundredths and bold is the low bit: 10 pt bold gives 2001, and 8.5 pt
        // regular gives 1700.
        const quint64 key = quint64(points * 100) * 2 + (bold ? 1 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setStyleHint(QFont::SansSerif);
            f.setPointSizeF(points);
            f.setBold(bold);
            it = m_fonts.insert(key, f);
        }
        return *it;
    }

private:
    QHash<quint64, QFont> m_fonts;
};

// Cell borders drawn one by one would repeat every shared edge; the edges
// on one line that touch or overlap are joined into one stroke, so a grid
// of rows becomes one line per row edge and per column edge of the page.
QVector<QLineF> mergedLines(const QVector<QLineF> &lines)
{
    // `at` is the fixed coordinate of a line; `from` and `to` are its ends along the line.
    struct Segment {
        double at, from, to;
        bool operator<(const Segment &o) const { return at != o.at ? at < o.at : from < o.from; }
    };
    QVector<Segment> across, down;
    for (const QLineF &l : lines) {
        // Lines with equal y are horizontal; every other line is treated as vertical, which holds
        // for the cell edges paint produces.
        if (l.y1() == l.y2())
            across.append({l.y1(), qMin(l.x1(), l.x2()), qMax(l.x1(), l.x2())});
        else
            down.append({l.x1(), qMin(l.y1(), l.y2()), qMax(l.y1(), l.y2())});
    }
    QVector<QLineF> out;
    auto merge = [&out](QVector<Segment> &segments, bool horizontal) {
        std::sort(segments.begin(), segments.end());
        constexpr double kTouch = 0.01;
        for (int i = 0; i < segments.size();) {
            Segment s = segments[i++];
            // Segments on the same line within 0.01 mm join when the next starts at or before the
            // current end. At y 5, 0–10 and 10–20 become 0–20, while 0–10 and 10.5–20 stay apart.
            while (i < segments.size() && qAbs(segments[i].at - s.at) < kTouch && segments[i].from <= s.to + kTouch)
                s.to = qMax(s.to, segments[i++].to);
            out << (horizontal ? QLineF(s.from, s.at, s.to, s.at) : QLineF(s.at, s.from, s.at, s.to));
        }
    };
    merge(across, true);
    merge(down, false);
    return out;
}

} // namespace

QVector<Page> layout(const QVector<Report> &reports)
{
    QVector<Page> pages;
    Pager pager(pages);
    for (const Report &r : reports)
        pager.run(r);
    return pages;
}

void paint(QPagedPaintDevice &device, const QVector<Page> &pages)
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    // At 300 dpi this gives about 11.81 device pixels per mm.
    const double unit = device.logicalDpiX() / 25.4; // device pixels per mm
    auto px = [unit](double mm) { return mm * unit; };
    FontCache fonts;
    // Reports repeat the same few texts (dates, masks of equal values,
    // error codes): each is laid out once and reused.
    QHash<QPair<quint64, QString>, double> widths;
    QFontMetricsF metrics(QFont(), &device);
    QPen pen(Qt::black);
    pen.setWidthF(px(0.2));
    painter.setPen(pen);
    const double pad = px(0.5);
    QVector<QLineF> lines;
    quint64 currentFont = 0;
    for (int p = 0; p < pages.size(); ++p) {
        // newPage is called only between pages, because the device already starts on a page.
        if (p > 0)
            device.newPage();
        lines.clear();
        for (const PlacedBand &b : pages[p].bands) {
            const double top = kMargin + b.top;
            for (const Cell &c : b.band.cells) {
                const QRectF r(px(kMargin + c.x), px(top + c.y), px(c.w), px(c.h));
                if (!c.text.isEmpty()) {
                    const QFont &font = fonts.font(c.points, c.bold);
                    const quint64 fontKey = quint64(c.points * 100) * 2 + (c.bold ? 1 : 0);
                    if (fontKey != currentFont) {
                        painter.setFont(font);
                        currentFont = fontKey;
                        metrics = QFontMetricsF(font, &device);
                    }
                    auto it = widths.find(qMakePair(fontKey, c.text));
                    if (it == widths.end())
                        it = widths.insert(qMakePair(fontKey, c.text), metrics.horizontalAdvance(c.text));
                    const double width = *it;
                    // Left alignment is the default and keeps the padding; centring ignores it.
                    double x = r.left() + pad;
                    if (c.align == Align::Right)
                        x = r.right() - pad - width;
                    else if (c.align == Align::Center)
                        x = r.center().x() - width / 2;
                    // The baseline is shifted from the cell's vertical centre so the glyphs'
                    // ascent and descent are centred.
                    const double baseline = r.center().y() + (metrics.ascent() - metrics.descent()) / 2;
                    painter.drawText(QPointF(x, baseline), c.text);
                }
                if (c.borders & LeftEdge)
                    lines << QLineF(r.topLeft(), r.bottomLeft());
                if (c.borders & RightEdge)
                    lines << QLineF(r.topRight(), r.bottomRight());
                if (c.borders & TopEdge)
                    lines << QLineF(r.topLeft(), r.topRight());
                if (c.borders & BottomEdge)
                    lines << QLineF(r.bottomLeft(), r.bottomRight());
            }
        }
        // Borders are gathered for the whole page and drawn in one merged call.
        painter.drawLines(mergedLines(lines));
    }
    painter.end();
}

bool writePdf(const QString &path, const QVector<Page> &pages)
{
    {
        // Opening the path first makes an unwritable path return false before any painting. The
        // probe closes at the end of the block so the writer can reopen the file.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Margins are zero because the layout and paint add kMargin themselves.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("kerbo52"));
    paint(writer, pages);
    return true;
}

} // namespace report
