/*
 * Checks the program's Formats functions: fixed() turns a double into text with a set number of
 * decimals, fixedValue() must equal that text read back as a double, and short dates go to and
 * from text in a settable format. Each test first calls resetToProgramDefaults(), because
 * setShortDateFormat() changes shared state that later calls and tests would otherwise see.
 */
#include "platform/formats.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

class tst_Formats : public QObject {
    Q_OBJECT
private slots:
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // A float widened to double is 1234.56005859375, so the fourth decimal rounds up to 1
        // instead of matching the float's own short text.
        QTest::newRow("float through 4 decimals") << double(1234.56f) << 4 << "1234.5601";
        // The nearest double to 2.675 lies just below it, yet the expected text is 2.68, so ties
        // are judged on the decimal value and broken away from zero, as the negative tie below
        // shows too.
        QTest::newRow("tie away from zero") << 2.675 << 2 << "2.68";
        QTest::newRow("negative tie") << -0.125 << 2 << "-0.13";
        QTest::newRow("half up to integer") << 0.5 << 0 << "1";
        QTest::newRow("carry") << 9.9996 << 3 << "10.000";
        QTest::newRow("small") << 0.000123 << 3 << "0.000";
        // A negative value that rounds to zero prints without a minus sign.
        QTest::newRow("negative to zero") << -0.0004 << 3 << "0.000";
        QTest::newRow("zero") << 0.0 << 1 << "0.0";
        QTest::newRow("one decimal") << double(-12.35f) << 1 << "-12.4";
        QTest::newRow("large") << 123456789.125 << 2 << "123456789.13";
        QTest::newRow("no decimals") << 95.0 << 0 << "95";
    }
    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        Formats::resetToProgramDefaults();
        QCOMPARE(Formats::fixed(value, decimals), text);
    }

    // The value read back from fixed()'s text, worked out without it.
    void fixedValue_data()
    {
        // Takes every column and row of fixed_data, then adds cases aimed at carries, ties and
        // long integers.
        fixed_data();
        QTest::newRow("carry out of nothing kept") << 0.006 << 2 << "0.01";
        QTest::newRow("tie at the first digit") << 0.005 << 2 << "0.01";
        QTest::newRow("below half of the last decimal") << 0.0049 << 2 << "0.00";
        QTest::newRow("carry through nines") << -999.9996 << 3 << "-1000.000";
        QTest::newRow("beyond 15 digits") << 1.0e20 << 2 << "100000000000000000000.00";
        // Only 15 significant digits are kept: 1234567890123456 rounds at its 16th digit to
        // 1234567890123460.
        QTest::newRow("16 digits cut") << 1234567890123456.0 << 1 << "1234567890123460.0";
        // A negative count gives the same text as zero decimals: 12.5 rounds away from zero to 13.
        QTest::newRow("negative decimals") << 12.5 << -1 << "13";
    }
    void fixedValue()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        Formats::resetToProgramDefaults();
        QCOMPARE(Formats::fixed(value, decimals), text);
        QCOMPARE(Formats::fixedValue(value, decimals), text.toDouble());
    }

    // The same over a sweep: values of every size, readings that went
    // through a 32-bit float, and values a hair either side of a tie.
    void fixedValueMatchesText()
    {
        Formats::resetToProgramDefaults();
        // A fixed seed makes the sweep identical on each run, so a failure can be repeated.
        QRandomGenerator random(52);
        QList<double> values;
        for (int i = 0; i < 3000; ++i) {
            // generateDouble() lies in [0, 1) and bounded(-20, 50) gives exponents -20 to 49, so
            // magnitudes run from tiny fractions to just under 2^49.
            const double v = std::ldexp(random.generateDouble(), random.bounded(-20, 50));
            values << v << -v << double(float(v));
        }
        for (int k = 0; k < 200; ++k) {
            for (int e = -6; e <= 9; ++e) {
                // For k = 2 and e = -2 this is 0.025, a tie at two decimals; each tie is also
                // taken one double either side, through a float, and moved by a relative 1e-13
                // either way.
                const double tie = (k + 0.5) * std::pow(10.0, e);
                values << tie << std::nextafter(tie, 0.0) << std::nextafter(tie, 1e300) << double(float(tie))
                       << tie * (1 + 1e-13) << tie * (1 - 1e-13);
            }
        }
        values << 999999999999.5 << 99999999999.995 << 4294967295.0 << double(4294967040.0f) << 1e-300;
        for (const double v : std::as_const(values)) {
            for (int decimals = 0; decimals <= 6; ++decimals) {
                // Exact equality is required; the failing value is printed with 17 significant
                // digits so it can be rebuilt exactly.
                if (Formats::fixedValue(v, decimals) != Formats::fixed(v, decimals).toDouble())
                    QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals").arg(v, 0, 'g', 17).arg(decimals)));
            }
        }
    }

    void dateFormats()
    {
        Formats::resetToProgramDefaults();
        const QDate d(2024, 3, 7);
        QCOMPARE(Formats::dateToText(d), QStringLiteral("2024.03.07"));
        Formats::setShortDateFormat(QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(Formats::dateToText(d), QStringLiteral("07.03.2024"));
        QCOMPARE(Formats::textToDate(QStringLiteral("07.03.2024")).value(), d);
        // Once the format is switched, a date in the default yyyy.mm.dd order no longer parses and
        // gives an empty result.
        QVERIFY(!Formats::textToDate(QStringLiteral("2024.03.07")));
        QCOMPARE(Formats::ddmmyyyy(d), QStringLiteral("07.03.2024"));
        Formats::resetToProgramDefaults();
        QCOMPARE(Formats::shortDateFormat(), QStringLiteral("yyyy.mm.dd"));
    }
};

QTEST_APPLESS_MAIN(tst_Formats)
#include "tst_formats.moc"
