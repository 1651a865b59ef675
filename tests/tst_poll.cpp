// The whole poll of a version 3.7 meter through the main window, over an
// in-process meter: archive and integral rows, the data file, the grid and
// the idle state after success and after every failure.

#include "app/main.h"
#include "app/modul.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "pollfakes.h"
#include "pollscenario.h"
#include "sqlrows.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

using namespace pollscenario;

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QVariantMap> archiveRows(const QString &type)
{
    return selectRows("select * from rk12345678 where type=? order by tdate, thour", {type});
}

// The main window with one subscriber, the scenario's meter on the line.
struct PollRig {
    PollRig() : line(memory, kNomer)
    {
        fill(memory);
        MainForm->FormActivate();
        db::Database::exec("insert into abonent (name, adress, nomer, port, kc, modem) values (?, ?, ?, ?, 'false', 'false')",
                           {"Школа 5", "ул. Мира, 1", kNomer, "ttyS0"});
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        MainForm->pollLine = &line;
        MainForm->meterIdentifier = &identifier;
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
    QString dataFile() const { return DataFolder::file("rk52m12345678.txt"); }

    void verifyIdle(int expectedCloses) const
    {
        QVERIFY(MainForm->Button1->isEnabled());
        QVERIFY(MainForm->Button2->isEnabled());
        QVERIFY(MainForm->Button3->isEnabled());
        QVERIFY(MainForm->CheckBox3->isHidden());
        QVERIFY(!MainForm->CheckBox3->isChecked());
        QCOMPARE(MainForm->CGauge1->value(), 0);
        QVERIFY(!line.isOpen);
        QCOMPARE(line.closes, expectedCloses);
        QVERIFY(!db::Database::tableExists("atmp") || selectRows("select * from atmp").isEmpty());
    }

    TempDataFolder folder;
    RecordingMessages messages;
    FormsFixture forms;
    MeterMemory memory;
    FakePollLine line;
    FakeIdentifier identifier;
};
} // namespace

class tst_Poll : public QObject {
    Q_OBJECT
private slots:
    void wholePoll()
    {
        PollRig rig;
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        rig.verifyIdle(1);
        QCOMPARE(rig.line.opened, QStringList{"ttyS0"});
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
        QCOMPARE(days[0]["P2"].toDouble(), 0.3);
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
        QCOMPARE(hours[0]["P1"].toDouble(), 0.4);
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

    // A later poll of overlapping dates rewrites a changed day and adds new
    // days and hours, but never rewrites a stored hour.
    void overlappingPoll()
    {
        PollRig rig;
        MainForm->Button1->click();
        RecordV3 d17 = daily(17);
        d17.M1 = 7.5f;
        writeDailyV3(rig.memory, QDate(2023, 5, 17), d17);
        writeDailyV3(rig.memory, QDate(2023, 5, 18), daily(18));
        RecordV3 h = hourly(17, 1);
        h.M1 = 1.0f;
        writeHourlyV3(rig.memory, QDate(2023, 5, 17), 1, h);
        writeHourlyV3(rig.memory, QDate(2023, 5, 18), 1, hourly(18, 1));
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
        rig.verifyIdle(2);
    }

    // Checks before the line is opened: the exact message, the line left
    // alone, nothing stored.
    void refusedBeforeTheLine_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("no subscriber") << "empty" << "Нет абонентов в базе данных";
        QTest::newRow("dates reversed") << "dates" << "Неправильно выбраны даты";
        QTest::newRow("no archive kind") << "kinds" << "Укажите  какие архивы надо прочитать";
        QTest::newRow("modems not connected") << "modem" << "Модемы не соеденены";
        QTest::newRow("port missing") << "port" << "Ошибка в иницилизации порта";
    }
    void refusedBeforeTheLine()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        PollRig rig;
        if (setup == "empty") {
            db::Database::exec("delete from abonent");
            DataModule1->QueryTable1->refresh();
        } else if (setup == "dates") {
            rig.choose(QDate(2023, 5, 17), QDate(2023, 5, 15), true, true);
        } else if (setup == "kinds") {
            rig.choose(QDate(2023, 5, 15), QDate(2023, 5, 17), false, false);
        } else if (setup == "modem") {
            db::Database::exec("update abonent set modem='true'");
            DataModule1->QueryTable1->refresh();
        } else {
            rig.line.opens = false;
        }
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList{message});
        QCOMPARE(rig.identifier.calls, 0);
        QVERIFY(rig.line.link.requests.isEmpty());
        rig.verifyIdle(0);
        QVERIFY(!db::Database::tableExists("rk12345678"));
    }

    // The identification ends the poll: the port the poll opened is closed
    // and nothing is written.
    void identificationEndsThePoll()
    {
        PollRig rig;
        rig.identifier.result.reset();
        MainForm->Button1->click();
        rig.verifyIdle(1);
        QVERIFY(!db::Database::tableExists("S12345678"));
        QVERIFY(!QFile::exists(rig.dataFile()));
    }

    // An unexpected failure part-way (here the scratch table cannot be
    // made) is shown and the window still goes idle with the port closed.
    void failurePartWay()
    {
        PollRig rig;
        db::Database::exec("create view atmp as select 1 as x");
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts.size(), 1);
        QVERIFY(rig.messages.texts[0].startsWith("Поймано исключение: "));
        QVERIFY(MainForm->FormClose());
        rig.verifyIdle(1);
    }

    // Stop during the daily reading: the hourly reading does not start; the
    // days read so far are stored and written to the file.
    void stopDuringDailyReading()
    {
        PollRig rig;
        rig.line.link.fault = [](const QString &request, int) -> std::optional<QString> {
            if (request == MeterRequest(kNomer, 0x1000 + 4 * 0x400 + 15 * 32, 'J')) // 16 May
                MainForm->CheckBox3->setChecked(true);
            return std::nullopt;
        };
        MainForm->Button1->click();
        QCOMPARE(archiveRows("D").size(), 2);
        QCOMPARE(archiveRows("H").size(), 0);
        for (const QString &request : rig.line.link.requests)
            QVERIFY(!request.startsWith(" @05B") && !request.startsWith(" @05C")); // no hourly address
        const QByteArray file = fileBytes(rig.dataFile());
        QVERIFY(file.contains("16.05.2023\r\n"));
        QVERIFY(!file.contains("17.05.2023"));
        QVERIFY(file.endsWith("chas. archiv\r\n"));
        rig.verifyIdle(1);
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
        PollRig rig;
        rig.choose(QDate(2023, 5, 15), QDate(2023, 5, 15), true, false);
        MainForm->Button1->click();
        QCOMPARE(archiveRows("D").size(), 1);
        const QDate d16(2023, 5, 16);
        if (fault == "erased") {
            writeDailyRawV3(rig.memory, d16, QByteArray(32, char(0xFF)));
        } else if (fault == "year") {
            writeDailyRawV3(rig.memory, d16, encodeRecordV3(0x22, daily(16)));
        } else {
            RecordV3 r = daily(16);
            r.M2 = 4294967296.0f;
            writeDailyV3(rig.memory, d16, r);
        }
        rig.choose(QDate(2023, 5, 15), QDate(2023, 5, 17), true, false);
        MainForm->Button1->click();
        QCOMPARE(rig.messages.texts, QStringList());
        const auto days = archiveRows("D");
        QCOMPARE(days.size(), 2);
        QCOMPARE(db::asDate(days[0]["tdate"]), QDate(2023, 5, 15));
        QCOMPARE(db::asDate(days[1]["tdate"]), QDate(2023, 5, 17));
        QVERIFY(!fileBytes(rig.dataFile()).contains("16.05.2023"));
        rig.verifyIdle(2);
    }

    void countDays()
    {
        TempDataFolder folder;
        FormsFixture forms;
        MainForm->DateTimePicker1->setDate(QDate(2023, 5, 15));
        MainForm->DateTimePicker2->setDate(QDate(2023, 5, 15));
        QCOMPARE(MainForm->CountDays(), 2);
        MainForm->DateTimePicker2->setDate(QDate(2023, 5, 17));
        QCOMPARE(MainForm->CountDays(), 4);
        MainForm->DateTimePicker1->setDate(QDate(2023, 5, 18));
        QCOMPARE(MainForm->CountDays(), 1);
    }
};

QTEST_MAIN(tst_Poll)
#include "tst_poll.moc"
