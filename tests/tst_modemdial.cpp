// Dialling and hanging up the subscriber's modem through the main window,
// the real serial-port code and the test modem on a pseudo-terminal, with
// a test meter behind the modem that a whole poll reads over the call. The
// dialogue's waits run on a clock the test drives, so minutes of waiting
// cost a few milliseconds.

#include "app/formgsm.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "link/meterexchange.h"
#include "platform/cp1251.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "pollscenario.h"
#include "sqlrows.h"
#include "testsupport.h"
#include "tools/identimage.h"
#include "tools/testmeter.h"
#include "tools/testmodem.h"
#include "ui_formgsm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

Q_DECLARE_METATYPE(TestModem::DialOutcome)

namespace {
QList<QVariantMap> archiveRows(const QString &table, const QString &type)
{
    return selectRows("select * from " + db::quoted(table) + " where type=?", {type});
}

// A data file from its third line on: the lines after the subscriber's name
// and address.
QByteArray withoutNameAndAddress(const QByteArray &file)
{
    const qsizetype second = file.indexOf("\r\n", file.indexOf("\r\n") + 2);
    return second < 0 ? QByteArray() : file.mid(second + 2);
}

const QString kTelephone = QStringLiteral("89120001200"); // "1200" in every echo

// The program with one modem subscriber whose port COM1 leads to the test
// modem, and a meter with network number 5 behind the modem.
struct Bench {
    TempDataFolder folder;
    RecordingMessages messages;
    SteppedClock clock;
    TestMeter meter;
    TestModem modem;
    TestMeter direct;
    std::unique_ptr<FormsFixture> forms;

    bool start(const QString &telephone = kTelephone, bool modemFlag = true, const QString &port = "COM1")
    {
        MeterMemory memory;
        pollscenario::fill(memory);
        writeIdentRegisters(memory, IdentImage{});
        meter.setMemory(memory);
        meter.setNetworkNumber(5);
        QString why;
        if (!meter.start(&why) || !modem.attachMeter(meter.slavePath()) || !modem.start(&why)) {
            qWarning("no pseudo-terminal: %s", qPrintable(why));
            return false;
        }
        IniFile(IniFile::Kind::Rk52).write("Ports", "COM1", modem.slavePath());
        IniFile(IniFile::Kind::Rk52).write("Ports", "COM7", folder.path() + "/no-such-port");
        forms = std::make_unique<FormsFixture>();
        DataModule1->ensureAbonent();
        db::Database::exec(
            "insert into abonent (name, adress, modem, telephone, port, nomer) values (?, ?, ?, ?, ?, ?)",
            {QStringLiteral("Котельная"), QStringLiteral("Лесная, 1"), modemFlag, telephone, port, 5});
        MainForm->FormActivate();
        return true;
    }
    // A second subscriber, "Школа 5", whose meter (factory number 87654321,
    // network number 5) is on a line of its own without modems; the cursor
    // moves to it.
    bool addDirectSubscriber()
    {
        MeterMemory memory;
        pollscenario::fill(memory);
        IdentImage image;
        image.serial = QStringLiteral("87654321");
        writeIdentRegisters(memory, image);
        direct.setMemory(memory);
        direct.setNetworkNumber(5);
        if (!direct.start())
            return false;
        db::Database::exec("insert into abonent (name, adress, modem, port, nomer) values (?, ?, 'false', ?, 5)",
                           {QStringLiteral("Школа 5"), QStringLiteral("ул. Мира, 1"), direct.slavePath()});
        DataModule1->QueryTable1->refresh();
        return DataModule1->QueryTable1->locate(QStringLiteral("Школа 5"), QStringLiteral("ул. Мира, 1"));
    }
    // The dates, archive kinds and hours the scenario's meter holds.
    void choosePollScenario()
    {
        MainForm->DateTimePicker1->setDate(QDate(2023, 5, 15));
        MainForm->DateTimePicker2->setDate(QDate(2023, 5, 17));
        MainForm->CheckBox1->setChecked(true);
        MainForm->CheckBox2->setChecked(true);
        MainForm->CSpinEdit1->setValue(1);
        MainForm->CSpinEdit2->setValue(3);
        // A silent meter costs milliseconds here.
        MainForm->meterLink().setSilenceTimeouts(150, 450);
    }

    bool connected() const
    {
        return MainForm->CheckBox4->isChecked() && !MainForm->SpeedButton1->isEnabled() && MainForm->async &&
               MainForm->Comm1->isOpen();
    }
    bool idle() const
    {
        return !MainForm->CheckBox4->isChecked() && MainForm->SpeedButton1->isEnabled() && !MainForm->async &&
               !MainForm->Comm1->isOpen();
    }
    // Opens Comm1 on the modem's pty as a direct poll would and reads back
    // what the line runs with.
    PtyLineSettings nextOpening()
    {
        MainForm->Comm1->setPortName(modem.slavePath());
        if (!MainForm->Comm1->open())
            return {};
        const PtyLineSettings s = modem.lineSettings();
        MainForm->Comm1->close();
        return s;
    }
};
} // namespace

class tst_ModemDial : public QObject {
    Q_OBJECT
private slots:
    void dialOutcomes_data()
    {
        QTest::addColumn<TestModem::DialOutcome>("outcome");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<int>("splitGap");
        QTest::addColumn<QString>("modemMessage");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("timesOut");
        using O = TestModem::DialOutcome;
        const QString none = QStringLiteral("Нет ответа от удалённого модема");
        QTest::newRow("connect") << O::Connect << true << 0 << "Модемы соединились" << true << false;
        QTest::newRow("connect, no echo") << O::Connect << false << 0 << "Модемы соединились" << true << false;
        QTest::newRow("connect split across reads")
            << O::Connect << true << 40 << "Модемы соединились" << true << false;
        QTest::newRow("busy") << O::Busy << true << 0 << "Модем занят" << false << false;
        QTest::newRow("no carrier") << O::NoCarrier << true << 0 << none << false << false;
        QTest::newRow("no answer, split") << O::NoAnswer << false << 40 << none << false << false;
        QTest::newRow("no dialtone") << O::NoDialtone << true << 0 << none << false << false;
        // The echo "ATD89120001200" and an OK decide nothing: the time-out ends it.
        QTest::newRow("only OK") << O::OkOnly << true << 0 << none << false << true;
        QTest::newRow("silence") << O::Silence << false << 0 << none << false << true;
    }
    void dialOutcomes()
    {
        QFETCH(TestModem::DialOutcome, outcome);
        QFETCH(bool, echo);
        QFETCH(int, splitGap);
        QFETCH(QString, modemMessage);
        QFETCH(bool, connects);
        QFETCH(bool, timesOut);
        Bench bench;
        QVERIFY(bench.start());
        QVERIFY(IniFile(IniFile::Kind::Rk52).write("GSM", "V", "9600"));
        bench.modem.setDialOutcome(outcome);
        bench.modem.setEcho(echo);
        bench.modem.setSplitGap(splitGap);

        MainForm->SpeedButton1->click();

        QCOMPARE(bench.modem.commands(), QStringList{"ATD" + kTelephone});
        const QString linkMessage = connects ? QStringLiteral("Связь с модемами  установлена")
                                             : QStringLiteral("Связь с модемами не установлена");
        QCOMPARE(bench.messages.texts, (QStringList{modemMessage, linkMessage}));
        QCOMPARE(bench.clock.now() >= ModemDialogue::kDialTimeoutMs, timesOut);
        QVERIFY(!FormGSM->isVisible());
        QCOMPARE(FormGSM->ui()->Label5->text(), QStringLiteral("Котельная"));
        QCOMPARE(FormGSM->ui()->Label6->text(), kTelephone);
        QCOMPARE(FormGSM->ui()->Label7->text(), QStringLiteral("Порт COM1 открыт"));
        QCOMPARE(FormGSM->ui()->Label10->text(), QStringLiteral("9600 б/с"));
        if (outcome != TestModem::DialOutcome::Silence)
            QVERIFY(FormGSM->ui()->Memo1->toPlainText().size() > 0);
        if (connects) {
            QVERIFY(bench.connected());
            QVERIFY(MainForm->modem);
            const PtyLineSettings line = bench.modem.lineSettings();
            QCOMPARE(line.baudRate, 9600);
            QVERIFY(!line.twoStopBits);
            return;
        }
        QVERIFY(bench.idle());
        const PtyLineSettings next = bench.nextOpening();
        QCOMPARE(next.baudRate, 1200);
        QVERIFY(next.twoStopBits);
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Отмена соединения") << true;
        QTest::newRow("close box") << false;
    }
    void cancel()
    {
        QFETCH(bool, byButton);
        Bench bench;
        QVERIFY(bench.start());
        bench.modem.setDialOutcome(TestModem::DialOutcome::Silence);
        bench.clock.onPause = [&](qint64 now) {
            if (now < 5000 || !FormGSM->isVisible())
                return;
            if (byButton)
                FormGSM->ui()->Button1->click();
            else
                FormGSM->close();
        };
        MainForm->SpeedButton1Click();
        QCOMPARE(bench.messages.texts, QStringList{"Связь с модемами не установлена"});
        QVERIFY(bench.clock.now() < 7000);
        QVERIFY(DialCancelled);
        QVERIFY(bench.idle());
        // Without a setting the dial runs at 1200 Bd.
        QCOMPARE(FormGSM->ui()->Label10->text(), QStringLiteral("1200 б/с"));
    }

    void pollOverTheLineThenHangUp_data()
    {
        QTest::addColumn<bool>("modemAnswers");
        QTest::newRow("modem answers") << true;
        QTest::newRow("silent modem") << false;
    }
    void pollOverTheLineThenHangUp()
    {
        QFETCH(bool, modemAnswers);
        Bench bench;
        QVERIFY(bench.start());
        QVERIFY(IniFile(IniFile::Kind::Rk52).write("GSM", "V", "9600"));
        MainForm->SpeedButton1Click();
        QVERIFY(bench.connected());
        bench.messages.texts.clear();

        // "Опросить" over the modems: the whole poll, on the port the dial
        // left open.
        bench.choosePollScenario();
        const SerialSettings dialled = MainForm->Comm1->settings();
        MainForm->Button1->click();
        QCOMPARE(bench.messages.texts, QStringList());
        QVERIFY(bench.connected());
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
        QVERIFY(MainForm->Comm1->settings() == dialled);
        const PtyLineSettings line = bench.modem.lineSettings();
        QCOMPARE(line.baudRate, 9600);
        QVERIFY(!line.twoStopBits);
        QCOMPARE(archiveRows("rk12345678", "D").size(), 3);
        QCOMPARE(archiveRows("rk12345678", "H").size(), 6);
        const auto integral = selectRows("select * from S12345678");
        QCOMPARE(integral.size(), 1);
        QCOMPARE(integral[0]["M1"].toDouble(), 3001234.5);
        QVERIFY(!db::Database::tableExists("atmp"));
        // The same file a direct poll of this meter writes, under this
        // subscriber's name and address.
        const QByteArray file = fileBytes(DataFolder::file("rk52m12345678.txt"));
        QVERIFY(file.startsWith(cp1251::encode("Котельная\r\nЛесная, 1\r\n")));
        QCOMPARE(withoutNameAndAddress(file), withoutNameAndAddress(fileBytes(KERBO_TEST_DATA "/rk52m_v37_poll.txt")));
        const QStringList requests = bench.meter.requests();
        QVERIFY(requests.size() > 8);

        // Connected: neither a second dial nor closing the program.
        bench.messages.texts.clear();
        MainForm->SpeedButton1Click();
        QVERIFY(!MainForm->close());
        QCOMPARE(bench.messages.texts, (QStringList{"Рзъединитесь от модема", "COM-порт не закрыт!!!"}));

        bench.modem.setAnswersHangUp(modemAnswers);
        bench.modem.setEcho(modemAnswers);
        bench.messages.texts.clear();
        const qint64 before = bench.clock.now();
        MainForm->SpeedButton2->click();
        QCOMPARE(bench.messages.texts, QStringList{"Модем отключен"});
        QCOMPARE(bench.modem.received(),
                 "ATD" + kTelephone.toLatin1() + '\r' + requests.join("").toLatin1() + "+++ATH0\r");
        QCOMPARE(MainForm->Label1->text(), QStringLiteral("Кладу трубку"));
        QVERIFY(!bench.modem.online());
        QVERIFY(bench.idle());
        // 1 s, the escape's answer, 2 s, the hang-up's answer: 800 ms polls,
        // all twenty of them twice when the modem stays silent. An answer
        // ends a wait at the first poll that finds it; on a busy machine the
        // test modem's thread may miss a poll or two of the stepped clock.
        const qint64 took = bench.clock.now() - before;
        if (modemAnswers)
            QVERIFY(took < 1000 + 200 + 5 * 800 + 2000 + 200 + 5 * 800);
        else
            QCOMPARE(took, 1000 + 200 + 20 * 800 + 2000 + 200 + 20 * 800);

        bench.messages.texts.clear();
        MainForm->SpeedButton2Click();
        QCOMPARE(bench.messages.texts, QStringList{"Модемы не соеденены"});
        QVERIFY(MainForm->FormClose());

        // Without the modems the modem subscriber is not polled at all.
        bench.messages.texts.clear();
        MainForm->Button1->click();
        QCOMPARE(bench.messages.texts, QStringList{"Модемы не соеденены"});
        QCOMPARE(bench.meter.requests(), requests);
        QVERIFY(bench.idle());

        // The next subscriber's meter sits on the line directly: its poll
        // runs at the meter's 1200 Bd and two stop bits again.
        QVERIFY(bench.addDirectSubscriber());
        QList<PtyLineSettings> lines;
        MainForm->meterLink().setAfterRead([&] { lines << bench.direct.lineSettings(); });
        bench.messages.texts.clear();
        MainForm->Button1->click();
        QCOMPARE(bench.messages.texts, QStringList());
        QVERIFY(!lines.isEmpty());
        for (const PtyLineSettings &l : lines) {
            QCOMPARE(l.baudRate, 1200);
            QVERIFY(l.twoStopBits);
        }
        QCOMPARE(archiveRows("rk87654321", "D").size(), 3);
        QCOMPARE(bench.meter.requests(), requests);
        QVERIFY(bench.idle());
    }

    // While the call is up the port belongs to it: a direct subscriber's poll
    // would read the meter behind the modems under that subscriber's name
    // and close the line beneath the call.
    void directPollWhileConnected()
    {
        Bench bench;
        QVERIFY(bench.start());
        MainForm->SpeedButton1Click();
        QVERIFY(bench.connected());
        bench.choosePollScenario();
        QVERIFY(bench.addDirectSubscriber());
        bench.messages.texts.clear();
        MainForm->Button1->click();
        QCOMPARE(bench.messages.texts, QStringList{"Рзъединитесь от модема"});
        QCOMPARE(bench.modem.received(), "ATD" + kTelephone.toLatin1() + '\r');
        QVERIFY(bench.direct.requests().isEmpty());
        QVERIFY(bench.connected());
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
        QCOMPARE(selectRows("select zavnom from abonent where name=?", {"Школа 5"}).value(0)["zavnom"].toString(),
                 QString());
        QVERIFY(!db::Database::tableExists("rk12345678"));
        MainForm->SpeedButton2Click();
        QVERIFY(bench.idle());
    }

    void refusedBeforeTheLineIsTouched_data()
    {
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<bool>("modemFlag");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("portHeld");
        QTest::addColumn<QString>("message");
        QTest::newRow("no modem") << kTelephone << false << "COM1" << false << "Выберите в НАСТРОЙКАХ   модем";
        QTest::newRow("port held by a poll") << kTelephone << true << "COM1" << true << "Порт  COM1 открыт";
        QTest::newRow("unknown telephone") << "no" << true << "COM1" << false << " Телефон не известен .";
        const QString forbidden =
            QStringLiteral("Номер телефона может содержать только цифры, пробелы и знаки + - ( ) * # , ! @ W P T");
        QTest::newRow("second command after ;") << "123;H0" << true << "COM1" << false << forbidden;
        QTest::newRow("carriage return") << "123\rATH" << true << "COM1" << false << forbidden;
        QTest::newRow("port that cannot open")
            << kTelephone << true << "COM7" << false << "Ошибка при инициализации порта";
    }
    void refusedBeforeTheLineIsTouched()
    {
        QFETCH(QString, telephone);
        QFETCH(bool, modemFlag);
        QFETCH(QString, port);
        QFETCH(bool, portHeld);
        QFETCH(QString, message);
        Bench bench;
        QVERIFY(bench.start(telephone, modemFlag, port));
        MainForm->async = portHeld;
        MainForm->SpeedButton1Click();
        QCOMPARE(bench.messages.texts, QStringList{message});
        QVERIFY(bench.modem.received().isEmpty());
        QVERIFY(!FormGSM->isVisible());
        QCOMPARE(MainForm->async, portHeld);
        MainForm->async = false;
        QVERIFY(bench.idle());
        const SerialSettings line = MainForm->Comm1->settings();
        QCOMPARE(line.baudRate, 1200);
        QCOMPARE(line.stopBits, SerialSettings::StopBits::Two);
        QVERIFY(line.dtr);
        QVERIFY(!line.rts);
    }

    void noSubscriberTable()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        MainForm->SpeedButton1Click();
        QCOMPARE(messages.texts, QStringList{"Не создана база данных абонентов"});
    }
};

QTEST_MAIN(tst_ModemDial)
#include "tst_modemdial.moc"
