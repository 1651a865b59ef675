/*
 * Builds the heat-consumption certificate as a map from label name to text. labelsOf picks one of
 * two fixed label tables by window; emptyCertificate seeds every label with blank text plus the
 * fixed captions. FillConsumptionCertificate sets the unit captions, reads the integral row at
 * each end of the period through readEnd, and writes each row with putRow. When both ends exist it
 * also writes the increments and the channel differences. checkRow gathers the rows whose printed
 * values are no number, and certificateReport turns the label map into one title band with a
 * five-row grid, the mass and heat lines, and a page footer.
 */
#include "certificate.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "compute/volumesource.h"

#include <cmath>
#include <optional>

using Window = ArchiveSelection::Window;

namespace {

// Columns of the grid: date, Q1, M1, Q2, M2, [V,] time.
enum { Date, Q1, M1, Q2, M2, V, Time };

// Where each value goes in one window's form.
struct CertificateLabels {
    // Each list is indexed by the column enum (Date..Time), so an entry's position decides which
    // value it receives; an empty name means this form has no label in that place.
    QStringList captions, endRow, startRow, incrementCaptions, increments;
    QString massLine, heatCaption, heatValue, period;
    // Names listed here print blank in certificateReport unless the selection's volumeChannel is
    // set.
    QStringList volumeChannel; // printed only on request (current window)
    QString footerText, footerModel;
    // Passed as the first argument of volumeSource().sumVolumes when volumes replace the masses.
    int generation;               // of the volume sums
    bool singlePrecision;         // the older form works in 32-bit floats throughout
    // Five entries each: the grid's Q1 and Q2 captions, the increment captions, then the
    // heat-difference caption.
    QStringList heatGcal, heatGj; // Q1, Q2, Q1п, Q2п captions, difference caption
};

// Both tables are function-local statics built once, so the returned reference stays valid. Any
// window other than Current gets the older table.
const CertificateLabels &labelsOf(Window w)
{
    static const CertificateLabels current{
        {"QRLabel3", "QRLabel23", "QRLabel27", "QRLabel25", "QRLabel29", "QRLabel31", "QRLabel21"},
        {"QRLabel6", "QRLabel24", "QRLabel26", "QRLabel28", "QRLabel30", "QRLabel18", "QRLabel22"},
        {"QRLabel12", "QRLabel13", "QRLabel14", "QRLabel15", "QRLabel16", "QRLabel17", "QRLabel2"},
        {"QRLabel41", "QRLabel5", "QRLabel7", "QRLabel8", "QRLabel9", "QRLabel10", "QRLabel19"},
        {"", "QRLabel20", "QRLabel33", "QRLabel34", "QRLabel35", "QRLabel36", "QRLabel37"},
        "QRLabel38",
        "QRLabel39",
        "QRLabel40",
        "QRLabel11",
        {"QRLabel31", "QRLabel18", "QRLabel17", "QRLabel10", "QRLabel36"},
        "стр. {page}",
        "RK-52 :",
        31,
        false,
        {"Q1,ГКал", "Q2,ГКал", "Q1п,ГКал", "Q2п,ГКал", " Q1п - Q2п,ГКал = "},
        {"Q1,ГДж", "Q2,ГДж", "Q1п,ГДж", "Q2п,ГДж", "Q1п - Q2п,ГДж = "},
    };
    // The older form has no V column: its V entries are empty, so emptyCertificate skips them,
    // putRow and the increment code leave V out, and certificateReport gives that column width 0.
    static const CertificateLabels older{
        {"QRLabel2", "QRLabel4", "QRLabel5", "QRLabel6", "QRLabel7", "", "QRLabel8"},
        {"QRLabel3", "QRLabel11", "QRLabel12", "QRLabel13", "QRLabel14", "", "QRLabel10"},
        {"QRLabel9", "QRLabel24", "QRLabel25", "QRLabel26", "QRLabel27", "", "QRLabel23"},
        {"QRLabel36", "QRLabel16", "QRLabel18", "QRLabel19", "QRLabel20", "", "QRLabel21"},
        {"", "QRLabel22", "QRLabel29", "QRLabel30", "QRLabel31", "", "QRLabel32"},
        "QRLabel33",
        "QRLabel34",
        "QRLabel35",
        "QRLabel17",
        {},
        "стр.  {page}",
        "RK-52:",
        24,
        true,
        {"Q1,ГКал", "Q2,ГКал", "Q1п,ГКал", "Q2п,ГКал", "Q1п  -  Q2п, ГКал  = "},
        {"Q1,ГДж", "Q2,ГДж", "Q1п,ГДж", "Q2п,ГДж", "Q1п - Q2п, ГДж = "},
    };
    return w == Window::Current ? current : older;
}

// One end of the period.
struct Reading {
    // While false every value stays zero and putRow writes nothing for this end.
    bool found = false;
    bool volumesKnown = true; // false: volume mode and no sum for this end
    QDate date;
    QString nar;
    double q1 = 0, m1 = 0, q2 = 0, m2 = 0, v = 0;
    int hours = 0;
};

// The operating time of a reading; the current meters write -1 for an
// unknown time, which counts as 0 like text that is no number.
int hoursOf(const QString &nar, bool minusOneUnknown)
{
    bool ok = false;
    const int h = nar.trimmed().toInt(&ok);
    // For example " 12 " gives 12 and "abc" gives 0; "-1" gives 0 for the current window but stays
    // -1 for the older one, since readEnd passes the window as minusOneUnknown.
    return ok && !(minusOneUnknown && h == -1) ? h : 0;
}

// Rounds to single precision and widens back, so later differences start from a 32-bit reading.
float f32(const QVariant &v) { return float(db::asFloat(v)); }

// Takes the first row whose tdate equals the date; no row leaves found false. Heat and V are
// always rounded to float, masses only in the older form. In volume mode m1 and m2 are replaced by
// the summed volumes; a failed sum clears volumesKnown.
Reading readEnd(const QString &table, const QDate &date, const ArchiveSelection &sel, const CertificateLabels &l)
{
    Reading r;
    const QVector<QVariantMap> rows =
        db::selectRows(QStringLiteral("select * from %1 where  tdate = ?").arg(db::quoted(table)), {date});
    if (rows.isEmpty())
        return r;
    const QVariantMap &row = rows.first();
    r.found = true;
    r.date = db::asDate(row.value("tdate"));
    r.nar = db::asText(row.value("nar"));
    r.hours = hoursOf(r.nar, sel.window == Window::Current);
    r.q1 = f32(row.value("q1"));
    r.q2 = f32(row.value("q2"));
    r.v = f32(row.value("v"));
    r.m1 = l.singlePrecision ? f32(row.value("m1")) : db::asFloat(row.value("m1"));
    r.m2 = l.singlePrecision ? f32(row.value("m2")) : db::asFloat(row.value("m2"));
    // Replacing m1 and m2 lets putRow and the increment code stay unaware of volume mode: the M
    // columns carry volumes and only the captions change.
    if (sel.volume) {
        double v1 = 0, v2 = 0;
        r.volumesKnown = volumeSource().sumVolumes(l.generation, sel.zavnom, date, v1, v2);
        r.m1 = l.singlePrecision ? double(float(v1)) : v1;
        r.m2 = l.singlePrecision ? double(float(v2)) : v2;
    }
    return r;
}

// A value that is no number (an overflow of the 32-bit readings) prints blank.
QString three(double v) { return Formats::isNumber(v) ? Formats::fixed(v, 3) : QString(); }

// Names the row once when one of the values it printed is no number.
void checkRow(Certificate &c, const QString &row, const QVector<double> &printed)
{
    // The early return names a row once even when several of its values are no number.
    for (const double v : printed) {
        if (!Formats::isNumber(v)) {
            c.noNumbers << row;
            return;
        }
    }
}

// The variant picks the channels: 1 and 4 print both channels and V, 2 only channel one, 3 only
// channel two; any other variant prints only date and time. A missing reading leaves the labels as
// emptyCertificate set them.
void putRow(Certificate &c, const QStringList &cells, const Reading &r, int variant)
{
    if (!r.found)
        return;
    c.labels[cells[Date]] = Formats::ddmmyyyy(r.date);
    c.labels[cells[Time]] = r.nar;
    const bool one = variant == 1 || variant == 2 || variant == 4;
    const bool two = variant == 1 || variant == 3 || variant == 4;
    QVector<double> printed;
    // Records each written value, so checkRow judges exactly the printed cells and none left blank
    // by the variant.
    const auto put = [&](int column, double value) {
        c.labels[cells[column]] = three(value);
        printed << value;
    };
    if (one) {
        put(Q1, r.q1);
        // With no volume sum the M cell keeps its blank text instead of a zero.
        if (r.volumesKnown)
            put(M1, r.m1);
    }
    if (two) {
        put(Q2, r.q2);
        if (r.volumesKnown)
            put(M2, r.m2);
    }
    if ((variant == 1 || variant == 4) && !cells[V].isEmpty())
        put(V, r.v);
    checkRow(c, QStringLiteral("справка, показания на ") + Formats::ddmmyyyy(r.date), printed);
}

// end - start, in the width of the value.
double increment(double end, double start, bool single)
{
    // In single mode both operands are rounded to float and subtracted in float, matching the
    // form's 32-bit arithmetic; otherwise the plain double difference.
    return single ? double(float(end) - float(start)) : end - start;
}

} // namespace

// Every label of the grid, the lines and the period exists with empty text, so a fill never shows
// another meter's figures. The two windows' fixed captions differ only in spacing, and V captions
// exist only for Current.
Certificate emptyCertificate(Window window)
{
    const CertificateLabels &l = labelsOf(window);
    Certificate c;
    c.window = window;
    // Empty names, such as the first cell of the increment row and the older V column, are
    // skipped, so no empty key enters the map.
    for (const QStringList *row : {&l.captions, &l.endRow, &l.startRow, &l.incrementCaptions, &l.increments})
        for (const QString &name : *row)
            if (!name.isEmpty())
                c.labels[name] = QString();
    for (const QString &name : {l.massLine, l.heatCaption, l.heatValue, l.period})
        c.labels[name] = QString();
    c.labels[l.captions[Date]] = QStringLiteral("Дата");
    c.labels[l.incrementCaptions[Date]] = QStringLiteral("Приращение:");
    if (window == Window::Current) {
        c.labels[l.captions[Time]] = QStringLiteral("Время, ч");
        c.labels[l.captions[V]] = QStringLiteral("V( м3 )");
        c.labels[l.incrementCaptions[V]] = QStringLiteral("Vп, м3");
    } else {
        c.labels[l.captions[Time]] = QStringLiteral("Время,  ч");
    }
    c.labels[l.incrementCaptions[Time]] = QStringLiteral("Время, ч");
    return c;
}

// Captions are set first, then data. A missing table returns the captions only; a missing end
// returns the rows found so far, so increments appear only when both ends exist.
Certificate FillConsumptionCertificate(const ArchiveSelection &sel, const QString &flag, int variant)
{
    const CertificateLabels &l = labelsOf(sel.window);
    Certificate c = emptyCertificate(sel.window);
    // A flag containing "9C" selects the Gcal captions; any other flag the GJ ones.
    const QStringList &heat = flag.contains(QLatin1String("9C")) ? l.heatGcal : l.heatGj;
    c.labels[l.captions[Q1]] = heat[0];
    c.labels[l.captions[Q2]] = heat[1];
    c.labels[l.incrementCaptions[Q1]] = heat[2];
    c.labels[l.incrementCaptions[Q2]] = heat[3];
    c.labels[l.heatCaption] = heat[4];
    const bool vol = sel.volume;
    c.labels[l.captions[M1]] = vol ? QStringLiteral("V1, м3") : QStringLiteral("M1, т");
    c.labels[l.captions[M2]] = vol ? QStringLiteral("V2, м3") : QStringLiteral("M2, т");
    c.labels[l.incrementCaptions[M1]] = vol ? QStringLiteral("V1п, м3") : QStringLiteral("M1п, т");
    c.labels[l.incrementCaptions[M2]] = vol ? QStringLiteral("V2п, м3") : QStringLiteral("M2п, т");
    // Kept as a prefix; the value is appended only when both ends have volumes.
    const QString massText = vol ? QStringLiteral("V1п - V2п, м3 = ") : QStringLiteral("M1п - M2п, т = ");
    c.labels[l.period] = QStringLiteral("за период с ") + Formats::ddmmyyyy(sel.integralFrom) + QStringLiteral(" по ") +
                         Formats::ddmmyyyy(sel.integralTo);
    c.labels[l.massLine] = massText;

    const QString table = db::integralTableName(sel.zavnom);
    if (!db::Database::tableExists(table))
        return c;
    const Reading end = readEnd(table, sel.integralTo, sel, l);
    const Reading start = readEnd(table, sel.integralFrom, sel, l);
    putRow(c, l.endRow, end, variant);
    putRow(c, l.startRow, start, variant);
    if (!end.found || !start.found)
        return c;

    const bool single = l.singlePrecision;
    // Heat and V increments always use float width because readEnd stored them as floats; only the
    // mass increments follow the form's precision. All increments are written whatever the
    // variant.
    const double dQ1 = increment(end.q1, start.q1, true);
    const double dQ2 = increment(end.q2, start.q2, true);
    c.labels[l.increments[Q1]] = three(dQ1);
    c.labels[l.increments[Q2]] = three(dQ2);
    // Integer difference, e.g. 1200 at the end and 1176 at the start gives 24.
    c.labels[l.increments[Time]] = QString::number(end.hours - start.hours);
    // The absolute difference computed in float: dQ1 5.5 and dQ2 3.0 give 2.500.
    const double heatDifference = std::fabs(increment(dQ1, dQ2, true));
    c.labels[l.heatValue] = three(heatDifference);
    QVector<double> printed{dQ1, dQ2, heatDifference};
    if (!l.increments[V].isEmpty()) {
        const double dV = increment(end.v, start.v, true);
        c.labels[l.increments[V]] = three(dV);
        printed << dV;
    }
    // Without volumes at both ends the M increments stay blank and the mass line shows only its
    // caption.
    if (end.volumesKnown && start.volumesKnown) {
        const double dM1 = increment(end.m1, start.m1, single);
        const double dM2 = increment(end.m2, start.m2, single);
        const double mass = std::fabs(increment(dM1, dM2, single));
        c.labels[l.increments[M1]] = three(dM1);
        c.labels[l.increments[M2]] = three(dM2);
        c.labels[l.massLine] = massText + three(mass);
        printed << dM1 << dM2 << mass;
    }
    checkRow(c, QStringLiteral("справка, приращения"), printed);
    return c;
}

// The whole certificate is the title band, so it prints once on the first page. text() blanks
// empty names and, unless volumeChannel is set, the current form's volume channel.
report::Report certificateReport(const Certificate &cert, const ArchiveSelection &sel)
{
    using report::Align;
    const CertificateLabels &l = labelsOf(cert.window);
    auto text = [&](const QString &name) {
        if (name.isEmpty())
            return QString();
        if (!sel.volumeChannel && l.volumeChannel.contains(name))
            return QString();
        return cert.text(name);
    };
    report::Report r;
    report::Band &b = r.title;
    report::Cell &t1 = b.add(0, 0, 190, QStringLiteral("Справка"), Align::Center);
    t1.points = 14;
    t1.bold = true;
    t1.h = 7;
    b.add(0, 8, 190, QStringLiteral("о потреблении тепловой энергии "), Align::Center).points = 11;
    b.add(0, 16, 190, sel.adress, Align::Center);
    b.add(0, 21, 190, sel.name, Align::Center);
    b.add(0, 26, 190, text(l.period), Align::Center);

    const bool current = cert.window == ArchiveSelection::Window::Current;
    // Both sets total 176 mm, inside the 190 mm band.
    const QVector<double> widths =
        current ? QVector<double>{24, 26, 26, 26, 26, 24, 24} : QVector<double>{28, 30, 30, 30, 30, 0, 28};
    // The grid starts below the title lines; five 6 mm rows take it from 36 to 66 mm.
    double y = 36;
    for (const QStringList *row : {&l.captions, &l.endRow, &l.startRow, &l.incrementCaptions, &l.increments}) {
        double x = 0;
        for (int i = 0; i < row->size(); ++i) {
            // A zero width skips the older V column without moving x, so Time follows M2 directly.
            if (widths[i] <= 0)
                continue;
            report::Cell &cell = b.add(x, y, widths[i], text(row->at(i)), i == Date ? Align::Left : Align::Right);
            cell.h = 6;
            cell.borders = report::Box;
            x += widths[i];
        }
        y += 6;
    }
    // With the grid ending at 66 mm, the mass line sits at 70 mm, indented by the date column, the
    // heat line at 76 mm, and the band is 84 mm tall.
    y += 4;
    b.add(widths[Date], y, 120, text(l.massLine));
    y += 6;
    b.add(0, y, 60, text(l.heatCaption), Align::Right);
    b.add(60, y, 40, text(l.heatValue));
    b.height = y + 8;

    // The footer prints on every page; the "{page}" in footerText becomes the page number, and the
    // serial number follows the right-aligned model text.
    r.pageFooter.height = 6;
    r.pageFooter.add(0, 1, 40, l.footerText);
    r.pageFooter.add(120, 1, 20, l.footerModel, Align::Right);
    r.pageFooter.add(141, 1, 40, sel.zavnom);
    return r;
}
