// The meter exchange through the real serial-port code against the test
// meter on a pseudo-terminal pair.

#include "link/serialmeterexchange.h"
#include "platform/qtserialdevice.h"
#include "platform/settings.h"
#include "testsupport.h"
#include "tools/meterscenario.h"
#include "tools/testmeter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

namespace {
// A meter on a pty and the program's side of the line opened on it.
struct Line {
    TestMeter meter;
    QtSerialDevice port;
    SerialMeterExchange exchange{port, [] { return false; }};

    bool start()
    {
        QString why;
        if (!meter.start(&why)) {
            qWarning("no pseudo-terminal: %s", qPrintable(why));
            return false;
        }
        MeterMemory memory;
        memory.setRegisterHex('K', 0x2A, "0102030405");
        memory.writeHex(0x100, "00112233445566778899AABBCCDDEEFF");
        meter.setMemory(memory);
        meter.setNetworkNumber(5);
        port.setPortName(meter.slavePath());
        return port.open();
    }
};
} // namespace

class tst_MeterLink : public QObject {
    Q_OBJECT
private slots:
    void portNames()
    {
        TempDataFolder folder;
        QCOMPARE(resolveSerialPortName("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(resolveSerialPortName("COM1"), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(resolveSerialPortName("com3"), QStringLiteral("/dev/ttyS2"));
        QVERIFY(IniFile(IniFile::Kind::Rk52).write("Ports", "COM3", "/dev/ttyUSB1"));
        QCOMPARE(resolveSerialPortName("COM3"), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(resolveSerialPortName("COM2"), QStringLiteral("/dev/ttyS1"));
    }

    void designSettingsOpenOnAPseudoTerminal()
    {
        Line line;
        QVERIFY(line.start());
        // What the line really runs with, read from the pty's own settings
        // (a pty keeps speed and stop bits; it forces 8 bits, no parity).
        const TestMeter::LineSettings s = line.meter.lineSettings();
        QCOMPARE(s.baudRate, 1200);
        QCOMPARE(s.dataBits, 8);
        QVERIFY(!s.parity);
        QVERIFY(s.twoStopBits);
        QVERIFY(!s.hardwareFlow);
        QVERIFY(!s.softwareFlow);
        line.port.setSettings(SerialSettings{9600, 8, SerialSettings::Parity::Even, SerialSettings::StopBits::One});
        QCOMPARE(line.meter.lineSettings().baudRate, 9600);
        QVERIFY(!line.meter.lineSettings().twoStopBits);
        line.port.close();
        QVERIFY(!line.port.isOpen());
        QVERIFY(line.port.open()); // the pty serves the next opener as well
    }

    void exchanges()
    {
        Line line;
        QVERIFY(line.start());
        QString reply;
        QVERIFY(line.exchange.ExchangeWithMeter(" @05002AK", reply, false));
        QCOMPARE(reply, QStringLiteral(" @05002AK0102030405"));
        line.meter.setEcho(false);
        QVERIFY(line.exchange.ExchangeWithMeter(" @050100J", reply, true));
        QCOMPARE(reply, QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        // Paced as a 1200-baud line: about 9 ms a character, well inside
        // the silence allowed.
        line.meter.setCharacterBaud(1200);
        QVERIFY(line.exchange.ExchangeWithMeter(" @050100J", reply, true));
        QCOMPARE(reply, QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        QCOMPARE(line.meter.requests(), (QStringList{" @05002AK", " @050100J", " @050100J"}));
    }

    void refusedReplies()
    {
        Line line;
        QVERIFY(line.start());
        line.exchange.setSilenceTimeouts(150, 450);
        QString reply;
        // Another meter's number: silence.
        QVERIFY(!line.exchange.ExchangeWithMeter(" @06002AK", reply, false));
        // Two characters too many: refused, and the next exchange is clean.
        line.meter.addFault({MeterFault::Kind::ExtraBytes, 1});
        QVERIFY(!line.exchange.ExchangeWithMeter(" @05002AK", reply, false));
        QVERIFY(line.exchange.ExchangeWithMeter(" @05002AK", reply, false));
        QCOMPARE(reply, QStringLiteral(" @05002AK0102030405"));
    }

    void controllerLine()
    {
        Line line;
        QVERIFY(line.start());
        line.exchange.setSilenceTimeouts(150, 450);
        line.meter.setControllerLine(3);
        line.meter.setEcho(false);
        QString reply;
        QVERIFY(!line.exchange.ExchangeWithMeter(" @05002AK", reply, true));
        line.exchange.SelectControllerChannel(2);
        QVERIFY(!line.exchange.ExchangeWithMeter(" @05002AK", reply, true));
        line.exchange.SelectControllerChannel(3);
        QVERIFY(line.exchange.ExchangeWithMeter(" @05002AK", reply, true));
        QCOMPARE(reply, QStringLiteral("0102030405"));
        QCOMPARE(line.meter.channelSelects(), (QStringList{"#1A", "#2A"}));
    }

    // The real silence time-out of a direct line, through the real port:
    // pauses shorter than a second never end the wait, a second of
    // silence does.
    void realSilenceOfADirectLine()
    {
        Line line;
        QVERIFY(line.start());
        QCOMPARE(line.exchange.silenceTimeout(), 1000);
        QString reply;
        line.meter.addFault({MeterFault::Kind::Stall, 1, -1, 7, 600});
        QElapsedTimer t;
        t.start();
        QVERIFY(line.exchange.ExchangeWithMeter(" @05002AK", reply, false));
        QVERIFY(t.elapsed() >= 1200); // two pauses, more than a second in all
        QCOMPARE(reply, QStringLiteral(" @05002AK0102030405"));

        line.meter.addFault({MeterFault::Kind::ShortReply, 1});
        t.restart();
        QVERIFY(!line.exchange.ExchangeWithMeter(" @05002AK", reply, false));
        QVERIFY(t.elapsed() >= 1000);
        QVERIFY(line.exchange.ExchangeWithMeter(" @05002AK", reply, false));
    }

    void scenarioFile()
    {
        QString why;
        const auto s = MeterScenario::fromFile(
            QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../tools/scenarios/rk52_v37.txt"), &why);
        QVERIFY2(s, qPrintable(why));
        QCOMPARE(s->nomer, 5);
        QVERIFY(s->echo);
        QCOMPARE(s->memory.payloadHex(0x0C, 'K').value(), QStringLiteral("3700000000"));
        QCOMPARE(s->memory.payloadHex(0x50, 'J').value().left(16), QStringLiteral("0102030405060708"));

        const auto f = MeterScenario::parse("fault stall every 7 ms 600 times 2 address 000C\necho off\n", &why);
        QVERIFY2(f, qPrintable(why));
        QVERIFY(!f->echo);
        QCOMPARE(f->faults.size(), 1);
        QCOMPARE(f->faults[0].kind, MeterFault::Kind::Stall);
        QCOMPARE(f->faults[0].address, 0x0C);
        QCOMPARE(f->faults[0].times, 2);
        QCOMPARE(f->faults[0].stallEvery, 7);
        QCOMPARE(f->faults[0].stallMs, 600);

        QVERIFY(!MeterScenario::parse("nomer 5\nK 000C 37\n", &why));
        QCOMPARE(why, QStringLiteral("line 2: a register holds 5 bytes"));
        QVERIFY(!MeterScenario::parse("frobnicate 1\n", &why));
        QCOMPARE(why, QStringLiteral("line 1: unknown statement frobnicate"));
    }
};

QTEST_GUILESS_MAIN(tst_MeterLink)
#include "tst_meterlink.moc"
