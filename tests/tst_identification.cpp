// The identification of a meter: the register sequence with its retries
// on a scripted exchange, and whole identifications through the real
// serial code against the test meter on a pseudo-terminal.

#include "app/main.h"
#include "poll/meteridentification.h"
#include "poll/poll.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "testsupport.h"
#include "tools/identimage.h"
#include "tools/testmeter.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {
// An exchange that answers from a function of the request (nothing: no
// usable reply) and can tick the stop box when a request goes out.
class ScriptedExchange final : public MeterExchange {
public:
    // Maps each request to its reply; returning nothing makes ExchangeWithMeter report failure
    // with an empty reply, which the identification treats as a silent meter.
    std::function<std::optional<QString>(const QString &)> answer;
    // Every request in the order it was sent, so tests can count the tries per register and see
    // where the sequence stopped.
    QStringList requests;
    // Records the request before answering, so a request whose answer throws or returns nothing
    // still counts as sent; the trailing flag is ignored.
    bool ExchangeWithMeter(const QString &request, QString &reply, bool) override
    {
        requests << request;
        const auto a = answer(request);
        reply = a.value_or(QString());
        return a.has_value();
    }
    // Channel selection is not observed on this exchange; the pseudo-terminal tests check it
    // through the test meter instead.
    void SelectControllerChannel(int) override {}
};

// One object serves as both the status display and the stop box, which is why the tests pass it
// twice to MeterIdentification; it keeps the last alarm, progress, variant and factory number and
// drops the column and title calls.
class RecordingStatus final : public IdentStatus, public StopBox {
public:
    // Never asks to stop by default; a test replaces it with a lambda over a captured flag that
    // its exchange can set in mid-sequence.
    std::function<bool()> stop = [] { return false; };
    bool stopRequested() override { return stop(); }
    void setGaugeAlarm(bool a) override { alarm = a; }
    int progress() const override { return value; }
    void setProgress(int v) override { value = v; }
    void showVersionColumns(bool) override {}
    void setHeatTitles(bool, bool) override {}
    void setVariant(int v) override { variant = v; }
    void setZavnom(const QString &z) override { zavnom = z; }
    bool alarm = false;
    int value = 0;
    int variant = 0;
    QString zavnom;
};

// A directory in which no subscriber holds any factory number, so the factory-number check always
// passes in the scripted tests.
class NoSubscribers final : public SubscriberDirectory {
public:
    QList<Entry> findByFactoryNumber(const QString &) override { return {}; }
};

// Good replies (with echo) of a version 3.7 meter for every register.
std::optional<QString> goodReply(const QString &request)
{
    // A fresh memory image on every call: the reply is the request echoed back followed by that
    // register's payload, and the request must be one the parser and the memory know.
    MeterMemory memory;
    writeIdentRegisters(memory, IdentImage{});
    const auto r = parseMeterRequest(request);
    return request + memory.payloadHex(r->address, r->letter).value();
}

// Finds the column bound to the field and returns its horizontal header text; an unknown field
// gives an empty string.
QString gridTitle(const QString &field)
{
    for (int c = 0; c < MainForm->gridColumns.size(); ++c)
        if (MainForm->gridColumns[c].field == field)
            return MainForm->gridModel()->headerData(c, Qt::Horizontal).toString();
    return {};
}

// An unknown field counts as hidden, so a test expecting a shown column fails rather than passing
// by accident.
bool gridColumnShown(const QString &field)
{
    for (int c = 0; c < MainForm->gridColumns.size(); ++c)
        if (MainForm->gridColumns[c].field == field)
            return !MainForm->DBGrid4->isColumnHidden(c);
    return false;
}

// The texts the identification shows the operator; the recording double collects them, and its
// answers list replies to the retry question in turn.
const QString kNoAnswer = QStringLiteral("Нет ответа от прибора\r Повторить ?");
const QString kNotUnderstood = QStringLiteral("Не понятен ответ от прибора");
const QString kErrorInReply = QStringLiteral("Обнаружена ошибка в ответе от прибора");

// A data folder, the windows, one subscriber and a meter on a pty, with
// the main window's port open on it as a direct-line poll leaves it, and
// the poll's request for that subscriber.
struct PollBench {
    TempDataFolder folder;
    RecordingMessages messages;
    // The meter outlives the window: the port must let go of the pty (and
    // its lock) before the pty's number is free for someone else.
    TestMeter meter;
    FormsFixture forms;
    // What the meter will serve: start() writes it into the meter's memory, so a test must change
    // it before calling start().
    IdentImage image;
    PollRequest request;

    // The subscriber row, the meter's network number and the request all use 5, so the requests in
    // kIdentRequests are the ones the meter answers; the empty stored factory number lets the
    // meter's number be taken.
    PollBench()
    {
        DataModule1->ensureAbonent();
        db::Database::exec("insert into abonent (name, adress, zavnom, nomer, modem) values (?, ?, ?, ?, ?)",
                           {"Школа 51", "ул. Мира 1", "", 5, false});
        MainForm->FormActivate();
        meter.setNetworkNumber(5);
        request.line.nomer = 5;
        MainForm->zavnom.clear();
        MainForm->modem = false;
        // Silent meters cost milliseconds here; the real second of silence
        // is shown on the bare line.
        MainForm->meterLink().setSilenceTimeouts(150, 450);
    }

    // Fails with a warning instead of an assertion, so the caller's QVERIFY reports a missing
    // pseudo-terminal as a failed start.
    bool start()
    {
        MeterMemory memory;
        writeIdentRegisters(memory, image);
        meter.setMemory(memory);
        QString why;
        if (!meter.start(&why)) {
            qWarning("no pseudo-terminal: %s", qPrintable(why));
            return false;
        }
        MainForm->Comm1->setPortName(meter.slavePath());
        if (!MainForm->Comm1->open()) {
            qWarning("cannot open %s: %s", qPrintable(meter.slavePath()), qPrintable(MainForm->Comm1->errorString()));
            return false;
        }
        // Puts the window into the state a running poll leaves it in (busy, buttons off, stop box
        // visible, empty gauge of eight steps, one per register) so that verifyEndedEarly can see
        // it undone.
        MainForm->async = true;
        MainForm->Button1->setEnabled(false);
        MainForm->Button3->setEnabled(false);
        MainForm->CheckBox3->show();
        MainForm->CGauge1->setMaximum(8);
        MainForm->CGauge1->setValue(0);
        return true;
    }

    // The defaults match the subscriber row inserted by the constructor, so the lookup finds the
    // bench's own subscriber.
    std::optional<MeterIdentity> identify(const QString &name = "Школа 51", const QString &adress = "ул. Мира 1")
    {
        request.name = name;
        request.adress = adress;
        return MainForm->poll().identify(request);
    }

    // An identification that gives up must hand the window back: port closed, not busy, buttons
    // enabled, stop box hidden, and no end-of-poll request recorded.
    void verifyEndedEarly()
    {
        QVERIFY(!MainForm->Comm1->isOpen());
        QVERIFY(!MainForm->async);
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->Button3->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
        QCOMPARE(messages.endRequests, 0);
    }
};

// The eight register requests for network number 5, in the order the identification sends them;
// the third reads the factory number and the fourth is only sent once that number is accepted.
const QStringList kIdentRequests = {" @05000CK", " @050008K", " @050050J", " @0500D0J",
                                    " @05000DK", " @050015J", " @050040J", " @050041J"};
} // namespace

class tst_Identification : public QObject {
    Q_OBJECT
private slots:
    // versionText reads the first byte as major and minor digits ("39" gives "3.9"); factoryNumber
    // takes one digit from each of the first eight bytes; tcwText shows byte 1E as decimal 30 for
    // variants 1 and 4, "XX" for variant 2, and "5" without padding for 05.
    void decoding()
    {
        QCOMPARE(ident::versionText("3900000000"), QStringLiteral("3.9"));
        QCOMPARE(ident::factoryNumber("01020304050607080000000000000000"), QStringLiteral("12345678"));
        QCOMPARE(ident::tcwText("1E00000000", 1), QStringLiteral("30"));
        QCOMPARE(ident::tcwText("1E00000000", 4), QStringLiteral("30"));
        QCOMPARE(ident::tcwText("1E00000000", 2), QStringLiteral("XX"));
        QCOMPARE(ident::tcwText("0500000000", 1), QStringLiteral("5"));
        QVERIFY(ident::holdsGcalByte("019C0000000000000000000000000000"));
        // A 9 and a C of two different bytes are no Gcal mark.
        QVERIFY(!ident::holdsGcalByte("A9C50000000000000000000000000000"));
        // A 9C that starts at an odd character straddles two bytes and is not a mark.
        QVERIFY(!ident::holdsGcalByte("0" + QString("9C") + QString(29, '0')));
        // The mark is also found in the last bytes, so the whole block is searched.
        QVERIFY(ident::holdsGcalByte("00000000000000000000000000009C00"));
    }

    // Only the factory-number register stays silent: two answered requests, four tries, a message
    // answered with retry, four more tries, a message answered with no, gives 2 + 8 = 10 requests
    // and a reset gauge.
    void silentRegisterAsksAfterFourTries()
    {
        RecordingMessages messages;
        messages.answers = {true, false};
        ScriptedExchange exchange;
        exchange.answer = [](const QString &request) {
            return request.contains("0050J") ? std::nullopt : goodReply(request);
        };
        RecordingStatus status;
        NoSubscribers directory;
        MeterIdentification identification(exchange, status, status, directory);
        const IdentResult r = identification.run({5, false, {}, "a", "b"});
        QVERIFY(!r.identity);
        QVERIFY(r.resetGauge);
        QCOMPARE(messages.texts, (QStringList{kNoAnswer, kNoAnswer}));
        QCOMPARE(exchange.requests.count(" @050050J"), 8);
        QCOMPARE(exchange.requests.size(), 10);
        QVERIFY(status.alarm);
        QCOMPARE(status.value, 0);
        // The variant read from the second register before the failure is still reported.
        QCOMPARE(status.variant, 1);
    }

    // The stop flag is raised while the fourth request goes unanswered, so the sequence ends after
    // that one try without asking the operator; the factory number from the third register has
    // already been shown.
    void stopDuringTheFourthRegister()
    {
        RecordingMessages messages;
        ScriptedExchange exchange;
        RecordingStatus status;
        bool stop = false;
        status.stop = [&] { return stop; };
        exchange.answer = [&](const QString &request) -> std::optional<QString> {
            if (!request.contains("00D0J"))
                return goodReply(request);
            stop = true; // the operator ticks the box while it waits
            return std::nullopt;
        };
        NoSubscribers directory;
        MeterIdentification identification(exchange, status, status, directory);
        const IdentResult r = identification.run({5, false, {}, "a", "b"});
        QVERIFY(!r.identity);
        QVERIFY(messages.texts.isEmpty());
        QCOMPARE(exchange.requests, kIdentRequests.mid(0, 4));
        QCOMPARE(status.zavnom, QStringLiteral("12345678"));
    }

    // Each version runs over all three lines; in these rows version 1.5 shows no flag, variant 2
    // shows no TCW, and only versions from 2.x with a 9C byte in the flag block read as Gcal.
    void identifiesOverTheLine_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("flagBlock");
        QTest::addColumn<QString>("line"); // direct, collector, controller
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("tcw");
        QTest::addColumn<bool>("gcal");

        const QString gcalBlock = "019C0000000000000000000000000000";
        for (const QString line : {"direct", "collector", "controller"}) {
            const QByteArray l = line.toLatin1();
            QTest::newRow(l + ", 1.5") << "15"
                                       << "01" << gcalBlock << line << "XX"
                                       << "30" << false;
            QTest::newRow(l + ", 2.5") << "25"
                                       << "02" << gcalBlock << line << "01"
                                       << "XX" << true;
            QTest::newRow(l + ", 3.7") << "37"
                                       << "04" << gcalBlock << line << "01"
                                       << "30" << true;
        }
        // A version-3 meter with an all-zero flag block: no Gcal mark, so its heat is shown in GJ.
        QTest::newRow("3.9 in GJ") << "39"
                                   << "01" << QString(32, '0') << "direct"
                                   << "XX"
                                   << "30" << false;
    }
    void identifiesOverTheLine()
    {
        QFETCH(QString, version);
        QFETCH(QString, variant);
        QFETCH(QString, flagBlock);
        QFETCH(QString, line);
        QFETCH(QString, flag);
        QFETCH(QString, tcw);
        QFETCH(bool, gcal);

        PollBench bench;
        bench.image.version = version;
        bench.image.variant = variant;
        bench.image.flagBlock = flagBlock;
        // Arbitrary flow-scale codes, checked to arrive unchanged in the identity.
        bench.image.du1 = 0x12;
        bench.image.du2 = 0xA0;
        // The meter echoes requests only on the direct line; collector and controller lines reply
        // without the echo.
        bench.meter.setEcho(line == "direct");
        QVERIFY(bench.start());
        // The window selects channel 3 on the line before identifying; the meter records that
        // selection, checked after the run.
        if (line == "controller") {
            bench.meter.setControllerLine(3);
            MainForm->SelectControllerChannel(3);
        }
        // Any line other than direct goes through a collector.
        bench.request.line.kc = line != "direct";

        const auto id = bench.identify();
        QVERIFY2(id, qPrintable(bench.messages.texts.join(" | ")));
        QVERIFY(bench.messages.texts.isEmpty());
        // "37" becomes "3.7" for display and 37 as a number.
        QCOMPARE(id->version, version.left(1) + "." + version.mid(1));
        QCOMPARE(id->v, version.toInt());
        QCOMPARE(id->variant, variant);
        QCOMPARE(id->heatVariant, variant.toInt());
        QCOMPARE(id->zavnom, QStringLiteral("12345678"));
        QCOMPARE(id->vnar, QStringLiteral("012345"));
        QCOMPARE(id->TCW, tcw);
        QCOMPARE(id->flag, flag);
        QCOMPARE(id->du1, 0x12);
        QCOMPARE(id->du2, 0xA0);
        QCOMPARE(id->gcal, gcal);
        QCOMPARE(MainForm->variant, variant.toInt());
        QCOMPARE(MainForm->zavnom, QStringLiteral("12345678"));
        // Eight registers read, one gauge step each.
        QCOMPARE(MainForm->CGauge1->value(), 8);

        QCOMPARE(bench.meter.requests(), kIdentRequests);
        QCOMPARE(bench.meter.channelSelects(), line == "controller" ? QStringList{"#2A"} : QStringList{});

        // From version 3.0 the grid shows the Qk and V columns and titles Qk with the heat unit;
        // earlier versions leave Qk hidden under its bare field name.
        const bool v3 = version.toInt() >= 30;
        QCOMPARE(gridColumnShown("Qk"), v3);
        QCOMPARE(gridColumnShown("V"), v3);
        QCOMPARE(gridTitle("Q1"), gcal ? QStringLiteral("Q1(Гкал)") : QStringLiteral("Q1(ГДж)"));
        QCOMPARE(gridTitle("Q2"), gcal ? QStringLiteral("Q2(Гкал)") : QStringLiteral("Q2(ГДж)"));
        if (v3)
            QCOMPARE(gridTitle("Qk"), gcal ? QStringLiteral("Qк(Гкал)") : QStringLiteral("Qк(ГДж)"));
        else
            QCOMPARE(gridTitle("Qk"), QStringLiteral("Qk"));
        // A complete identification leaves the port to the poll.
        QVERIFY(MainForm->Comm1->isOpen());
    }

    // Every fault hits register 0x50, the factory-number register; factoryRequests counts its
    // tries, so 1 means no retry, 4 one round of tries, and 8 a round repeated after the operator
    // asked for a retry.
    void faultyReplies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("factoryRequests");

        using K = MeterFault::Kind;
        QTest::newRow("garbled echo") << int(K::GarbledEcho) << -1 << QList<bool>{} << QStringList{kNotUnderstood} << 1;
        QTest::newRow("stray characters before the echo")
            << int(K::ShiftedEcho) << -1 << QList<bool>{} << QStringList{kErrorInReply} << 1;
        QTest::newRow("lower-case hex") << int(K::LowerCaseHex) << -1 << QList<bool>{} << QStringList{kNotUnderstood}
                                        << 1;
        QTest::newRow("short reply") << int(K::ShortReply) << -1 << QList<bool>{false} << QStringList{kNoAnswer} << 4;
        QTest::newRow("extra bytes") << int(K::ExtraBytes) << -1 << QList<bool>{false} << QStringList{kNoAnswer} << 4;
        QTest::newRow("silent, retried once")
            << int(K::Silence) << -1 << QList<bool>{true, false} << QStringList{kNoAnswer, kNoAnswer} << 8;
        // With the fault limited to three replies, the fourth try succeeds within the first round
        // and no message is shown.
        QTest::newRow("silent three times, then answers")
            << int(K::Silence) << 3 << QList<bool>{} << QStringList{} << 4;
    }
    // On any shown message the identification must stop before the fourth register and leave the
    // window as it found it before polling.
    void faultyReplies()
    {
        QFETCH(int, kind);
        QFETCH(int, times);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, factoryRequests);

        PollBench bench;
        QVERIFY(bench.start());
        bench.messages.answers = answers;
        MeterFault fault;
        fault.kind = MeterFault::Kind(kind);
        fault.times = times;
        fault.address = 0x50;
        bench.meter.addFault(fault);

        const auto id = bench.identify();
        QCOMPARE(bench.messages.texts, texts);
        QCOMPARE(bench.meter.requests().count(" @050050J"), factoryRequests);
        if (texts.isEmpty()) {
            QVERIFY(id);
            QCOMPARE(id->zavnom, QStringLiteral("12345678"));
            return;
        }
        QVERIFY(!id);
        QVERIFY(!bench.meter.requests().contains(" @0500D0J"));
        bench.verifyEndedEarly();
        QCOMPARE(MainForm->CGauge1->value(), 0);
        // The variant was read from the second register before the failing third one.
        QCOMPARE(MainForm->variant, 1); // the variant read before stays
    }

    // A version or variant that is hex but not decimal ends the poll with
    // its message; the program goes on.
    void undecimalNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        // A version of "3A" stops after the first request; a variant of "0A" stops after the
        // second, so the version is already applied to the grid, which shows Qk only in the "37"
        // row.
        QTest::newRow("version 3A") << "3A"
                                    << "01"
                                    << "ошибка в переводе числа" << 1;
        QTest::newRow("variant 0A") << "37"
                                    << "0A"
                                    << "Ошибка в переводе числа" << 2;
    }
    void undecimalNumbers()
    {
        QFETCH(QString, version);
        QFETCH(QString, variant);
        QFETCH(QString, text);
        QFETCH(int, requests);
        PollBench bench;
        bench.image.version = version;
        bench.image.variant = variant;
        QVERIFY(bench.start());
        QVERIFY(!bench.identify());
        QCOMPARE(bench.messages.texts, QStringList{text});
        QCOMPARE(bench.meter.requests(), kIdentRequests.mid(0, requests));
        bench.verifyEndedEarly();
        // Qk is shown only when the version had been read and converted before the failure.
        QCOMPARE(gridColumnShown("Qk"), version == "37");
    }

    // gaugeKept is true where the refusal leaves the gauge at the two steps already taken, and
    // false where it is reset to zero.
    void factoryNumberCheck_data()
    {
        QTest::addColumn<QStringList>("holders"); // "name|adress" rows holding 12345678
        QTest::addColumn<QString>("stored");      // the poll's subscriber's stored number
        QTest::addColumn<QString>("text");        // empty: accepted
        QTest::addColumn<bool>("gaugeKept");

        QTest::newRow("no stored number takes the meter's") << QStringList{} << ""
                                                            << "" << false;
        // A stored number that is not eight characters long is replaced by the meter's number
        // instead of being compared with it.
        QTest::newRow("stored number of another length") << QStringList{} << "1234"
                                                         << "" << false;
        QTest::newRow("the subscriber's own number") << QStringList{"Школа 51|ул. Мира 1"} << "12345678"
                                                     << "" << false;
        QTest::newRow("held by another subscriber") << QStringList{"Больница|ул. Ленина 3"} << ""
                                                    << "счётчик с номером : 12345678 записан у абонента Больница\nc "
                                                       "адресом ул. Ленина 3. \nперейдите на этот абонент"
                                                    << false;
        // "Школа 5" is part of "Школа 51" but another subscriber all the same.
        QTest::newRow("held by a subscriber with a shorter name")
            << QStringList{"Школа 5|ул. Мира 1"} << ""
            << "счётчик с номером : 12345678 записан у абонента Школа 5\nc адресом ул. Мира 1. \nперейдите на этот "
               "абонент"
            << false;
        // Two other subscribers holding the same number are reported as a database integrity
        // fault.
        QTest::newRow("held twice") << QStringList{"Больница|ул. Ленина 3", "Школа 7|ул. Мира 7"} << ""
                                    << "Нарушена целостность базы данных" << true;
        QTest::newRow("another meter than the stored one")
            << QStringList{} << "87654321"
            << "Прочитан счётчик с другим заводским номером. \nВ базе данных прочитан счётчик 87654321 .\nИз прибора "
               "прочитан номер : 12345678 "
            << true;
    }
    void factoryNumberCheck()
    {
        QFETCH(QStringList, holders);
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(bool, gaugeKept);

        PollBench bench;
        // The bench's own subscriber gets the number by update, so it stays a single row; any
        // other holder is a new row.
        for (const QString &h : holders) {
            const QStringList na = h.split('|');
            if (na[0] == "Школа 51")
                db::Database::exec("update abonent set zavnom = ? where name = ?", {"12345678", na[0]});
            else
                db::Database::exec("insert into abonent (name, adress, zavnom) values (?, ?, ?)",
                                   {na[0], na[1], "12345678"});
        }
        QVERIFY(bench.start());
        // The stored number is set both in the request and in the window, since the test checks
        // the window's copy afterwards.
        bench.request.line.zavnom = stored;
        MainForm->zavnom = stored;
        const auto id = bench.identify();
        if (text.isEmpty()) {
            QVERIFY2(id, qPrintable(bench.messages.texts.join(" | ")));
            QCOMPARE(MainForm->zavnom, QStringLiteral("12345678"));
            return;
        }
        QVERIFY(!id);
        QCOMPARE(bench.messages.texts, QStringList{text});
        // A refusal leaves the window's factory number as it was stored.
        QCOMPARE(MainForm->zavnom, stored);
        bench.verifyEndedEarly();
        QCOMPARE(MainForm->CGauge1->value(), gaugeKept ? 2 : 0);
    }

    // A failing subscriber lookup is reported and ends the poll like any
    // other refusal; the window does not stay in its polling state.
    void lookupFailure()
    {
        PollBench bench;
        QVERIFY(bench.start());
        // The table is dropped after start(), so the lookup fails while the port is open and the
        // window is busy, which verifyEndedEarly then checks is undone.
        db::Database::dropTable("abonent");
        QVERIFY(!bench.identify());
        QCOMPARE(bench.messages.texts.size(), 1);
        QVERIFY(bench.messages.texts[0].startsWith("Поймано исключение: "));
        bench.verifyEndedEarly();
    }

    // The silence allowed follows the running poll's subscriber, whatever
    // row the navigator has moved to since.
    void modemTimeOutOfThePollsSubscriber()
    {
        // No PollBench here, so the link keeps its default timeouts: 1000 for a direct subscriber
        // and 3000 for a modem one.
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        DataModule1->ensureAbonent();
        db::Database::exec("insert into abonent (name, adress, modem) values (?, ?, ?)", {"Прямой", "1", false});
        db::Database::exec("insert into abonent (name, adress, modem) values (?, ?, ?)", {"Модемный", "2", true});
        MainForm->FormActivate();
        MainForm->modem = DataModule1->QueryTable1->asBool("modem");
        QCOMPARE(MainForm->meterLink().silenceTimeout(), 1000);
        // Moving the navigator to the modem row alone leaves the timeout at 1000; it changes only
        // when the window's modem flag is set.
        DataModule1->QueryTable1->next();
        QVERIFY(DataModule1->QueryTable1->asBool("modem"));
        QCOMPARE(MainForm->meterLink().silenceTimeout(), 1000);
        MainForm->modem = DataModule1->QueryTable1->asBool("modem");
        QCOMPARE(MainForm->meterLink().silenceTimeout(), 3000);
    }
};

QTEST_MAIN(tst_Identification)
#include "tst_identification.moc"
