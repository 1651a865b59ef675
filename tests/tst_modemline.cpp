// The dial and hang-up sequences of the modem dialogue without a window:
// the real serial code against the test modem on a pseudo-terminal, the
// waits on a clock the test drives. What the main window adds (its check
// box, buttons and connection window) is tst_modemdial's.

#include "link/modemdialogue.h"
#include "platform/qtserialdevice.h"
#include "testsupport.h"
#include "tools/testmodem.h"

#include <QTest>

Q_DECLARE_METATYPE(TestModem::DialOutcome)

namespace {
class RecordingView final : public DialView {
public:
    void open(const QString &speedText) override { speed = speedText; }
    bool cancelled() const override { return false; }
    void clearCancel() override {}
    bool isShown() const override { return true; }
    void pass(int) override {}
    void received(int, const QString &) override {}
    void finish() override { ++finished; }

    QString speed;
    int finished = 0;
};
} // namespace

class tst_ModemLine : public QObject {
    Q_OBJECT
private slots:
    void dialThenHangUp_data()
    {
        QTest::addColumn<TestModem::DialOutcome>("outcome");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        using O = TestModem::DialOutcome;
        QTest::newRow("connect") << O::Connect << 5 << "Модемы соединились";
        QTest::newRow("busy") << O::Busy << -1 << "Модем занят";
        QTest::newRow("no carrier") << O::NoCarrier << -1 << "Нет ответа от удалённого модема";
    }
    void dialThenHangUp()
    {
        QFETCH(TestModem::DialOutcome, outcome);
        QFETCH(int, result);
        QFETCH(QString, message);
        RecordingMessages messages;
        SteppedClock clock;
        TestModem modem;
        QString why;
        if (!modem.start(&why))
            QSKIP(qPrintable("no pseudo-terminal: " + why));
        modem.setDialOutcome(outcome);
        QtSerialDevice line;
        line.setSettings(SerialSettings{});
        ModemDialogue dialogue(line);

        QVERIFY(dialogue.openLine(modem.slavePath()));
        const SerialSettings dialLine = line.settings();
        QVERIFY(!dialLine.dtr);
        QVERIFY(dialLine.rts);
        QCOMPARE(dialLine.stopBits, SerialSettings::StopBits::One);
        RecordingView view;
        QCOMPARE(dialogue.DialModem("ATD123\r", "9600", view), result);
        QCOMPARE(messages.texts, QStringList{message});
        QCOMPARE(view.speed, QStringLiteral("9600"));
        QCOMPARE(view.finished, 1);
        if (result != 5) {
            dialogue.closeLine();
        } else {
            QCOMPARE(modem.lineSettings().baudRate, 9600);
            QVERIFY(modem.online());
            QStringList statuses;
            dialogue.hangUp([&statuses](const QString &text) { statuses << text; });
            QCOMPARE(statuses, (QStringList{"Кладу трубку.", "Кладу трубку"}));
            QCOMPARE(messages.texts.last(), QStringLiteral("Модем отключен"));
            // The modem's thread takes the last command in its own time.
            QTRY_VERIFY(modem.received().endsWith("ATD123\r+++ATH0\r"));
            QTRY_VERIFY(!modem.online());
        }
        // Closed, and back at the settings a direct poll runs with.
        QVERIFY(!line.isOpen());
        QVERIFY(line.settings() == SerialSettings{});
    }

    void portThatCannotOpen()
    {
        RecordingMessages messages;
        TempDataFolder folder;
        QtSerialDevice line;
        line.setSettings(SerialSettings{});
        ModemDialogue dialogue(line);
        QVERIFY(!dialogue.openLine(folder.path() + "/no-such-port"));
        QCOMPARE(messages.texts, QStringList{"Ошибка при инициализации порта"});
        QVERIFY(!line.isOpen());
        QVERIFY(line.settings() == SerialSettings{});
    }
};

QTEST_GUILESS_MAIN(tst_ModemLine)
#include "tst_modemline.moc"
