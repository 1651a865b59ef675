/*
 * Lays report bands out on pages and paints them. layout() runs one Pager over all reports in
 * turn, and each run appends to the same page list. A run places the title and page header. Each
 * row then becomes a Detail band through fieldText(), and a summary is built from Totals over the
 * rows. A page breaks when a band would pass the space left above the footer. paint() draws the
 * placed cells, converting millimetres to device pixels, and writePdf() drives it with an A4 PDF
 * writer at 300 dpi and no margins.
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

namespace report {

// Only position, width, text and alignment are set; the rest keep their defaults. The returned
// reference points into cells, so callers must finish with it before another add() grows the list.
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

// The decimal count is the number of characters after the first '.'. For example, mask "0.00" has
// its point at 1 and size 4, so 4 - 1 - 1 = 2 decimals; a mask without a point gives 0 decimals.
QString applyMask(double value, const QString &mask)
{
    if (mask.isEmpty())
        return Formats::general(value);
    const int point = mask.indexOf(QLatin1Char('.'));
    return Formats::fixed(value, point < 0 ? 0 : int(mask.size()) - point - 1);
}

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
    // The mean divides by every row, counting rows sum() skipped. For example, values 2, null and
    // 4 give 6 / 3 = 2. No rows gives 0 rather than a division by zero.
    return m_rows.isEmpty() ? 0.0 : sum(field) / double(m_rows.size());
}

// Collects the non-empty cell texts of bands of one kind, in placing order; the overload below
// does the same over every band.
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

// A band is empty only with no height and no cells. A band with height but no cells still takes
// space.
bool isEmpty(const Band &b) { return b.height <= 0 && b.cells.isEmpty(); }

// The order decides: a format function wins, even for a null value. Otherwise null gives empty
// text, a mask formats the value as a number, an unmasked double uses the general format and any
// other type its own string.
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
        return Formats::general(v.toDouble());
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
        // Usable height in mm is the page less both margins and the footer; closePage() places the
        // footer exactly at this limit.
        m_limit = kPageHeight - 2 * kMargin - footer;
        // No repeated header on a report's first page, because run places the header itself right
        // after the title.
        newPage(false);
        place(BandKind::Title, r.title);
        place(BandKind::PageHeader, r.pageHeader);
        for (const QVariantMap &row : r.rows) {
            // Each Detail band holds copies of the fields' look cells, so position and style come
            // from the look and only the text from the row.
            Band b;
            b.height = r.detailHeight;
            b.cells.reserve(r.detail.size());
            for (const FieldCell &f : r.detail) {
                b.cells << f.look;
                b.cells.last().text = fieldText(f, row);
            }
            placeOrBreak(BandKind::Detail, std::move(b));
        }
        // Each total adds one cell to the summary. A total without a value function keeps its look
        // cell's own text.
        Band summary = r.summary;
        const Totals totals(r.rows);
        for (const TotalCell &t : r.totals) {
            summary.cells << t.look;
            if (t.value) {
                const double v = t.value(totals);
                summary.cells.last().text = t.format ? t.format(v) : applyMask(v, t.mask);
            }
        }
        if (!isEmpty(summary))
            placeOrBreak(BandKind::Summary, std::move(summary));
        // Each run closes its last page, and the next run opens a fresh one, so reports never
        // share a page.
        closePage();
    }

private:
    // Overlay and header go in through place(), which never breaks; their heights make up
    // pageTop().
    void newPage(bool header)
    {
        m_pages.append(Page());
        m_y = 0;
        place(BandKind::Overlay, m_report->overlay);
        if (header)
            place(BandKind::PageHeader, m_report->pageHeader);
    }

    // Each "{page}" in the footer becomes the page's position in the whole list, not within one
    // report. For example, if the first report took two pages, the second report's first page
    // reads 3.
    void closePage()
    {
        Band footer = m_report->pageFooter;
        if (isEmpty(footer))
            return;
        const QString number = QString::number(m_pages.size());
        for (Cell &c : footer.cells)
            c.text.replace(QLatin1String("{page}"), number);
        m_pages.last().bands.append({BandKind::PageFooter, m_limit, std::move(footer)});
    }

    // Appends at the current position and moves down without checking the limit; empty bands leave
    // no trace.
    void place(BandKind kind, const Band &b)
    {
        if (isEmpty(b))
            return;
        m_pages.last().bands.append({kind, m_y, b});
        m_y += b.height;
    }

    // Breaks only when the band would pass the limit and the page already holds more than overlay
    // and header. For example, with limit 250, pageTop 20 and y 240, a 15 mm band closes the page
    // and lands at 20 on the next one.
    void placeOrBreak(BandKind kind, Band &&b)
    {
        // A band taller than a whole page goes on a page of its own all the same.
        if (m_y + b.height > m_limit && m_y > pageTop()) {
            closePage();
            newPage(true);
        }
        m_pages.last().bands.append({kind, m_y, std::move(b)});
        // The height is read back from the stored band because b has been moved from.
        m_y += m_pages.last().bands.last().band.height;
    }

    double pageTop() const { return m_report->overlay.height + m_report->pageHeader.height; }

    // The caller's vector, shared by every run.
    QVector<Page> &m_pages;
    const Report *m_report = nullptr;
    double m_y = 0;
    double m_limit = 0;
};

class FontCache {
public:
    const QFont &font(double points, bool bold)
    {
        // The key packs hundredths of a point with bold in the lowest bit. For example, 9.5 pt
        // bold gives 950 * 2 + 1 = 1901. Sizes that truncate to the same hundredth share a font.
        const quint64 key = quint64(points * 100) * 2 + (bold ? 1 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setStyleHint(QFont::SansSerif);
            f.setPointSizeF(points);
            f.setBold(bold);
            it = m_fonts.insert(key, f);
        }
        // The reference points into the hash; use it before asking for another font, since an
        // insertion can rehash the table.
        return *it;
    }

private:
    QHash<quint64, QFont> m_fonts;
};

} // namespace

QVector<Page> layout(const QVector<Report> &reports)
{
    QVector<Page> pages;
    // One Pager over all reports, so pages and page numbers run on across them.
    Pager pager(pages);
    for (const Report &r : reports)
        pager.run(r);
    return pages;
}

void paint(QPagedPaintDevice &device, const QVector<Page> &pages)
{
    QPainter painter;
    // Nothing is drawn, and nothing reported, when the painter cannot begin on the device.
    if (!painter.begin(&device))
        return;
    // At 300 dpi this gives about 11.81 px per mm, so the 0.2 mm pen is about 2.4 px wide.
    const double unit = device.logicalDpiX() / 25.4; // device pixels per mm
    auto px = [unit](double mm) { return mm * unit; };
    FontCache fonts;
    QPen pen(Qt::black);
    pen.setWidthF(px(0.2));
    painter.setPen(pen);
    for (int p = 0; p < pages.size(); ++p) {
        // The device starts on its first page, so newPage() is called only between pages.
        if (p > 0)
            device.newPage();
        for (const PlacedBand &b : pages[p].bands) {
            // Band tops and cell x are offset by kMargin; cell y is relative to its band's top.
            const double top = kMargin + b.top;
            for (const Cell &c : b.band.cells) {
                const QRectF r(px(kMargin + c.x), px(top + c.y), px(c.w), px(c.h));
                if (!c.text.isEmpty()) {
                    painter.setFont(fonts.font(c.points, c.bold));
                    int flags = Qt::AlignVCenter | Qt::TextDontClip;
                    flags |= c.align == Align::Right ? Qt::AlignRight
                             : c.align == Align::Center ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
                    // Text is inset 0.5 mm on each side and vertically centred. It is not clipped,
                    // so long text can run past its cell.
                    painter.drawText(r.adjusted(px(0.5), 0, -px(0.5), 0), flags, c.text);
                }
                // Each border bit draws one edge of the cell's rectangle, over the text.
                if (c.borders & LeftEdge)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (c.borders & RightEdge)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (c.borders & TopEdge)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (c.borders & BottomEdge)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
    }
    painter.end();
}

bool writePdf(const QString &path, const QVector<Page> &pages)
{
    {
        // The probe opens the path for writing, truncating any existing file, and closes it at the
        // end of the block, before the writer opens the same path. An unwritable path returns
        // false.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // paint() reads this back as the device's logical dpi to convert millimetres.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("kerbo52"));
    paint(writer, pages);
    // True only says the file could be opened; painting problems are not reported.
    return true;
}

} // namespace report
