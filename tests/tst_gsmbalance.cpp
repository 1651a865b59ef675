// The GSM modem windows: the modem-speed setting and the balance request
// through the real serial-port code and the test modem on a pseudo-terminal.
// The channel's waits run on a clock the test drives.

#include "app/gsmspeedform.h"
#include "app/balanceform.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "testsupport.h"
#include "tools/testmodem.h"
#include "ui_gsmspeedform.h"
#include "ui_balanceform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Lets the UssdOutcome enum travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(TestModem::UssdOutcome)

namespace {
const QString kBalance = QStringLiteral("Баланс: 100.50р. Пакет «Лёгкий»");
// The exact text the balance window must send; the modem's received bytes are this plus a carriage
// return for each write.
const QString kUssdCommand = QStringLiteral("at+cusd=1,\"*100#\"");

// The program with one subscriber on COM1, which leads to the test modem.
struct Bench {
    // Members are built in this order and destroyed in reverse, so forms is torn down before the
    // modem, clock, messages and folder.
    TempDataFolder folder;
    RecordingMessages messages;
    SteppedClock clock;
    TestModem modem;
    std::unique_ptr<FormsFixture> forms;

    // Returns false when no pseudo-terminal is available, which the tests' QVERIFY turns into a
    // failure; otherwise maps COM1 to the modem and COM7 to a path in the temp folder that does
    // not exist, builds the forms and, unless told not to, adds one subscriber on COM1.
    bool start(bool withSubscriber = true)
    {
        QString why;
        if (!modem.start(&why)) {
            qWarning("no pseudo-terminal: %s", qPrintable(why));
            return false;
        }
        IniFile(IniFile::Kind::Rk52).write("Ports", "COM1", modem.slavePath());
        IniFile(IniFile::Kind::Rk52).write("Ports", "COM7", folder.path() + "/no-such-port");
        forms = std::make_unique<FormsFixture>();
        DataModule1->ensureAbonent();
        if (withSubscriber)
            db::Database::exec("insert into abonent (name, adress, port) values (?, ?, ?)",
                               {QStringLiteral("Котельная"), QStringLiteral("Лесная, 1"), QStringLiteral("COM1")});
        MainForm->FormActivate();
        return true;
    }
};

QStringList memoLines(const TForm5 &window)
{
    const QString text = window.ui()->Memo1->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo is returned as an empty
    // list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Runs `act` on the modal window once it shows, then closes it if it is
// still open.
void whileModal(std::function<QDialog *()> window, std::function<void(QDialog *)> act)
{
    // The call that opens the window blocks in the dialog's own event loop, so a zero-delay timer
    // runs act only once that loop spins; the window is fetched at that moment, and closing it
    // afterwards lets the opening call return to the test.
    QTimer::singleShot(0, [=] {
        QDialog *w = window();
        act(w);
        if (w->isVisible())
            w->close();
    });
}
} // namespace

class tst_GsmBalance : public QObject {
    Q_OBJECT
private slots:
    void balance_data()
    {
        QTest::addColumn<TestModem::UssdOutcome>("outcome");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<int>("splitGap");
        QTest::addColumn<QString>("storedSpeed"); // empty: none stored
        QTest::addColumn<int>("baud");
        QTest::addColumn<QStringList>("memo");
        QTest::addColumn<int>("writes");
        // writes is how often the command reached the modem, and atLeastMs is the least time the
        // stepped clock must have advanced.
        QTest::addColumn<qint64>("atLeastMs");
        using O = TestModem::UssdOutcome;
        const QStringList failed{"Балланс не удалось получить"};
        // With no speed stored, the line runs at 1200 baud.
        QTest::newRow("answer, no echo") << O::Answer << false << 0 << "" << 1200 << QStringList{kBalance} << 1 << 0LL;
        // The echo's quoted code and the 0 in it are neither OK nor the answer.
        QTest::newRow("answer after an echo")
            << O::Answer << true << 0 << "9600" << 9600 << QStringList{kBalance} << 1 << 0LL;
        // A stored 2400 is expected to give a 4800-baud line; a non-zero splitGap breaks the
        // answer over separate reads.
        QTest::newRow("answer split across reads")
            << O::Answer << false << 40 << "2400" << 4800 << QStringList{kBalance} << 1 << 0LL;
        QTest::newRow("ERROR") << O::Error << true << 0 << "" << 1200 << QStringList{"Команда недоступна.", "ERROR"}
                               << 1 << 0LL;
        // With no answer, or only OK, the command is sent a second time and the window gives up
        // with the failure line; the clock shows at least 20 000 or 40 000 ms of waiting.
        QTest::newRow("silence") << O::Silence << false << 0 << "" << 1200 << failed << 2 << 20'000LL;
        QTest::newRow("OK, then nothing") << O::OkOnly << false << 0 << "" << 1200 << failed << 2 << 40'000LL;
    }
    void balance()
    {
        QFETCH(TestModem::UssdOutcome, outcome);
        QFETCH(bool, echo);
        QFETCH(int, splitGap);
        QFETCH(QString, storedSpeed);
        QFETCH(int, baud);
        QFETCH(QStringList, memo);
        QFETCH(int, writes);
        QFETCH(qint64, atLeastMs);
        Bench bench;
        QVERIFY(bench.start());
        if (!storedSpeed.isEmpty())
            QVERIFY(IniFile(IniFile::Kind::Rk52).write("GSM", "V", storedSpeed));
        bench.modem.setUssdOutcome(outcome, kBalance);
        bench.modem.setEcho(echo);
        bench.modem.setSplitGap(splitGap);

        TForm5 window(MainForm);
        window.port = QStringLiteral("COM1");
        // The asserts below expect the whole request, waits included, to be over when click()
        // returns, since the waits run on the stepped clock.
        window.ui()->Button1->click();

        QCOMPARE(memoLines(window), memo);
        QCOMPARE(bench.modem.commands(), QStringList(writes, kUssdCommand));
        // Each write ends in a carriage return, and nothing else went to the modem.
        QCOMPARE(bench.modem.received(), (kUssdCommand + '\r').toLatin1().repeated(writes));
        QVERIFY(bench.clock.now() >= atLeastMs);
        // No message box came up for any outcome; the answer or the failure goes only to the memo.
        QVERIFY(bench.messages.texts.isEmpty());
        QVERIFY(window.ui()->Button1->isEnabled());
        QVERIFY(!window.ui()->Button3->isEnabled());
        // Afterwards the window holds no open channel, Button1 is enabled again and Button3 is
        // disabled.
        QVERIFY(!window.gsm);
        const PtyLineSettings line = bench.modem.lineAtLastCommand();
        QCOMPARE(line.baudRate, baud);
        QVERIFY(line.twoStopBits);
    }

    void cancel()
    {
        Bench bench;
        QVERIFY(bench.start());
        bench.modem.setUssdOutcome(TestModem::UssdOutcome::OkOnly);
        TForm5 window(MainForm);
        window.port = QStringLiteral("COM1");
        // Called whenever the stepped clock waits; from 3000 ms on it presses Button3 while it is
        // enabled, and the asserts below expect the wait to end before 4000 ms with a single
        // command sent.
        bench.clock.onPause = [&](qint64 now) {
            if (now >= 3000 && window.ui()->Button3->isEnabled())
                window.ui()->Button3->click();
        };
        window.ui()->Button1->click();
        QCOMPARE(memoLines(window), QStringList{"OK, ожидаем получение балланса."});
        QVERIFY(bench.clock.now() < 4000);
        QCOMPARE(bench.modem.commands().size(), 1);
        QVERIFY(window.ui()->Button1->isEnabled());
        QVERIFY(!window.ui()->Button3->isEnabled());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString badCode =
            QStringLiteral("Номер для определения балланса может содержать только цифры и знаки * и #");
        const QString badPort = QStringLiteral("Выберите нужный COM - порт в настройках программы");
        // A code holding anything but digits, * and # is refused before the port is touched, so a
        // second command or a closing quote never reaches the modem; an empty code is refused too.
        QTest::newRow("second command after ;") << "COM1"
                                                << "*100#;+CMGD=1" << badCode;
        QTest::newRow("quote ends the code") << "COM1"
                                             << "*100#\",15\r" << badCode;
        QTest::newRow("empty code") << "COM1"
                                    << "" << badCode;
        // COM10 gets the same port message as an empty port.
        QTest::newRow("COM10") << "COM10"
                               << "*100#" << badPort;
        QTest::newRow("no port") << ""
                                 << "*100#" << badPort;
        // Bench maps COM7 to a missing path, so opening the port fails.
        QTest::newRow("port that cannot open") << "COM7"
                                               << "*100#"
                                               << "Ошибка в иницилизации порта !!!";
    }
    void refused()
    {
        QFETCH(QString, port);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Bench bench;
        QVERIFY(bench.start());
        TForm5 window(MainForm);
        window.port = port;
        window.ui()->Edit1->setText(code);
        window.ui()->Button1->click();
        QCOMPARE(bench.messages.texts, QStringList{message});
        // In every refusal nothing at all was written to the modem.
        QVERIFY(bench.modem.received().isEmpty());
        QVERIFY(window.ui()->Button1->isEnabled());
        QVERIFY(!window.ui()->Button3->isEnabled());
    }

    void balanceWindowOpening()
    {
        Bench bench;
        QVERIFY(bench.start(false));
        // With no subscriber, the menu command only shows its message; no window opens, since none
        // is scheduled to be closed.
        MainForm->N14Click();
        QCOMPARE(bench.messages.texts, QStringList{"Выставьте в настройках у абонента номер COM-порта."});

        db::Database::exec("insert into abonent (name, adress, port) values (?, ?, ?)",
                           {"Котельная", "Лесная, 1", "COM1"});
        // Refreshing and moving to the first row makes the new subscriber the current one, and the
        // window takes that subscriber's port.
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        TForm5 *startUp = Form5;
        QString caption, port, code;
        whileModal([] { return Form5; },
                   [&](QDialog *w) {
                       caption = w->windowTitle();
                       port = Form5->port;
                       code = Form5->ui()->Edit1->text();
                   });
        MainForm->N14Click();
        QCOMPARE(caption, QStringLiteral("Проверка балланса"));
        QCOMPARE(port, QStringLiteral("COM1"));
        QCOMPARE(code, QStringLiteral("*100#"));
        // The window object created at start-up is reused, not replaced.
        QCOMPARE(Form5, startUp);
    }

    void speedWindow()
    {
        Bench bench;
        QVERIFY(bench.start());
        TForm1 *startUp = Form1;
        QString shown;
        bool staysOpen = false;
        whileModal([] { return Form1; },
                   [&](QDialog *w) {
                       shown = Form1->ui()->ComComboBox1->currentText();
                       // A speed that the list does not hold is refused with a message and the
                       // window stays open; the next choice, 19200, is stored under GSM/V.
                       Form1->ui()->ComComboBox1->setCurrentText("Custom");
                       Form1->ui()->Button1->click();
                       staysOpen = w->isVisible();
                       Form1->ui()->ComComboBox1->setCurrentText("19200");
                       Form1->ui()->Button1->click();
                   });
        MainForm->N13Click();
        QCOMPARE(shown, QStringLiteral("1200"));
        QVERIFY(staysOpen);
        QCOMPARE(bench.messages.texts, QStringList{"Выбрана непонятная скорость соединения"});
        QCOMPARE(IniFile(IniFile::Kind::Rk52).read("GSM", "V").toString(), QStringLiteral("19200"));
        // Form1 too is reused across openings.
        QCOMPARE(Form1, startUp);

        // The stored value comes back; "Выход" stores nothing.
        whileModal([] { return Form1; },
                   [&](QDialog *) {
                       shown = Form1->ui()->ComComboBox1->currentText();
                       Form1->ui()->ComComboBox1->setCurrentText("300");
                       Form1->ui()->Button2->click();
                   });
        MainForm->N13Click();
        QCOMPARE(shown, QStringLiteral("19200"));
        // GsmModemSpeed::text() reads the same stored value the window shows.
        QCOMPARE(GsmModemSpeed::text(), QStringLiteral("19200"));

        // A stored text the list does not hold leaves the design choice.
        QVERIFY(IniFile(IniFile::Kind::Rk52).write("GSM", "V", "12345"));
        whileModal([] { return Form1; }, [&](QDialog *) { shown = Form1->ui()->ComComboBox1->currentText(); });
        MainForm->N13Click();
        QCOMPARE(shown, QStringLiteral("9600"));
    }
};

QTEST_MAIN(tst_GsmBalance)
#include "tst_gsmbalance.moc"
