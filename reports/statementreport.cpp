/*
 * Builds the printed statement of an archive window as a report::Report, and supplies the select
 * lists and texts it shares with the Excel statement. statementColumns picks the select list by
 * window, heat variant and target. StatementBuilder first sets the column offsets, then fills the
 * title band, the two-row column head, one boxed detail cell per column, the summary band with its
 * totals, and the page footer. Totals name fields by their lower-case select names, and a total
 * stays blank when the printed select for that window and variant leaves its field out.
 */
#include "statementreport.h"

#include "platform/database.h"
#include "platform/formats.h"

using report::Align;
using report::Band;
using report::FieldCell;
using report::TotalCell;
using report::Totals;
using Window = ArchiveSelection::Window;

// Variants 1 and 4 share a list, 2 reads only the supply channel and 3 only the return one; any
// other variant gives an empty list. Aliases supply the names the layout expects: in the current
// window's variant 2, "q1 as qk" copies Q1 into qk and "q1-q1 as dq" makes dq zero on each row.
// The printed lists (excel false) add Qk1, except in the current window's variants 2 and 3, and
// add the pressures where the Excel list lacks them.
QString statementColumns(Window window, int variant, bool excel)
{
    const bool current = window == Window::Current;
    switch (variant) {
    case 1:
    case 4:
        if (current)
            return excel ? QStringLiteral("tdate,thour,m1,q1,t1,p1,m2,q2,t2,p2,qk,v,err,q1-q2-qk as dq")
                         : QStringLiteral("tdate,thour,m1,q1,t1,p1,m2,q2,t2,p2,qk,v,err,q1-q2-qk as dq,Qk1");
        return excel ? QStringLiteral("tdate,thour,q1,m1,t1,p1,q2,m2,p2,t2,q1-q2 as dq,err,type")
                     : QStringLiteral("tdate,thour,q1,m1,t1,p1,q2,m2,p2,t2,q1-q2 as dq,err,type,Qk1");
    case 2:
        if (current)
            return excel ? QStringLiteral("tdate,thour,m1,q1,t1,t2,q1 as qk,v,err,q1-q1 as dq")
                         : QStringLiteral("tdate,thour,m1,q1,t1,p1,t2,p2,q1 as qk,v,err,q1-q1 as dq");
        return excel ? QStringLiteral("tdate,thour,q1,m1,t1,t2,q1 as dq,err,type")
                     : QStringLiteral("tdate,thour,q1,m1,p1,t1,t2,p2,q1 as dq,err,type,Qk1");
    case 3:
        if (current)
            return excel ? QStringLiteral("tdate,thour,t1,m2,q2,t2,q2 as qk,v,err,q1-q1 as dq")
                         : QStringLiteral("tdate,thour,t1,p1,m2,q2,t2,p2,q2 as qk,v,err,q1-q1 as dq");
        return excel ? QStringLiteral("tdate,thour,t1,q2,t2,m2,q2 as dq,err,type")
                     : QStringLiteral("tdate,thour,t1,p1,q2,t2,p2,m2,q2 as dq,err,type,Qk1");
    default:
        return QString();
    }
}

QString statementTitle(char kind)
{
    // Only 'H' gives the hourly title; every other kind gives the daily one.
    return kind == 'H' ? QStringLiteral("Ведомость часовых параметров теплоснабжения RK52")
                       : QStringLiteral("Ведомость суточных параметров теплоснабжения RK52");
}

QString uncorrectedNote()
{
    return QStringLiteral("Примечание : коррекция Qп не проводилась(без учёта темп. холодной воды на "
                          "источнике тепла ) .");
}

namespace {

// The names a select list gives its columns, in lower case.
QStringList selectedNames(const QString &columns)
{
    QStringList names;
    for (const QString &part : columns.split(QLatin1Char(','))) {
        const QString p = part.trimmed().toLower();
        // An alias wins over the expression: "q1-q2-qk as dq" gives "dq", while "Qk1" gives "qk1".
        // An item without " as " keeps its whole lowered text.
        const int as = p.lastIndexOf(QLatin1String(" as "));
        names << (as < 0 ? p : p.mid(as + 4).trimmed());
    }
    return names;
}

// One printed column: field is the select name it shows, w its width in mm, title and unit the two
// head rows, and mask the number format of its cells; x is its left edge, set by makeColumns.
struct Column {
    QString field;
    double w;
    QString title;
    QString unit;
    QString mask;
    double x = 0;
};

constexpr double kRow = 4.5;  // detail and head row height, mm
constexpr double kLine = 5.0; // title and summary line pitch, mm

// A null value prints as an empty cell rather than a date.
QString dateText(const QVariant &v) { return v.isNull() ? QString() : Formats::dateToText(db::asDate(v)); }

// Doubles go through report::applyMask with an empty mask; every other value prints as its trimmed
// text, and null as empty.
QString valueText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return report::applyMask(v.toDouble(), QString());
    return v.toString().trimmed();
}

class StatementBuilder {
public:
    // gcal is on when the meter flag holds "9C", switching the heat units to Gcal. selected comes
    // from the printed select list (excel false), not the Excel one, so totals follow the columns
    // the printed query returns.
    StatementBuilder(const StatementOptions &o, const QVariantMap &meterRow)
        : o(o), row(meterRow), current(o.window == Window::Current), gcal(o.flag.contains(QLatin1String("9C"))),
          fourOrOne(o.variant == 1 || o.variant == 4),
          selected(selectedNames(statementColumns(o.window, o.variant, false)))
    {
    }

    report::Report build(const QVector<QVariantMap> &rows)
    {
        // makeColumns must run first, because the head band, the detail cells and the summary
        // totals all read the column offsets it sets.
        makeColumns();
        report::Report r;
        r.title = titleBand();
        r.pageHeader = headBand();
        r.detailHeight = kRow;
        for (const Column &c : cols) {
            FieldCell f;
            // Dates and error codes sit to the left and numbers to the right; every detail cell is
            // boxed.
            f.look =
                cell(c.x, 0, c.w, QString(),
                     c.field == QLatin1String("err") || c.field == QLatin1String("tdate") ? Align::Left : Align::Right);
            f.look.borders = report::Box;
            f.field = c.field;
            f.mask = c.mask;
            // A date goes through dateText. The volume column stays in the layout but prints empty
            // cells when the meter has no volume channel, so the other columns keep their places.
            if (c.field == QLatin1String("tdate"))
                f.format = dateText;
            else if (c.field == QLatin1String("v") && !o.volumeChannel)
                f.format = [](const QVariant &) { return QString(); };
            r.detail << f;
        }
        r.rows = rows;
        summary(r);
        r.pageFooter.height = 6;
        // "{page}" is left for the report engine to fill in; the meter row's zavnom value sits at
        // the right.
        r.pageFooter.add(0, 1, 40, QStringLiteral("стр. {page}"));
        r.pageFooter.add(120, 1, 20, QStringLiteral("РК-52:"), Align::Right);
        r.pageFooter.add(141, 1, 40, valueText(row.value(QStringLiteral("zavnom"))));
        return r;
    }

private:
    static report::Cell cell(double x, double y, double w, const QString &text, Align a = Align::Left)
    {
        report::Cell c;
        c.x = x;
        c.y = y;
        c.w = w;
        c.h = kRow;
        c.text = text;
        c.align = a;
        return c;
    }

    QString heatUnit() const { return gcal ? QStringLiteral("Гкал") : QStringLiteral("ГДж"); }
    QString massTitle(int channel) const
    {
        return (o.volume ? QStringLiteral("V") : QStringLiteral("M")) + QString::number(channel);
    }
    QString massUnit() const { return o.volume ? QStringLiteral("м3") : QStringLiteral("тонн"); }
    bool isSelected(const QString &field) const { return selected.contains(field); }

    // Q and M masks of the older form by the meter version.
    QString olderValueMask() const { return olderTwo() ? QStringLiteral("0.000") : QStringLiteral("0.0"); }
    // The version text is parsed as a number, with unparsable text counting as 0, and compared as
    // a float: "2.1" selects three-decimal masks, while "1.5" or an empty version gives one
    // decimal.
    bool olderTwo() const
    {
        const double v = Formats::textToFloat(o.nvers).value_or(0);
        return float(v) >= 2.0f;
    }

    void makeColumns()
    {
        if (current) {
            // A version containing "3.9" swaps the titles of the dq and qk columns; the fields
            // keep their places.
            const bool v39 = o.nvers.contains(QLatin1String("3.9"));
            cols = {
                {"tdate", 18, "Дата", "", ""},
                {"thour", 9, "Часы", "", ""},
                {"q1", 14, "Q1", heatUnit(), "0.00"},
                {"m1", 14, massTitle(1), massUnit(), "0.00"},
                {"t1", 10, "T1", "град.", "0.0"},
                {"p1", 10, "P1", "Мпа", "0.00"},
                {"q2", 14, "Q2", heatUnit(), "0.00"},
                {"m2", 14, massTitle(2), massUnit(), "0.00"},
                {"t2", 10, "T2", "град.", "0.0"},
                {"p2", 10, "P2", "Мпа", "0.00"},
                {"v", 12, o.volumeChannel ? "V" : "", o.volumeChannel ? "m3" : "", "0.0"},
                {"err", 17, "Ошибки", "", ""},
                {"dq", 14, v39 ? "Qk" : "Qутечки", heatUnit(), "0.00"},
                {"qk", 14, v39 ? "Qутечки" : "Qk", heatUnit(), "0.00"},
            };
        } else {
            const QString m = olderValueMask();
            cols = {
                {"tdate", 18, "Дата", "", ""},    {"thour", 9, "Часы", "", ""},
                {"q1", 15, "Q1", heatUnit(), m},  {"m1", 15, massTitle(1), massUnit(), m},
                {"t1", 11, "T1", "град.", "0.0"}, {"p1", 11, "P1", "МПА", "0.00"},
                {"q2", 15, "Q2", heatUnit(), m},  {"m2", 15, massTitle(2), massUnit(), m},
                {"t2", 11, "T2", "град.", "0.0"}, {"p2", 11, "P2", "МПА", "0.00"},
                {"err", 18, "Ошибки", "", ""},    {"dq", 16, "Qо", heatUnit(), "0.00"},
            };
        }
        // Each x is the sum of the widths before it: tdate at 0, thour at 18, q1 at 27. The
        // current form spans 180 mm and the older one 165 mm of the 190 mm the bands use.
        double x = 0;
        for (Column &c : cols) {
            c.x = x;
            x += c.w;
        }
    }

    // Null when the form has no such column, as for qk or v in the older form; totalUnder then
    // adds nothing.
    const Column *column(const QString &field) const
    {
        for (const Column &c : cols)
            if (c.field == field)
                return &c;
        return nullptr;
    }

    // The label takes labelWidth mm from the left edge, and the value fills the rest of the 190 mm
    // line.
    void labelled(Band &b, double y, const QString &label, const QVariant &value, double labelWidth = 55)
    {
        b.add(0, y, labelWidth, label);
        b.add(labelWidth, y, 190 - labelWidth, valueText(value));
    }

    QString formula() const
    {
        // Variants 2 and 3 take the consumed heat from one channel and the others from the
        // difference of the two; the current window's texts also spell out Qп and Qу.
        if (current) {
            switch (o.variant) {
            case 2:
                return QStringLiteral("Qо=Qk = Q1;Qп=Qо;Qу=0; ");
            case 3:
                return QStringLiteral("Qо = Qк = Q2;Qп=Qо;Qу=0;");
            default:
                return QStringLiteral("Qо=Q1-Q2=Qк+Qу");
            }
        }
        switch (o.variant) {
        case 2:
            return QStringLiteral("Qо= Q1");
        case 3:
            return QStringLiteral("Qо= Q2");
        default:
            return QStringLiteral("Qо= Q1-Q2");
        }
    }

    Band titleBand()
    {
        Band b;
        // The 7 mm title is followed by lines from y 9 at kLine pitch. y grows with each optional
        // line, so the band height follows whichever line came last.
        report::Cell &t = b.add(0, 0, 190, statementTitle(o.kind), Align::Center);
        t.points = 12;
        t.bold = true;
        t.h = 7;
        double y = 9;
        auto v = [this](const char *name) { return row.value(QLatin1String(name)); };
        labelled(b, y, QStringLiteral("Абонент :"), v("name"));
        labelled(b, y += kLine, QStringLiteral("Время считывания данных"), v("tr"));
        labelled(b, y += kLine, QStringLiteral("Вариант расчета тепла :"), v("variant"));
        labelled(b, y += kLine, QStringLiteral("Время наработки (часов):"), v("vnar"));
        y += kLine;
        b.add(0, y, 12, QStringLiteral("du1="));
        b.add(12, y, 20, valueText(v("du1")));
        b.add(40, y, 12, QStringLiteral("du2="));
        b.add(52, y, 20, valueText(v("du2")));
        labelled(b, y += kLine, current ? QStringLiteral("Код абонента:") : QStringLiteral("Код абонента :"),
                 v("nomer"));
        // Only variants 1 and 4 print the tcw line.
        if (fourOrOne)
            labelled(b, y += kLine,
                     current ? QStringLiteral("Tусл.(програмная) :") : QStringLiteral("ТХВ , програмное"), v("tcw"));
        y += kLine;
        // Without a user-set txw value, the line says so instead of showing a labelled empty
        // value.
        if (v("txw").isNull())
            b.add(0, y, 190,
                  current ? QStringLiteral("ТХВ,установлення пользователем: нет")
                          : QStringLiteral("ТХВ , установленная пользователем :  нет "));
        else
            labelled(b, y, QStringLiteral("ТХВ на первичном источнике тепла"), v("txw"));
        y += kLine;
        b.add(0, y, 40, QStringLiteral("Потреблённое тепло:"));
        b.add(40, y, 150, formula());
        if (current) {
            b.add(0, y += kLine, 190,
                  QStringLiteral("Qп=Qо+dQ;dQ-поправка к Qп,учитывающая фактическую темпе-ру хол. воды на "
                                 "источнике тепла ;"));
            b.add(0, y += kLine, 190,
                  QStringLiteral("Qу - потери тепловой энергии из-за утечки;Qк -тепловая энергия без  учёта "
                                 "потерь"));
        } else {
            b.add(0, y += kLine, 190,
                  QStringLiteral("Qп=Qо+dQ; dQ - поправка к Qп , учитывающая фактическую темпе-ру на "
                                 "источнике тепла"));
        }
        b.height = y + kLine + 2;
        return b;
    }

    Band headBand() const
    {
        Band b;
        // Each column gets a bold title row with top and side edges over a unit row with bottom
        // and side edges, so the pair reads as one box; the band is two detail rows high.
        for (const Column &c : cols) {
            report::Cell t = cell(c.x, 0, c.w, c.title, Align::Center);
            t.borders = report::LeftEdge | report::RightEdge | report::TopEdge;
            t.bold = true;
            report::Cell u = cell(c.x, kRow, c.w, c.unit, Align::Center);
            u.borders = report::LeftEdge | report::RightEdge | report::BottomEdge;
            b.cells << t << u;
        }
        b.height = 2 * kRow;
        return b;
    }

    // A total under a column; blank when the select leaves the column out.
    void totalUnder(report::Report &r, double y, const QString &field, bool average, const QString &mask)
    {
        const Column *c = column(field);
        if (!c)
            return;
        TotalCell t;
        t.look = cell(c->x, y, c->w, QString(), Align::Right);
        t.mask = mask;
        // The total gets no value, and so prints blank, when the printed select lacks the field.
        // The current window's variant 2 reads no q2 or m2, so their totals stay empty under
        // existing columns.
        if (isSelected(field)) {
            t.value = average
                          ? std::function<double(const Totals &)>([field](const Totals &s) { return s.average(field); })
                          : [field](const Totals &s) { return s.sum(field); };
        }
        r.totals << t;
    }

    void expression(report::Report &r, double x, double y, double w, std::function<double(const Totals &)> f)
    {
        TotalCell t;
        t.look = cell(x, y, w, QString());
        t.mask = QStringLiteral("0.00");
        t.value = std::move(f);
        r.totals << t;
    }

    // Qп is the sum of the qk1, qk and dq columns over all rows.
    static double heatConsumed(const Totals &s) { return s.sum("qk1") + s.sum("qk") + s.sum("dq"); }
    static double massDifference(const Totals &s) { return s.sum("m1") - s.sum("m2"); }

    void summary(report::Report &r)
    {
        // The band runs down from y 1 through averages, totals, the heat line, the correction
        // note, the error legend and the signature lines; each step advances y, so the band height
        // covers the last line.
        Band &b = r.summary;
        double y = 1;
        // Both forms print the averages with one decimal (the older form's
        // design mask is replaced for every version it accepts).
        const QString avg = QStringLiteral("0.0");
        b.add(0, y, 27, QStringLiteral("Среднее:"));
        totalUnder(r, y, "t1", true, avg);
        totalUnder(r, y, "t2", true, avg);
        y += kLine;
        b.add(0, y, 27, QStringLiteral("Всего:"));
        if (current) {
            for (const char *f : {"q1", "m1", "q2", "m2", "dq", "qk"})
                totalUnder(r, y, f, false, "0.00");
            if (o.volumeChannel)
                totalUnder(r, y, "v", false, "0.00");
        } else {
            // The older form's totals use the version mask of its value columns, except Q2, which
            // keeps two decimals.
            const QString m = olderTwo() ? QStringLiteral("0.000") : QStringLiteral("0.0");
            for (const char *f : {"q1", "m1", "m2", "dq"})
                totalUnder(r, y, f, false, m);
            totalUnder(r, y, "q2", false, "0.00");
        }
        y += kLine + 1;
        current ? currentHeatLines(r, y) : olderHeatLines(r, y);
        y += kLine;
        QString note;
        // The current window's variants 2 and 3 always print their own no-correction note. The
        // others print the uncorrected note only when the option asks for it, and otherwise a
        // single space keeps the line.
        if (current && !fourOrOne)
            note = QStringLiteral("Примечание : Коррекция комм-го тепла не проводилась");
        else
            note = o.uncorrected ? uncorrectedNote() : QStringLiteral(" ");
        b.add(0, y, 190, note);
        y += kLine + 1;
        b.add(0, y, 190, current ? QStringLiteral("Коды ошибок :") : QStringLiteral("Фиксируемые коды ошибок :")).bold =
            true;
        const QStringList legend = current ? currentLegend() : olderLegend();
        // Legend lines follow at a 4 mm pitch in 7 point type, tighter than kLine.
        for (const QString &line : legend)
            b.add(0, y += 4, 190, line).points = 7;
        y += kLine + 3;
        b.add(0, y, 190, QStringLiteral("Подпись лица , ответственного за учет __________________________"));
        y += kLine + 1;
        b.add(0, y, 190, QStringLiteral("\"_____\"  __________________ г"));
        b.height = y + kLine + 1;
    }

    void currentHeatLines(report::Report &r, double y)
    {
        Band &b = r.summary;
        // Variants 1 and 4 print the mass or volume difference and Qп, while variants 2 and 3
        // print Qп only when heat is in Gcal. In GJ mode a Gcal line follows at x 118, giving
        // heatConsumed divided by 4.188: 41.88 GJ prints 10.00.
        if (fourOrOne) {
            const QString mass = gcal ? QStringLiteral(" M1 - M2 (т) = ") : QStringLiteral("M1 - M2(т.) = ");
            b.add(0, y, 34, o.volume ? QStringLiteral("V1 - V2(м3) = ") : mass);
            expression(r, 34, y, 26, massDifference);
            b.add(62, y, 26, gcal ? QStringLiteral("Qп(ГКал)=") : QStringLiteral("Qп(ГДж)="));
            expression(r, 88, y, 26, heatConsumed);
        } else if (gcal) {
            b.add(62, y, 26, QStringLiteral("Qп="));
            expression(r, 88, y, 26, heatConsumed);
        }
        if (!gcal) {
            b.add(118, y, 30, QStringLiteral("Qп (ГКал) = "));
            expression(r, 148, y, 30, [](const Totals &s) { return heatConsumed(s) / 4.188; });
        }
    }

    void olderHeatLines(report::Report &r, double y)
    {
        Band &b = r.summary;
        // The older form's Qп adds only dq and qk1, leaving out qk. With Gcal units, variants 2
        // and 3 get no heat line at all.
        if (fourOrOne) {
            b.add(0, y, 34, o.volume ? QStringLiteral("V1-V2 (м3) = ") : QStringLiteral("M1-M2 (т) = "));
            expression(r, 34, y, 26, massDifference);
            b.add(62, y, 26, gcal ? QStringLiteral("Qп(ГКал)") : QStringLiteral("Qп(ГДж)="));
            expression(r, 88, y, 26, [](const Totals &s) { return s.sum("dq") + s.sum("qk1"); });
        }
        if (!gcal) {
            b.add(118, y, 30, QStringLiteral("Qп (ГКал) = "));
            expression(r, 148, y, 30, [](const Totals &s) { return (s.sum("dq") + s.sum("qk1")) / 4.188; });
        }
    }

    static QStringList currentLegend()
    {
        return {
            "1. 1xxxxxxxx    неисправность датчика температуры в подающем трубопроводе или обрыв линии связи",
            "2.  x1xxxxxx     отказ или отсуствие датчика давления в подающем трубопроводе",
            "3 .  xx1xxxxx    аварийная ситуация с расходомеров",
            "4.   xxx1xxxx    тем-ра теплоносителя в под. трубо-де (t1) <= тем-ры  в обратном  трубо-де",
            "5.   xxxx1xxx    неисправность датчика температуры   ",
            "6.   xxxxx1xx    отказ или отсуствие датчика давления в обратном трубопроводе ",
            "7.   xxxxxx1x    разряд или отказ внутреннего источника питания",
            "8.   xxxxxxx1    выключение сетевого питания",
        };
    }

    static QStringList olderLegend()
    {
        QStringList l = currentLegend();
        l[0] = "1.   1xxxxxxxx   неисправность датчика температуры в подающем трубопроводе";
        l[1] = "2.   x1xxxxxx    отказ  или отсуствие датчика давления в подающем трубопроводе";
        l[6] = "7.   xxxxxx1x    разряд или отказ датчика давления";
        return l;
    }

    // o and row are references, so the builder must not outlive the options and meter row it was
    // given; buildStatement keeps to this by building on a temporary.
    const StatementOptions &o;
    const QVariantMap &row;
    const bool current;
    const bool gcal;
    const bool fourOrOne;
    const QStringList selected;
    QVector<Column> cols;
};

} // namespace

report::Report buildStatement(const StatementOptions &options, const QVariantMap &meterRow,
                              const QVector<QVariantMap> &rows)
{
    // Each call uses a fresh builder, so the columns of one statement never carry into another.
    return StatementBuilder(options, meterRow).build(rows);
}
