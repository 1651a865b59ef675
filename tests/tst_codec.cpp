/*
 * Tests the meter codec: hex payload text turned into floats, 16- and 24-bit words and single
 * bytes, BCD digits, the -1 result of unreadable hex, and the bit strings of a byte. meterFloat is
 * data-driven, and each row pairs a payload string with the float it must decode to.
 */
#include "link/metercodec.h"

#include <QTest>
#include <limits>

using namespace codec;

class tst_Codec : public QObject {
    Q_OBJECT
private slots:
    void meterFloat_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<float>("value");
        QTest::newRow("one") << "00800000" << 1.0f;
        QTest::newRow("minus one") << "80800000" << -1.0f;
        QTest::newRow("2.5") << "20810000" << 2.5f;
        QTest::newRow("0.75") << "407F0000" << 0.75f;
        QTest::newRow("123.5") << "77860000" << 123.5f;
        QTest::newRow("200") << "48870000" << 200.0f;
        QTest::newRow("1000") << "7A890000" << 1000.0f;
        QTest::newRow("zero exponent") << "7F000000" << 0.0f;
        QTest::newRow("largest word") << "FFFFFFFF" << -std::numeric_limits<float>::max();
        QTest::newRow("largest positive") << "7FFFFFFF" << std::numeric_limits<float>::max();
        QTest::newRow("smallest exponent") << "00010000" << std::ldexp(1.0f, -127);
        QTest::newRow("negative fraction") << "C07F0000" << -0.75f;
    }
    void meterFloat()
    {
        QFETCH(QString, payload);
        QFETCH(float, value);
        const auto v = codec::meterFloat(payload, 0);
        QVERIFY(v);
        QCOMPARE(*v, value);
        // Even the rows at the float limits must come back finite, not as infinity.
        QVERIFY(std::isfinite(*v));
    }

    void words()
    {
        // E803 reading as 1000 shows that the low byte comes first in the payload text.
        QCOMPARE(word16(u"E803", 0).value(), 1000u);
        QCOMPARE(word24(u"102700", 0).value(), 10000u);
        QCOMPARE(fine24(u"8601A0", 0).value(), 100000u);
        QCOMPARE(byteAt(u"00FF", 1).value(), 255u);
        QVERIFY(!word16(u"E8", 0));   // outside the payload
        QVERIFY(!word16(u"E8G3", 0)); // not hexadecimal
        QCOMPARE(bcdValue(u"37"), 37);
        // A digit above 9 makes the BCD pair invalid, and that is signalled by -1 rather than by
        // an empty optional.
        QCOMPARE(bcdValue(u"3A"), -1);
        QCOMPARE(hexValueOr(u"zz"), -1);
        // The -1 from bad hex becomes an all-ones 64-bit word, which decodes to the same -max as
        // the FFFFFFFF row.
        QCOMPARE(DecodeMeterFloat(std::uint64_t(hexValueOr(u"zz"))), -std::numeric_limits<float>::max());
    }

    void bitText()
    {
        QCOMPARE(ByteToBitText(0xA5), QStringLiteral("10100101"));
        QCOMPARE(ByteToBitText(0x01), QStringLiteral("00000001"));
        QCOMPARE(ErrorBitText(0x80), QStringLiteral("10000000"));
    }
};

QTEST_APPLESS_MAIN(tst_Codec)
#include "tst_codec.moc"
