// The banded report layer: masks, totals over printed rows with nulls,
// page breaks that repeat the page header, page numbers in the footer.

#include "reports/bandreport.h"

#include <QTest>

using namespace report;

// Qt Test runs each private slot as a test; masks_data feeds masks one row at a time, and the
// other slots lay out reports built by numbers().
class tst_BandReport : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void totalsCountNullAsZero();
    void rowsOverSeveralPages();
    void compositeStartsNewPageAndNumbersOn();
};

// Each row pairs a value with a mask whose digits after the point set the decimals. Ties round
// away from zero: 2.675 must give 2.68 even though the double nearest 2.675 lies just under it,
// -0.125 gives -0.13, and 7.5 under "0" gives 8.
void tst_BandReport::masks_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals, tie away from zero") << 2.675 << "0.00"
                                                      << "2.68";
    QTest::newRow("one decimal") << 70.25 << "0.0"
                                 << "70.3";
    QTest::newRow("three decimals") << 12.0 << "0.000"
                                    << "12.000";
    QTest::newRow("negative") << -0.125 << "0.00"
                              << "-0.13";
    QTest::newRow("no decimals") << 7.5 << "0"
                                 << "8";
}

void tst_BandReport::masks()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(applyMask(value, mask), text);
}

namespace {
// Builds a report with a 5 mm detail row per value that prints x with one decimal, and a summary
// with the sum, the average and the sum of a field y that no row holds. The footer's {page} is
// replaced with the page number by the layout.
Report numbers(const QVector<QVariant> &values)
{
    Report r;
    r.detailHeight = 5;
    FieldCell f;
    f.field = "x";
    f.mask = "0.0";
    r.detail << f;
    for (const QVariant &v : values)
        r.rows << QVariantMap{{"x", v}};
    r.summary.height = 5;
    TotalCell sum;
    sum.value = [](const Totals &t) { return t.sum("x"); };
    sum.mask = "0.00";
    TotalCell avg;
    avg.value = [](const Totals &t) { return t.average("x"); };
    avg.mask = "0.000";
    TotalCell missing; // a field no row has
    missing.value = [](const Totals &t) { return t.sum("y"); };
    missing.mask = "0.00";
    r.totals << sum << avg << missing;
    r.pageHeader.height = 8;
    r.pageHeader.add(0, 0, 20, "Head");
    r.pageFooter.height = 5;
    r.pageFooter.add(0, 0, 20, "стр. {page}");
    r.title.height = 20;
    r.title.add(0, 0, 20, "Title");
    return r;
}
} // namespace

void tst_BandReport::totalsCountNullAsZero()
{
    const QVector<Page> pages = layout({numbers({1.0, QVariant(), 3.0})});
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].texts(BandKind::Detail), QStringList({"1.0", "3.0"})); // null prints empty
    // Sum 1 + 0 + 3 = 4.00 and average 4 / 3 = 1.333 show the null row counted as zero; the absent
    // field y totals 0.00.
    QCOMPARE(pages[0].texts(BandKind::Summary), QStringList({"4.00", "1.333", "0.00"}));
}

void tst_BandReport::rowsOverSeveralPages()
{
    QVector<QVariant> values;
    for (int i = 1; i <= 120; ++i)
        values << double(i);
    const QVector<Page> pages = layout({numbers(values)});
    // 277 mm a page: 20 title + 8 head, 5 footer: 48 rows first, then 52.
    QCOMPARE(pages.size(), 3);
    // Counted over all pages, so a row lost or printed twice at a break shows up.
    int rows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].texts(BandKind::PageHeader), QStringList("Head"));
        QCOMPARE(pages[p].texts(BandKind::PageFooter), QStringList(QString("стр. %1").arg(p + 1)));
        QCOMPARE(pages[p].texts(BandKind::Title).size(), p == 0 ? 1 : 0);
        // The summary prints only on the last page.
        QCOMPARE(pages[p].texts(BandKind::Summary).isEmpty(), p != pages.size() - 1);
        rows += int(pages[p].texts(BandKind::Detail).size());
        // No band but the footer may end below 272 mm, the page less its footer; 1e-9 absorbs
        // floating error in the summed tops.
        for (const PlacedBand &b : pages[p].bands)
            QVERIFY2(b.kind == BandKind::PageFooter || b.top + b.band.height <= 277 - 5 + 1e-9, "band over footer");
    }
    QCOMPARE(pages[0].texts(BandKind::Detail).size(), 48);
    QCOMPARE(rows, 120);
    QCOMPARE(pages[1].texts(BandKind::Detail).first(), QString("49.0"));
    // 7260 is 1 + 2 + ... + 120 = 120 * 121 / 2.
    QCOMPARE(pages.last().texts(BandKind::Summary).first(), QString("7260.00"));
}

void tst_BandReport::compositeStartsNewPageAndNumbersOn()
{
    // The second report starts a page of its own with its own title, and page numbers run on
    // across both.
    const QVector<Page> pages = layout({numbers({1.0}), numbers({2.0})});
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[1].texts(BandKind::Title), QStringList("Title"));
    QCOMPARE(pages[1].texts(BandKind::PageFooter), QStringList("стр. 2"));
}

QTEST_MAIN(tst_BandReport)
#include "tst_bandreport.moc"
