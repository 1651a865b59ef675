#pragma once
// A small banded report: the statements, the certificates and the analysis
// report are laid out as plain data with it, then paged and painted.
//
// Contract:
// - A report is a title band (once, at the start), a page header (at the
//   top of every page), one detail band per data row, a summary band (once,
//   after the last row) and a page footer (at the bottom of every page).
//   An optional page overlay is printed on every page above everything.
// - Pages are A4 portrait; positions and sizes are millimetres from the
//   left and top margins (10 mm all round), so a band is 190 mm wide.
// - Detail cells print their field of the row through a mask ("0.00",
//   "0.0", "0.000": that many decimals); a null or missing field prints
//   empty, and so does a value that is no number (an overflow). Summary values are SUM or AVERAGE (or any expression
//   over them) of the printed rows, a null field counting as 0.
// - Several reports make one composite document: each starts on a new page
//   and the page numbers run on through the document ("{page}" in a cell).
// - layout() gives the pages as data (the text model the tests read);
//   paint() draws them on a printer or a PDF writer.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QPagedPaintDevice;

namespace report {

enum Border { NoBorder = 0, LeftEdge = 1, RightEdge = 2, TopEdge = 4, BottomEdge = 8, Box = 15 };
enum class Align { Left, Center, Right };

struct Cell {
    double x = 0, y = 0, w = 0, h = 4.5; // mm within the band
    QString text;
    Align align = Align::Left;
    double points = 8;
    bool bold = false;
    int borders = NoBorder;
};

struct Band {
    double height = 0; // mm
    QVector<Cell> cells;
    // Adds a cell and returns it for further settings.
    Cell &add(double x, double y, double w, const QString &text, Align align = Align::Left);
};

// Text of a number through a mask: "0.00" two decimals, "0" none; an empty
// mask writes the number in the general format. A value that is no number
// (Formats::isNumber) prints blank.
QString applyMask(double value, const QString &mask);

// Sums and averages over the printed rows; a null or missing field counts 0.
class Totals {
public:
    explicit Totals(const QVector<QVariantMap> &rows) : m_rows(rows) {}
    double sum(const QString &field) const;
    double average(const QString &field) const; // 0 without rows
    int count() const { return int(m_rows.size()); }

private:
    const QVector<QVariantMap> &m_rows;
};

// A detail cell: the field of the row (lower-case name), through its mask,
// or through its own formatter when one is given.
struct FieldCell {
    Cell look;
    QString field;
    QString mask;
    std::function<QString(const QVariant &)> format;
};

// A summary value: an expression over the totals, printed through its mask.
struct TotalCell {
    Cell look;
    std::function<double(const Totals &)> value;
    QString mask;
    std::function<QString(double)> format; // in place of the mask when given
};

struct Report {
    QString name; // what a saved copy is called (a file name without its extension)
    Band overlay; // on every page, at the top margin; bands begin below it
    Band title;
    Band pageHeader;
    double detailHeight = 4.5;
    QVector<FieldCell> detail;
    QVector<QVariantMap> rows;
    Band summary;
    QVector<TotalCell> totals; // drawn into the summary band
    Band pageFooter;           // "{page}" in a cell's text is the page number
};

// A value of a row that is a number by its type or its cell's mask, and is
// no number (an overflow): it prints blank.
bool isNoNumber(const QVariant &value, bool numeric);
// The rows (by index) with a value printed blank for being no number, and
// whether a summary value is one.
struct NoNumbers {
    QVector<int> rows;
    bool totals = false;
    bool any() const { return totals || !rows.isEmpty(); }
};
NoNumbers noNumbers(const Report &r);

enum class BandKind { Overlay, Title, PageHeader, Detail, Summary, PageFooter };

struct PlacedBand {
    BandKind kind;
    double top; // mm from the top margin
    Band band;
};

struct Page {
    QVector<PlacedBand> bands;
    // The texts of the bands of one kind, cell by cell, empty texts left out.
    QStringList texts(BandKind kind) const;
    // Every text of the page, band by band.
    QStringList texts() const;
};

constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 10;
constexpr double kBandWidth = kPageWidth - 2 * kMargin;

// The pages of a composite document.
QVector<Page> layout(const QVector<Report> &reports);
// Draws the pages on the device (a printer set to full page, or a PDF writer).
void paint(QPagedPaintDevice &device, const QVector<Page> &pages);
// Writes the document as a PDF file; false when the file cannot be written.
bool writePdf(const QString &path, const QVector<Page> &pages);

} // namespace report
