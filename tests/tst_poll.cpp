// The whole poll of a version 3.7 meter through the main window and the real
// serial code, against the test meter on a pseudo-terminal: archive and
// integral rows, the data file, the grid and the idle state after success
// and after every failure.

#include "app/main.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "poll/poll.h"
#include "pollscenario.h"
#include "sqlrows.h"
#include "testsupport.h"
#include "tools/identimage.h"
#include "tools/testmeter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <functional>

using namespace pollscenario;

namespace {
QList<QVariantMap> archiveRows(const QString &type)
{
    return selectRows("select * from rk12345678 where type=? order by tdate, thour", {type});
}

// The main window with one subscriber and the scenario's meter on a pty.
struct PollRig {
    PollRig()
    {
        QString why;
        started = startMeter(meter, &why);
        if (!started)
            qWarning("no pseudo-terminal: %s", qPrintable(why));
        MainForm->FormActivate();
        db::Database::exec(
            "insert into abonent (name, adress, nomer, port, kc, modem) values (?, ?, ?, ?, 'false', 'false')",
            {"Школа 5", "ул. Мира, 1", kNomer, meter.slavePath()});
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        // A silent meter costs milliseconds here.
        MainForm->meterLink().setSilenceTimeouts(150, 450);
        choose(QDate(2023, 5, 15), QDate(2023, 5, 17), true, true);
        MainForm->CSpinEdit1->setValue(1);
        MainForm->CSpinEdit2->setValue(3);
    }
    void choose(const QDate &d1, const QDate &d2, bool daily, bool hourly)
    {
        MainForm->DateTimePicker1->setDate(d1);
        MainForm->DateTimePicker2->setDate(d2);
        MainForm->CheckBox1->setChecked(daily);
        MainForm->CheckBox2->setChecked(hourly);
    }
    void edit(const std::function<void(MeterMemory &)> &change) { meter.editMemory(change); }
    QString dataFile() const { return DataFolder::file("rk52m12345678.txt"); }

    // The number-mismatch message leaves the gauge where it stands.
    void verifyIdle(bool gaugeReset = true) const
    {
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->Button2->isEnabled());
        QVERIFY(MainForm->Button3->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
        QVERIFY(!MainForm->CheckBox3->isChecked());
        if (gaugeReset)
            QCOMPARE(MainForm->CGauge1->value(), 0);
        QVERIFY(!MainForm->Comm1->isOpen());
        QVERIFY(!MainForm->async);
        QVERIFY(!db::Database::tableExists("atmp") || selectRows("select * from atmp").isEmpty());
        QVERIFY(MainForm->FormClose());
    }

    TempDataFolder folder;
    RecordingMessages messages;
    // The meter outlives the window, so the port lets go of the pty first.
    TestMeter meter;
    FormsFixture forms;
    bool started = false;
};

#define START_RIG(rig)                                                                                                 \
    PollRig rig;                                                                                                       \
    if (!rig.started)                                                                                                  \
        QSKIP("no pseudo-terminal");
} // namespace

class tst_Poll : public QObject {
    Q_OBJECT
private slots:
    void wholePoll()
    {
        START_RIG(rig)
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        rig.verifyIdle();
        QVERIFY(!db::Database::tableExists("atmp"));
        QCOMPARE(DeviceVersion, 37);

        const auto days = archiveRows("D");
        QCOMPARE(days.size(), 3);
        QCOMPARE(db::asDate(days[0]["tdate"]), QDate(2023, 5, 15));
        QCOMPARE(days[0]["thour"].toInt(), 24);
        QCOMPARE(days[0]["Q1"].toDouble(), 27.5);
        QCOMPARE(days[0]["M1"].toDouble(), 1249.5601); // 1249.56 as a float, four decimals
        QCOMPARE(days[0]["M2"].toDouble(), 1245.5);
        QCOMPARE(days[0]["T1"].toDouble(), 81.5);
        QCOMPARE(days[0]["P1"].toDouble(), 0.45);
        QCOMPARE(days[0]["P2"].toDouble(), 0.31);
        QCOMPARE(days[0]["Qk"].toDouble(), 3.25);
        QCOMPARE(days[0]["V"].toDouble(), 123.4);
        QCOMPARE(days[0]["err"].toString(), QStringLiteral("10000001"));
        const auto hours = archiveRows("H");
        QCOMPARE(hours.size(), 6);
        QCOMPARE(db::asDate(hours[0]["tdate"]), QDate(2023, 5, 16));
        QCOMPARE(hours[0]["thour"].toInt(), 1);
        QCOMPARE(hours[0]["Q1"].toDouble(), 0.63); // 0.625, two decimals in the scratch table
        QCOMPARE(hours[0]["M1"].toDouble(), 66.0);
        QCOMPARE(hours[0]["T1"].toDouble(), 70.3);
        QCOMPARE(hours[0]["P1"].toDouble(), 0.45);
        QCOMPARE(hours[5]["thour"].toInt(), 3);

        const auto integral = selectRows("select * from S12345678");
        QCOMPARE(integral.size(), 1);
        QCOMPARE(db::asDate(integral[0]["tdate"]), QDate(2023, 5, 17));
        QCOMPARE(integral[0]["M1"].toDouble(), 3001234.5);
        QCOMPARE(integral[0]["M2"].toDouble(), 1001200.75);
        QCOMPARE(integral[0]["nar"].toString(), QStringLiteral("012345"));
        QCOMPARE(integral[0]["mes"].toString(), QStringLiteral("05.23"));

        const auto meter = selectRows("select * from shetchik");
        QCOMPARE(meter.size(), 1);
        QCOMPARE(meter[0]["nvers"].toString(), QStringLiteral("3.7"));
        QCOMPARE(meter[0]["vnar"].toString(), QStringLiteral("012345"));
        QCOMPARE(selectRows("select zavnom from abonent")[0]["zavnom"].toString(), kSerial);

        QCOMPARE(fileBytes(rig.dataFile()), fileBytes(KERBO_TEST_DATA "/rk52m_v37_poll.txt"));
        QCOMPARE(MainForm->gridModel()->rowCount(), 9);
        QCOMPARE(MainForm->Label1->text(), QString());
    }

    // The records of the worked examples, read over the line and merged:
    // 15 March 2012 (daily) and hour 7 of 15 June 2012 (hourly).
    void workedExamplesThroughTheLine()
    {
        START_RIG(rig)
        rig.edit([](MeterMemory &m) {
            m.writeHex(0x19C0, "12094883000014830000488600004586"
                               "000020032602"
                               "2D1E50810000D2040000");
            m.writeHex(0x9000 + 14 * 0x300 + 6 * 32, "62074883000010810000488600004486"
                                                     "0000BF02C3012D1F248300007B000000");
        });
        rig.choose(QDate(2012, 3, 15), QDate(2012, 3, 15), true, false);
        MainForm->Button1->click();
        rig.choose(QDate(2012, 6, 15), QDate(2012, 6, 15), false, true);
        MainForm->CSpinEdit1->setValue(7);
        MainForm->CSpinEdit2->setValue(7);
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        const QVariantMap d = archiveRows("D").value(0), h = archiveRows("H").value(0);
        QCOMPARE(db::asDate(d["tdate"]), QDate(2012, 3, 15));
        const QList<double> daily{9, 12.5, 100, 80, 0.45, 9.25, 98.5, 55, 0.3, 3.25, 123.4};
        const QList<double> hourly{7, 12.5, 100, 70.3, 0.45, 2.25, 98, 45.1, 0.31, 10.25, 12.3};
        const QStringList columns{"thour", "Q1", "M1", "T1", "P1", "Q2", "M2", "T2", "P2", "Qk", "V"};
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(d[columns[i]].toDouble(), daily[i]);
            QCOMPARE(h[columns[i]].toDouble(), hourly[i]);
        }
        QCOMPARE(d["err"].toString(), QStringLiteral("00000000"));
        QCOMPARE(db::asDate(h["tdate"]), QDate(2012, 6, 15));
        rig.verifyIdle();
    }

    // A later poll of overlapping dates rewrites a changed day and adds new
    // days and hours, but never rewrites a stored hour.
    void overlappingPoll()
    {
        START_RIG(rig)
        MainForm->Button1->click();
        rig.edit([](MeterMemory &m) {
            RecordV3 d17 = daily(17);
            d17.M1 = 7.5f;
            writeDailyV3(m, QDate(2023, 5, 17), d17);
            writeDailyV3(m, QDate(2023, 5, 18), daily(18));
            RecordV3 h = hourly(17, 1);
            h.M1 = 1.0f;
            writeHourlyV3(m, QDate(2023, 5, 17), 1, h);
            writeHourlyV3(m, QDate(2023, 5, 18), 1, hourly(18, 1));
        });
        rig.choose(QDate(2023, 5, 16), QDate(2023, 5, 18), true, true);
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        const auto days = archiveRows("D");
        QCOMPARE(days.size(), 4);
        QCOMPARE(days[1]["M1"].toDouble(), 1250.5601); // 16 May untouched
        QCOMPARE(days[2]["M1"].toDouble(), 7.5);       // 17 May rewritten
        QCOMPARE(db::asDate(days[3]["tdate"]), QDate(2023, 5, 18));
        const auto hours = archiveRows("H");
        QCOMPARE(hours.size(), 7);
        QCOMPARE(hours[3]["M1"].toDouble(), 67.0); // 17 May, hour 1: kept
        QCOMPARE(db::asDate(hours[6]["tdate"]), QDate(2023, 5, 18));
        rig.verifyIdle();
    }

    // Checks before the line is opened: the exact message, the line left
    // alone, nothing stored.
    void refusedBeforeTheLine_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no subscriber") << "empty"
                                       << "Нет абонентов в базе данных";
        QTest::newRow("dates reversed") << "dates"
                                        << "Неправильно выбраны даты";
        QTest::newRow("no archive kind") << "kinds"
                                         << "Укажите  какие архивы надо прочитать";
        QTest::newRow("hours reversed") << "hours"
                                        << "Неправильно выбраны часы";
        QTest::newRow("modems not connected") << "modem"
                                              << "Модемы не соеденены";
        QTest::newRow("port missing") << "port"
                                      << "Ошибка в иницилизации порта";
        QTest::newRow("controller without a line")
            << "controller"
            << "У абонента не указан номер линии контроллера связи (от 1 до 13): укажите его в настройке абонента";
    }
    void refusedBeforeTheLine()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        START_RIG(rig)
        if (setup == "empty") {
            db::Database::exec("delete from abonent");
            DataModule1->QueryTable1->refresh();
        } else if (setup == "dates") {
            rig.choose(QDate(2023, 5, 17), QDate(2023, 5, 15), true, true);
        } else if (setup == "kinds") {
            rig.choose(QDate(2023, 5, 15), QDate(2023, 5, 17), false, false);
        } else if (setup == "hours") {
            MainForm->CSpinEdit1->setValue(3);
            MainForm->CSpinEdit2->setValue(2);
        } else if (setup == "modem") {
            db::Database::exec("update abonent set modem='true'");
            DataModule1->QueryTable1->refresh();
        } else if (setup == "controller") {
            db::Database::exec("update abonent set kc='true', nomerks=0");
            DataModule1->QueryTable1->refresh();
        } else {
            db::Database::exec("update abonent set port='/nonexistent/ttyRK'");
            DataModule1->QueryTable1->refresh();
        }
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList{message});
        QVERIFY(rig.meter.requests().isEmpty());
        rig.verifyIdle();
        QVERIFY(!db::Database::tableExists("rk12345678"));
    }

    // The identification ends the poll after a first good one: its exact
    // message, the port closed, and what the first poll stored untouched.
    void identificationEndsThePoll_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("silent meter answered No") << "silent" << QStringList{"Нет ответа от прибора\r Повторить ?"};
        QTest::newRow("wrong factory number")
            << "number"
            << QStringList{"Прочитан счётчик с другим заводским номером. \nВ базе данных прочитан счётчик 87654321 "
                           ".\nИз прибора прочитан номер : 12345678 "};
    }
    void identificationEndsThePoll()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, messages);
        START_RIG(rig)
        MainForm->Button1->click();
        const QByteArray file = fileBytes(rig.dataFile());
        if (setup == "silent") {
            rig.meter.setNetworkNumber(kNomer + 1);
        } else {
            db::Database::exec("update abonent set zavnom='87654321'");
            DataModule1->QueryTable1->refresh();
        }
        rig.edit([](MeterMemory &m) { writeIntegralsV3(m, IntegralsV3{}); });
        rig.messages.texts.clear();
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, messages);
        rig.verifyIdle(setup != "number");
        QCOMPARE(archiveRows("D").size(), 3);
        QCOMPARE(archiveRows("H").size(), 6);
        QCOMPARE(selectRows("select * from S12345678").value(0)["M1"].toDouble(), 3001234.5);
        QCOMPARE(fileBytes(rig.dataFile()), file);
    }

    // An unexpected failure part-way (here the scratch table cannot be
    // made) is shown and the window still goes idle with the port closed.
    void failurePartWay()
    {
        START_RIG(rig)
        db::Database::exec("create view atmp as select 1 as x");
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts.size(), 1);
        QVERIFY(rig.messages.texts[0].startsWith("Поймано исключение: "));
        QVERIFY(MainForm->FormClose());
        rig.verifyIdle();
    }

    // Stop during the daily reading: the hourly reading does not start; the
    // days read so far are stored and written to the file.
    void stopDuringDailyReading()
    {
        START_RIG(rig)
        // Ticked as the operator would, right after the first block of 16
        // May arrived: the reader stops before the next date.
        const QString day16 = MeterRequest(kNomer, 0x1000 + 4 * 0x400 + 15 * 32, 'J');
        MainForm->meterLink().setAfterRead([&rig, day16] {
            if (rig.meter.requests().value(rig.meter.requests().size() - 1) == day16)
                MainForm->CheckBox3->setChecked(true);
        });
        MainForm->Button1->click();
        QCOMPARE(archiveRows("D").size(), 2);
        QCOMPARE(archiveRows("H").size(), 0);
        for (const QString &request : rig.meter.requests())
            QVERIFY(!request.startsWith(" @05B") && !request.startsWith(" @05C")); // no hourly address
        const QByteArray file = fileBytes(rig.dataFile());
        QVERIFY(file.contains("16.05.2023\r\n"));
        QVERIFY(!file.contains("17.05.2023"));
        QVERIFY(file.endsWith("chas. archiv\r\n"));
        rig.verifyIdle();
    }

    // A scratch table left behind in the old layout (a poll of an older
    // meter that did not end) does not refuse the rows of this one.
    void scratchTableOfAnotherLayout()
    {
        START_RIG(rig)
        db::Database::createTable("atmp", TDataModule1::archiveOldDef());
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        QCOMPARE(archiveRows("D").size(), 3);
        QCOMPARE(archiveRows("H").size(), 6);
    }

    // A modem subscriber with the modems connected: the poll uses the open
    // port and leaves it open.
    void modemLineStaysOpen()
    {
        START_RIG(rig)
        db::Database::exec("update abonent set modem='true'");
        DataModule1->QueryTable1->refresh();
        MainForm->CheckBox4->setChecked(true);
        MainForm->Comm1->setPortName(rig.meter.slavePath());
        QVERIFY(MainForm->Comm1->open());
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        QVERIFY(MainForm->Comm1->isOpen());
        QCOMPARE(archiveRows("D").size(), 3);
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
        MainForm->Comm1->close();
    }

    // A data file that cannot be written is reported; the rows are merged
    // all the same.
    void dataFileNotWritable()
    {
        START_RIG(rig)
        QVERIFY(QDir().mkpath(rig.dataFile()));
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList{"Создайте директорию " + DataFolder::path() + "/"});
        QCOMPARE(archiveRows("D").size(), 3);
        rig.verifyIdle();
    }

    // Records the reader refuses leave no row and no lines; what an earlier
    // poll stored stays.
    void refusedRecords_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("erased") << "erased";
        QTest::newRow("another year") << "year";
        QTest::newRow("value over the limit") << "limit";
    }
    void refusedRecords()
    {
        QFETCH(QString, fault);
        START_RIG(rig)
        rig.choose(QDate(2023, 5, 15), QDate(2023, 5, 15), true, false);
        MainForm->Button1->click();
        QCOMPARE(archiveRows("D").size(), 1);
        const QDate d16(2023, 5, 16);
        rig.edit([&](MeterMemory &m) {
            if (fault == "erased") {
                writeDailyRawV3(m, d16, QByteArray(32, char(0xFF)));
            } else if (fault == "year") {
                writeDailyRawV3(m, d16, encodeRecordV3(0x22, daily(16)));
            } else {
                RecordV3 r = daily(16);
                r.M2 = 4294967296.0f;
                writeDailyV3(m, d16, r);
            }
        });
        rig.choose(QDate(2023, 5, 15), QDate(2023, 5, 17), true, false);
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        const auto days = archiveRows("D");
        QCOMPARE(days.size(), 2);
        QCOMPARE(db::asDate(days[0]["tdate"]), QDate(2023, 5, 15));
        QCOMPARE(db::asDate(days[1]["tdate"]), QDate(2023, 5, 17));
        QVERIFY(!fileBytes(rig.dataFile()).contains("16.05.2023"));
        rig.verifyIdle();
    }

    void countDays()
    {
        QCOMPARE(CountDays(QDate(2023, 5, 15), QDate(2023, 5, 15)), 2);
        QCOMPARE(CountDays(QDate(2023, 5, 15), QDate(2023, 5, 17)), 4);
        QCOMPARE(CountDays(QDate(2023, 5, 18), QDate(2023, 5, 17)), 1);
    }
};

QTEST_MAIN(tst_Poll)
#include "tst_poll.moc"
