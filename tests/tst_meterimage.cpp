// Memory images of version 3 meters for the test meter: value encodings
// and the scenario statements that fill them.

#include "link/metercodec.h"
#include "pollscenario.h"
#include "tools/identimage.h"
#include "tools/meterimage_gen3.h"
#include "tools/meterscenario.h"

#include <QTest>

class tst_MeterImage : public QObject {
    Q_OBJECT
private slots:
    // Registers the daily3, hourly3 and integrals3 statements once, before any parsing.
    void initTestCase() { registerGen3ScenarioKeywords(); }

    void meterFloatRoundTrip_data()
    {
        QTest::addColumn<float>("value");
        // Covers zero, a negative value, a small fraction, 2^32 and a value above a million.
        for (float v : {0.0f, 12.5f, -0.5f, 1234.56f, 4294967296.0f, 0.001f, 3001234.5f})
            QTest::addRow("%g", double(v)) << v;
    }
    void meterFloatRoundTrip()
    {
        QFETCH(float, value);
        QCOMPARE(codec::DecodeMeterFloat(encodeMeterFloat(value)), value);
        // Also decodes through the uppercase hex text at offset 0, the form a reply payload takes.
        QCOMPARE(codec::meterFloat(QString::fromLatin1(meterFloatBytes(value).toHex().toUpper()), 0).value(), value);
    }

    // The scenario file of the poll tests' meter builds the same memory as
    // the tests' own helpers.
    void scenarioFileMatchesTheTests()
    {
        QString why;
        const auto scenario =
            MeterScenario::fromFile(KERBO_TEST_DATA "/../../tools/scenarios/rk52_v37_archive.txt", &why);
        QVERIFY2(scenario, qPrintable(why));
        MeterMemory expected;
        pollscenario::fill(expected);
        // Ident registers are added to the expected image so it matches what the file builds.
        writeIdentRegisters(expected, IdentImage{});
        // The whole 64 KiB image is compared as hex, so any stray byte shows.
        QCOMPARE(scenario->memory.read(0, 0x10000).toHex(), expected.read(0, 0x10000).toHex());
        // Reads back the K payload of each register the integral and archive reads use.
        for (int address : {0x08, 0x0C, 0x0D, 0x18, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x31, 0x35})
            QCOMPARE(scenario->memory.payloadHex(address, 'K'), expected.payloadHex(address, 'K'));
    }

    void badStatements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no date") << "daily3 hour 24";
        QTest::newRow("impossible date") << "daily3 2023-02-30";
        QTest::newRow("hour 25") << "hourly3 2023-05-16 25";
        QTest::newRow("unknown value") << "daily3 2023-05-15 Q9 1";
        QTest::newRow("value missing") << "integrals3 2023-05-17 M1";
    }
    void badStatements()
    {
        QFETCH(QString, text);
        QString why;
        QVERIFY(!MeterScenario::parse(text, &why));
        // Errors name the line they come from; each text here has only one line.
        QVERIFY(why.startsWith("line 1: "));
    }
};

// Parsing and encoding need no application object.
QTEST_APPLESS_MAIN(tst_MeterImage)
#include "tst_meterimage.moc"
