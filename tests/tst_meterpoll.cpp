// The poll without a window: a request, a host in memory and the test meter
// of version 3.7 on a pseudo-terminal, reached through the real serial
// code. What the window adds (its controls read into the request, its
// gauge, grid and buttons) is tst_poll's.

#include "data/datamodule.h"
#include "link/serialmeterexchange.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/qtserialdevice.h"
#include "poll/poll.h"
#include "pollscenario.h"
#include "sqlrows.h"
#include "testsupport.h"

#include <QTest>
#include <functional>

using namespace pollscenario;

namespace {
QList<QVariantMap> archiveRows(const QString &type)
{
    return selectRows("select * from rk12345678 where type=? order by tdate, thour", {type});
}

// Records what the poll reports; holds the stop box and the hour range.
class RecordingHost final : public PollHost {
public:
    void showStatus(const QString &text) override
    {
        status = text;
        if (onStatus)
            onStatus();
    }
    void stepProgress() override { ++value; }
    void resetProgress() override { value = 0; }
    void setProgress(int v, int maximum) override
    {
        value = v;
        maximums << maximum;
    }
    int progress() const override { return value; }
    void setProgress(int v) override { value = v; }
    bool stopRequested() override { return stop; }
    void clearStop() override { stop = false; }
    int firstHour() override { return first; }
    int lastHour() override { return last; }
    void pump() override {}
    void setGaugeAlarm(bool) override {}
    void showVersionColumns(bool) override {}
    void setHeatTitles(bool, bool) override {}
    void setVariant(int) override {}
    void setZavnom(const QString &) override {}
    void pollStarted() override { events << QStringLiteral("started"); }
    void showRows(const QList<QVariantMap> &r) override { rows = r; }
    void pollEnded(bool resetGauge) override
    {
        events << (resetGauge ? QStringLiteral("ended") : QStringLiteral("ended, gauge kept"));
    }

    QStringList events;
    QList<QVariantMap> rows;
    QList<int> maximums;
    QString status = QStringLiteral("unset");
    std::function<void()> onStatus;
    int value = 0;
    bool stop = false;
    int first = 1, last = 3;
};

// One subscriber and the scenario's meter on a pty; the request asks for
// both archives of 15-17 May 2023, hours 1-3.
struct Rig {
    Rig()
    {
        started = startMeter(meter, &why);
        line.setSettings(SerialSettings{});
        exchange.setSilenceTimeouts(150, 450);
        db::Database::createIfMissing(TDataModule1::kAbonent, TDataModule1::abonentDef());
        addSubscriber("Школа 5", "ул. Мира, 1", {{"nomer", kNomer}, {"port", meter.slavePath()}});
        request.name = "Школа 5";
        request.adress = "ул. Мира, 1";
        request.line.nomer = kNomer;
        request.line.port = meter.slavePath();
        request.first = QDate(2023, 5, 15);
        request.last = QDate(2023, 5, 17);
        request.daily = true;
        request.hourly = true;
    }

    TempDataFolder folder;
    RecordingMessages messages;
    // The meter outlives the line, so the port lets go of the pty first.
    TestMeter meter;
    QtSerialDevice line;
    SerialMeterExchange exchange{line, [] { return false; }};
    RecordingHost host;
    Poll poll{line, exchange, host};
    PollRequest request;
    QString why;
    bool started = false;
};

#define START_RIG(rig)                                                                                                 \
    Rig rig;                                                                                                           \
    if (!rig.started)                                                                                                  \
        QSKIP(qPrintable("no pseudo-terminal: " + rig.why));
} // namespace

class tst_MeterPoll : public QObject {
    Q_OBJECT
private slots:
    void wholePoll()
    {
        START_RIG(rig)
        const std::optional<MeterIdentity> meter = rig.poll.run(rig.request);
        QCOMPARE(rig.messages.texts, QStringList());
        QVERIFY(meter);
        QCOMPARE(meter->v, 37);
        QCOMPARE(rig.host.events, (QStringList{"started", "ended"}));
        QVERIFY(!rig.line.isOpen());
        // Identification, the daily dates and the hourly hours, then the merge.
        QCOMPARE(rig.host.maximums.mid(0, 3), (QList<int>{Poll::kIdentSteps, 4, 3 * 4}));
        QCOMPARE(rig.host.status, QString());

        QCOMPARE(rig.host.rows.size(), 9);
        QCOMPARE(archiveRows("D").size(), 3);
        QCOMPARE(archiveRows("H").size(), 6);
        QVERIFY(!db::Database::tableExists("atmp"));
        QCOMPARE(selectRows("select * from S12345678").value(0)["M1"].toDouble(), 3001234.5);
        const auto shetchik = selectRows("select * from shetchik");
        QCOMPARE(shetchik.size(), 1);
        QCOMPARE(shetchik[0]["nvers"].toString(), QStringLiteral("3.7"));
        QCOMPARE(selectRows("select zavnom from abonent")[0]["zavnom"].toString(), kSerial);
        QCOMPARE(fileBytes(DataFolder::file("rk52m12345678.txt")), fileBytes(KERBO_TEST_DATA "/rk52m_v37_poll.txt"));
    }

    // Refused before the line is touched: the exact message, no request,
    // nothing held or stored.
    void refusedBeforeTheLine_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("controller without a line")
            << "controller"
            << "У абонента не указан номер линии контроллера связи (от 1 до 13): укажите его в настройке абонента";
        QTest::newRow("modems not connected") << "modem"
                                              << "Модемы не соеденены";
        QTest::newRow("direct line under a modem call") << "call"
                                                        << "Рзъединитесь от модема";
        QTest::newRow("dates reversed") << "dates"
                                        << "Неправильно выбраны даты";
        QTest::newRow("no archive kind") << "kinds"
                                         << "Укажите  какие архивы надо прочитать";
        QTest::newRow("hours reversed") << "hours"
                                        << "Неправильно выбраны часы";
        QTest::newRow("port missing") << "port"
                                      << "Ошибка в иницилизации порта";
    }
    void refusedBeforeTheLine()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        START_RIG(rig)
        PollRequest &r = rig.request;
        if (setup == "controller") {
            r.line.kc = true;
        } else if (setup == "modem") {
            r.line.modem = true;
        } else if (setup == "call") {
            r.modemsConnected = true;
        } else if (setup == "dates") {
            std::swap(r.first, r.last);
        } else if (setup == "kinds") {
            r.daily = r.hourly = false;
        } else if (setup == "hours") {
            rig.host.first = 3;
            rig.host.last = 2;
        } else {
            r.line.port = rig.folder.path() + "/no-such-port";
        }
        QVERIFY(!rig.poll.run(r));
        QCOMPARE(rig.messages.texts, QStringList{message});
        QVERIFY(rig.meter.requests().isEmpty());
        QVERIFY(rig.host.events.isEmpty());
        QVERIFY(!rig.line.isOpen());
        QVERIFY(!db::Database::tableExists("rk12345678"));
    }

    // A controller on the line, or the collector mode: replies come without
    // echo; the channel select goes out only outside the collector mode,
    // which needs no controller line.
    void linesWithoutEcho_data()
    {
        QTest::addColumn<bool>("collector");
        QTest::addColumn<int>("controllerLine");
        QTest::addColumn<QStringList>("selects");
        QTest::newRow("controller, line 3") << false << 3 << QStringList{"#2A"};
        QTest::newRow("collector mode") << true << 0 << QStringList{};
    }
    void linesWithoutEcho()
    {
        QFETCH(bool, collector);
        QFETCH(int, controllerLine);
        QFETCH(QStringList, selects);
        START_RIG(rig)
        rig.meter.setEcho(false);
        rig.meter.setControllerLine(controllerLine);
        rig.request.line.kc = !collector;
        rig.request.line.nomerks = controllerLine;
        rig.request.collectorMode = collector;
        QVERIFY(rig.poll.run(rig.request));
        QCOMPARE(rig.messages.texts, QStringList());
        QCOMPARE(rig.meter.channelSelects(), selects);
        QCOMPARE(archiveRows("D").size(), 3);
        QCOMPARE(archiveRows("H").size(), 6);
    }

    // The stop box during the identification ends the poll without a word;
    // nothing is stored and the line is closed.
    void stopDuringIdentification()
    {
        START_RIG(rig)
        rig.exchange.setAfterRead([&rig] {
            if (rig.meter.requests().size() == 4)
                rig.host.stop = true;
        });
        QVERIFY(!rig.poll.run(rig.request));
        QCOMPARE(rig.messages.texts, QStringList());
        QCOMPARE(rig.meter.requests().size(), 4);
        QCOMPARE(rig.host.events, (QStringList{"started", "ended"}));
        QVERIFY(!rig.line.isOpen());
        QCOMPARE(selectRows("select zavnom from abonent")[0]["zavnom"].toString(), QString());
        QVERIFY(!db::Database::tableExists("rk12345678"));
    }

    // The hours are asked as the reading goes: the last hour raised once
    // the hourly reading has begun counts from then on.
    void hoursFollowTheHost()
    {
        START_RIG(rig)
        rig.request.daily = false;
        rig.host.last = 1;
        rig.host.onStatus = [&rig] { rig.host.last = 3; };
        QVERIFY(rig.poll.run(rig.request));
        QCOMPARE(archiveRows("H").size(), 6);
    }

    // A modem line is open before the poll and stays open after it.
    void modemLineStaysOpen()
    {
        START_RIG(rig)
        rig.request.line.modem = true;
        rig.request.modemsConnected = true;
        rig.line.setPortName(rig.meter.slavePath());
        QVERIFY(rig.line.open());
        QVERIFY(rig.poll.run(rig.request));
        QCOMPARE(rig.messages.texts, QStringList());
        QVERIFY(rig.line.isOpen());
        QCOMPARE(archiveRows("D").size(), 3);
        rig.line.close();
    }

    // An unexpected failure after the identification (the scratch table
    // cannot be made) is said, the line closed and the host told; the
    // meter identified is still handed back.
    void failureAfterTheIdentification()
    {
        START_RIG(rig)
        db::Database::exec("create view atmp as select 1 as x");
        const std::optional<MeterIdentity> meter = rig.poll.run(rig.request);
        QVERIFY(meter);
        QCOMPARE(meter->zavnom, kSerial);
        QCOMPARE(rig.messages.texts.size(), 1);
        QVERIFY(rig.messages.texts[0].startsWith("Поймано исключение: "));
        QCOMPARE(rig.host.events, (QStringList{"started", "ended"}));
        QVERIFY(!rig.line.isOpen());
    }
};

QTEST_GUILESS_MAIN(tst_MeterPoll)
#include "tst_meterpoll.moc"
