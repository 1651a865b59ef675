// A modem that floods the line: the reply texts the dial and the GSM
// channel collect stay within their bounds, and what follows is still read.

#include "link/modemdialogue.h"
#include "link/reckomgsm.h"
#include "testsupport.h"

#include <QTest>

namespace {
// A line that hands over one scripted chunk each time it is asked what
// is waiting.
class ChunkLine final : public SerialDevice {
public:
    QList<QByteArray> chunks;
    QByteArray input;
    QByteArray written;

    void setPortName(const QString &) override {}
    QString portName() const override { return {}; }
    void setSettings(const SerialSettings &s) override { m_settings = s; }
    SerialSettings settings() const override { return m_settings; }
    bool open() override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    QString errorString() const override { return {}; }
    bool write(const QByteArray &bytes) override
    {
        written += bytes;
        return true;
    }
    // Each call moves at most one scripted chunk into the input, so the flood reaches the code
    // under test only as fast as it polls this method.
    qint64 bytesWaiting() override
    {
        if (!chunks.isEmpty())
            input += chunks.takeFirst();
        return input.size();
    }
    // Never reports new bytes, so nothing arrives except through the polling of bytesWaiting.
    bool waitForBytes(int) override { return false; }
    // Hands back at most count bytes from the front and drops them; whatever remains waits for the
    // next read.
    QByteArray read(qint64 count) override
    {
        const QByteArray out = input.left(count);
        input.remove(0, count);
        return out;
    }
    void clear() override { input.clear(); }

private:
    SerialSettings m_settings;
};

// One object plays both views: the dial reports each reply text to received, and the GSM channel
// writes its lines into memo.
struct Window final : DialView, GsmView {
    bool cancel = false;
    qsizetype longestShown = 0;
    QStringList memo;
    int position = 0;

    void open(const QString &) override {}
    bool cancelled() const override { return cancel; }
    void clearCancel() override { cancel = false; }
    bool isShown() const override { return true; }
    void pass(int) override {}
    // Keeps only the longest reply text the dial has shown, to be checked against the dialogue's
    // bound.
    void received(int, const QString &replyText) override { longestShown = qMax(longestShown, replyText.size()); }
    void finish() override {}

    void clearMemo() override { memo.clear(); }
    void addMemoLine(const QString &text) override { memo << text; }
    int progress() const override { return position; }
    void setProgress(int p) override { position = p; }
    void setProgressMaximum(int) override {}
    void setRequestEnabled(bool) override {}
};

// Repeats the line just past 1000 bytes per chunk: "RING\r\n" is 6 bytes, 1000 / 6 + 1 = 167
// copies, 1002 bytes, so 20 chunks bring about 20 KB of noise.
QList<QByteArray> flood(int chunks, const QByteArray &line)
{
    return QList<QByteArray>(chunks, line.repeated(1000 / line.size() + 1));
}
} // namespace

class tst_ModemBounds : public QObject {
    Q_OBJECT
private slots:
    void dialReplyKeepsItsNewestLines()
    {
        SteppedClock clock;
        ChunkLine line;
        // Lines of noise, a line longer than the bound, then the result.
        line.chunks = flood(20, "RING\r\n") << QByteArray(5000, 'x') << "\r\nBUSY\r\n";
        Window window;
        ModemDialogue dialogue(line);
        // The result line comes after the noise and after 5000 characters without a line break,
        // yet the dial still ends as Busy.
        QCOMPARE(dialogue.dial("ATD1\r", "9600", window), DialOutcome::Busy);
        QVERIFY(dialogue.replyText().size() <= ModemDialogue::kMaxReplyChars);
        QVERIFY(window.longestShown <= ModemDialogue::kMaxReplyChars);
        // The bound trims the oldest text, so the result read last is what survives.
        QVERIFY(dialogue.replyText().endsWith("BUSY\r\n"));
    }

    void gsmReplyKeepsItsNewestLines()
    {
        SteppedClock clock;
        // The channel takes ownership of the line, so the reference l is kept to inspect it
        // afterwards.
        auto line = std::make_unique<ChunkLine>();
        ChunkLine &l = *line;
        // Each flood chunk is 101 copies of the 10-byte "+CREG: 1\r\n", 1010 bytes, ahead of the
        // OK and the +CUSD reply.
        l.chunks = flood(6, "+CREG: 1\r\n") << "\r\nOK\r\n\r\n+CUSD: 0,\"0041\",72\r\n";
        Window window;
        RecKomGSM gsm("COM1", "9600", "*100#", window, std::move(line));
        QVERIFY(gsm.OpenPort());
        gsm.RequestBalance();
        QCOMPARE(window.memo, QStringList{"A"});
        // Only the balance request with the code set up in the constructor goes out on the line.
        QCOMPARE(l.written, QByteArray("at+cusd=1,\"*100#\"\r"));
    }
};

QTEST_GUILESS_MAIN(tst_ModemBounds)
#include "tst_modembounds.moc"
