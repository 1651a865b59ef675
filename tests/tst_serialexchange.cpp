// The exact-count and silence rules of one meter exchange, on a scripted
// line whose clock the test drives.

#include "link/serialmeterexchange.h"
#include "platform/serialdevice.h"

#include <QTest>

namespace {
// A line that delivers scripted bytes at scripted times of a fake clock.
class ScriptedLine final : public SerialDevice {
public:
    // One delivery: bytes that become readable once the fake clock reaches at, in milliseconds.
    struct Arrival {
        qint64 at;
        QByteArray bytes;
    };
    QList<Arrival> arrivals;
    // The fake clock, moved only by waitForBytes and by the test itself.
    qint64 now = 0;
    // Bytes already arrived but not yet read.
    QByteArray input;
    QList<QByteArray> written;
    int clears = 0;
    int waits = 0;

    void setPortName(const QString &) override {}
    QString portName() const override { return {}; }
    void setSettings(const SerialSettings &) override {}
    SerialSettings settings() const override { return {}; }
    bool open() override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    QString errorString() const override { return {}; }

    bool write(const QByteArray &bytes) override
    {
        written << bytes;
        return true;
    }
    qint64 bytesWaiting() override
    {
        // Moves every arrival due by now into input, in script order.
        while (!arrivals.isEmpty() && arrivals.first().at <= now)
            input += arrivals.takeFirst().bytes;
        return input.size();
    }
    bool waitForBytes(int msecs) override
    {
        ++waits;
        // Jumps the clock to the next arrival if it comes within msecs, never back in time;
        // otherwise the whole wait passes. With now 3 and an arrival at 1004, a 1000 ms wait ends
        // at 1003 and returns false.
        if (!arrivals.isEmpty() && arrivals.first().at <= now + msecs) {
            now = qMax(now, arrivals.first().at);
            return true;
        }
        now += msecs;
        return false;
    }
    QByteArray read(qint64 count) override
    {
        const QByteArray out = input.left(count);
        input.remove(0, count);
        return out;
    }
    void clear() override
    {
        ++clears;
        input.clear();
    }
};

const QString kRequest = QStringLiteral(" @05002AK");
// The reply is the 9-character request echoed back followed by 10 more characters, 19 in all.
const QByteArray kReply = " @05002AK0102030405";

// "t:n" = n characters of the reply (continuing where the last stopped)
// arriving at t ms; "t:+n" = n characters beyond the reply.
QList<ScriptedLine::Arrival> script(const QStringList &steps, const QByteArray &reply)
{
    QList<ScriptedLine::Arrival> out;
    // pos carries across steps, so {"3:10", "1004:9"} sends the first 10 reply characters at 3 ms
    // and the other 9 at 1004 ms.
    int pos = 0;
    for (const QString &step : steps) {
        const auto parts = step.split(QLatin1Char(':'));
        const qint64 at = parts[0].toLongLong();
        if (parts[1].startsWith(QLatin1Char('+'))) {
            // Extra characters are '0' bytes, not taken from the reply.
            out << ScriptedLine::Arrival{at, QByteArray(parts[1].mid(1).toInt(), '0')};
        } else {
            const int n = parts[1].toInt();
            out << ScriptedLine::Arrival{at, reply.mid(pos, n)};
            pos += n;
        }
    }
    return out;
}
} // namespace

class tst_SerialExchange : public QObject {
    Q_OBJECT
private slots:
    void silenceAndCount_data()
    {
        QTest::addColumn<bool>("modem");
        QTest::addColumn<bool>("noEcho");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ok");

        QTest::newRow("whole reply at once") << false << false << QStringList{"3:19"} << true;
        QTest::newRow("without echo") << false << true << QStringList{"3:10"} << true;
        // The exchange needs the exact reply length: 18 characters then silence fails, and so do
        // 20, whether the extra ones come later or at once.
        QTest::newRow("18 then silence") << false << false << QStringList{"3:18"} << false;
        QTest::newRow("18 then 2 at once") << false << false << QStringList{"3:18", "10:+2"} << false;
        QTest::newRow("too many at once") << false << false << QStringList{"3:19", "3:+1"} << false;
        QStringList every900;
        for (int i = 1; i <= 19; ++i)
            every900 << QStringLiteral("%1:1").arg(i * 900);
        QTest::newRow("a character every 900 ms") << false << false << every900 << true;
        // The silence limit is 1000 ms without a modem: from 3 to 1002 is 999 ms and passes, to
        // 1004 is 1001 ms and fails; a modem raises it to 3000.
        QTest::newRow("gap of 999 ms") << false << false << QStringList{"3:10", "1002:9"} << true;
        QTest::newRow("gap of 1001 ms") << false << false << QStringList{"3:10", "1004:9"} << false;
        QTest::newRow("modem, gap of 2999 ms") << true << false << QStringList{"3:10", "3002:9"} << true;
        QTest::newRow("modem, gap of 3001 ms") << true << false << QStringList{"3:10", "3004:9"} << false;
        // The limit applies before the first byte too: nothing comes until 1001 ms.
        QTest::newRow("silence from the start") << false << false << QStringList{"1001:19"} << false;
    }
    void silenceAndCount()
    {
        QFETCH(bool, modem);
        QFETCH(bool, noEcho);
        QFETCH(QStringList, steps);
        QFETCH(bool, ok);
        ScriptedLine line;
        // Without the echo only the 10 characters after the 9-character request are expected.
        const QByteArray reply = noEcho ? kReply.mid(9) : kReply;
        line.arrivals = script(steps, reply);
        // Counted before the exchange, which empties the list as bytes arrive.
        const qsizetype arrivals = line.arrivals.size();
        int modemAsked = 0;
        SerialMeterExchange exchange(line, [&] {
            ++modemAsked;
            return modem;
        });
        exchange.setClock([&] { return line.now; });
        int pumped = 0;
        exchange.setAfterRead([&] { ++pumped; });

        QString got;
        QCOMPARE(exchange.ExchangeWithMeter(kRequest, got, noEcho), ok);
        QCOMPARE(line.written, QList<QByteArray>{kRequest.toLatin1()});
        QVERIFY(modemAsked >= 1);
        QCOMPARE(got, ok ? QString::fromLatin1(reply) : QString());
        // A failed exchange clears the line once, so no byte is left over for the next one; a
        // successful one calls the after-read hook once.
        QCOMPARE(line.clears, ok ? 0 : 1);
        QCOMPARE(pumped, ok ? 1 : 0);
        if (!ok)
            QVERIFY(line.input.isEmpty());
        // The wait blocks until the next byte or the deadline: one wait per
        // arrival and one for the final silence, never a busy loop.
        QVERIFY2(line.waits <= arrivals + 1, qPrintable(QString::number(line.waits)));
    }

    void lateByteFailsTheNextExchangeOnly()
    {
        ScriptedLine line;
        // The stray 7 at 50 ms and the reply at 60 ms are both waiting when the second exchange
        // starts, giving 20 characters: it fails and clears them, and the third exchange reads the
        // reply at 200 ms on its own.
        line.arrivals = {{3, kReply}, {50, "7"}, {60, kReply}, {200, kReply}};
        SerialMeterExchange exchange(line, [] { return false; });
        exchange.setClock([&] { return line.now; });
        exchange.setAfterRead([] {});
        QString got;
        QVERIFY(exchange.ExchangeWithMeter(kRequest, got, false));
        QCOMPARE(got, QString::fromLatin1(kReply));
        line.now = 100; // the stray byte and the next reply are both in
        QVERIFY(!exchange.ExchangeWithMeter(kRequest, got, false));
        QCOMPARE(line.clears, 1);
        QVERIFY(exchange.ExchangeWithMeter(kRequest, got, false));
        QCOMPARE(got, QString::fromLatin1(kReply));
    }

    void modemFlagIsAskedAtEveryExchange()
    {
        ScriptedLine line;
        bool modem = false;
        SerialMeterExchange exchange(line, [&] { return modem; });
        // The modem flag is read on each call: 1000 ms without a modem, 3000 with;
        // setSilenceTimeouts replaces both, and the modem value 60 is used.
        QCOMPARE(exchange.silenceTimeout(), 1000);
        modem = true;
        QCOMPARE(exchange.silenceTimeout(), 3000);
        exchange.setSilenceTimeouts(20, 60);
        QCOMPARE(exchange.silenceTimeout(), 60);
    }

    void channelSelect()
    {
        ScriptedLine line;
        SerialMeterExchange exchange(line, [] { return false; });
        exchange.SelectControllerChannel(3);
        exchange.SelectControllerChannel(13);
        // One write per call, in call order.
        QCOMPARE(line.written, (QList<QByteArray>{"#2A", "#CA"}));
    }
};

QTEST_GUILESS_MAIN(tst_SerialExchange)
#include "tst_serialexchange.moc"
