// "Статистика" and both live statistics windows through the main window,
// the real serial code and the test meter on a pseudo-terminal: the short
// identification, every value line against the scenario, hiding by heat
// variant, sensor states, millions counters, the cold-water page, retries,
// rejected replies and a channel switch in the middle of a reading.

#include "data/datamodule.h"
#include "data/subscribercursor.h"
#include "modalsupport.h"
#include "platform/database.h"
#include "scenariorig.h"
#include "statslaunch.h"
#include "stats/statform.h"
#include "stats/statformm.h"
#include "stats/valueline.h"
#include "tools/meterimage_gen2.h"
#include "tools/meterimage_gen3.h"

#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>

namespace {
// Padding that the expected texts put after "=": 37 spaces on the totals lines (M, Q) and 32 on
// the rate lines (m, q). The three-channel cold-water page builds its own widths inline.
const QString k37(37, QLatin1Char(' '));
const QString k32(32, QLatin1Char(' '));

// The texts of a window's value and state lines by object name.
using Lines = QMap<QString, QString>;
// Collects the text of every ValueLine and of every QLabel whose object name starts with "Label",
// keyed by object name. findChildren searches all descendants. Labels are gathered second, so a
// QLabel with the same object name as a ValueLine replaces that ValueLine's entry.
Lines linesOf(QWidget *w)
{
    Lines out;
    for (ValueLine *l : w->findChildren<ValueLine *>())
        out[l->objectName()] = l->text();
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->objectName().startsWith(QLatin1String("Label")))
            out[l->objectName()] = l->text();
    return out;
}

enum class LineKind { Direct, NoEcho, Controller };

// The rig's subscriber and meter on the chosen kind of line.
void putOnLine(ScenarioRig &rig, LineKind kind)
{
    // Direct returns before any change, so the meter keeps its echo and the abonent rows stay as
    // the scenario made them.
    if (kind == LineKind::Direct)
        return;
    rig.meter.setEcho(false);
    if (kind == LineKind::Controller)
        rig.meter.setControllerLine(3);
    db::Database::exec("update abonent set kc='true', nomerks=3");
    DataModule1->QueryTable1->refresh();
}

// Presses "Статистика" where no window is to open.
void pressStatistics()
{
    // click() blocks while any modal dialog or window runs its own event loop. This timer fires
    // inside that loop every 5 ms and closes whatever modal widget is on top, so the click
    // returns. The timer lives on this stack frame and stops when the function returns.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (QWidget *top = QApplication::activeModalWidget())
            top->close();
    });
    poll.start();
    // This returns only after the whole launch has ended, including every message box shown on the
    // way.
    MainForm->Button2->click();
}

// The lines of each tab of a two-channel window, tab by tab.
QList<Lines> twoChannelTabs(bool *opened)
{
    // The first snapshot is tab 0 as the window opens. Switching to tab 1 makes the window read
    // channel 2 before the second snapshot. The list stays empty if the window never opens. opened
    // must point to a bool.
    QList<Lines> tabs;
    *opened = openStats<TStatForm>([&](TStatForm *w) {
        tabs << linesOf(w);
        w->TabControl1->setCurrentIndex(1);
        tabs << linesOf(w);
    });
    return tabs;
}

// Three snapshots, taken on pages 0, 1 and 2 in that order. Each page is read only when it becomes
// current, so earlier snapshots hold no values for later pages.
QList<Lines> threeChannelPages(bool *opened)
{
    QList<Lines> pages;
    *opened = openStats<TStatFormM>([&](TStatFormM *w) {
        pages << linesOf(w);
        for (int page : {1, 2}) {
            w->PageControl1->setCurrentIndex(page);
            pages << linesOf(w);
        }
    });
    return pages;
}

// The state after a statistics window has closed: all three buttons enabled again, the stop box
// hidden, the gauge back at 0, the port closed and both global window pointers cleared. A failed
// check here returns from this helper only, and the calling test carries on.
void verifyIdle()
{
    QVERIFY(MainForm->Button1->isEnabled());
    QVERIFY(MainForm->Button2->isEnabled());
    QVERIFY(MainForm->Button3->isEnabled());
    QVERIFY(MainForm->CheckBox3->isHidden());
    QCOMPARE(MainForm->CGauge1->value(), 0);
    QVERIFY(!MainForm->Comm1->isOpen());
    QVERIFY(StatForm == nullptr);
    QVERIFY(StatFormM == nullptr);
}
} // namespace

// Each private slot is a test case run in order by QTEST_MAIN. A slot ending in _data supplies the
// rows for the slot of the same name, which runs once per row.
class tst_Stats : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so that both scenario files can use the keywords of their meter
    // generation.
    void initTestCase()
    {
        registerGen2ScenarioKeywords();
        registerGen3ScenarioKeywords();
    }

    void twoChannelReadings_data()
    {
        QTest::addColumn<LineKind>("kind");
        QTest::newRow("echo") << LineKind::Direct;
        QTest::newRow("no echo") << LineKind::NoEcho;
        QTest::newRow("controller line 3") << LineKind::Controller;
    }
    void twoChannelReadings()
    {
        QFETCH(LineKind, kind);
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        putOnLine(rig, kind);
        // Stays false if openStats never shows the window.
        bool opened = false;
        const QList<Lines> tabs = twoChannelTabs(&opened);
        QVERIFY(opened);
        // A normal reading shows no message box at all.
        QCOMPARE(rig.messages.texts, QStringList());
        QCOMPARE(tabs.size(), 2);
        // Tab 0 holds channel 1. Rate lines carry extra spaces before the unit, so "тонн/час" on
        // m1 has five of them and on m2 two.
        const Lines expected1{
            {"Label1", "M1=" + k37 + "50000.123 тонн"},
            {"Label2", "m1=" + k32 + "012.345     тонн/час"},
            {"Label3", "Q1=" + k37 + "1234.566  ГКал"},
            {"Label4", "q1=" + k32 + "000.678  ГКал/час"},
            {"Label5", "t1(град) = 90.50"},
            {"Label6", "p1(МПа) = 0.64"},
        };
        const Lines expected2{
            {"Label1", "M2=" + k37 + "48000.750 тонн"},
            {"Label2", "m2=" + k32 + "011.500  тонн/час"},
            {"Label3", "Q2=" + k37 + "300.750  ГКал"},
            {"Label4", "q2=" + k32 + "000.250  ГКал/час"},
            {"Label5", "t2(град) = 53.00"},
            {"Label6", "p2(МПа) = 0.31"},
        };
        QCOMPARE(tabs[0], expected1);
        QCOMPARE(tabs[1], expected2);
        // DeviceVersion and heatUnit are set during the launch, before the window opens.
        QCOMPARE(DeviceVersion, 29);
        QCOMPARE(MainForm->heatUnit, QStringLiteral("ГКал"));
        // Three requests at launch (registers 0x0C, 0x15, 0x08), then seven for tab 0 (0x10, 0x11,
        // 0x18, 0x19, 0xE0, then the L reads 0x00 and 0x02), then seven for tab 1 with that tab's
        // addresses. That makes 17.
        QStringList expectedRequests{" @05000CK", " @050015J", " @050008K", " @050010K", " @050011K", " @050018K",
                                     " @050019K", " @0500E0J", " @050000L", " @050002L", " @050014K", " @050015K",
                                     " @05001AK", " @05001BK", " @0500E0J", " @050001L", " @050003L"};
        QCOMPARE(rig.meter.requests(), expectedRequests);
        if (kind != LineKind::Direct) // the launch's select, then one before each refresh
            QCOMPARE(rig.meter.channelSelects(), QStringList({"#2A", "#2A", "#2A"}));
        else
            QCOMPARE(rig.meter.channelSelects(), QStringList());
        // The window has closed by now, so the main window must be back to idle.
        verifyIdle();
    }

    // Reuses the three line kinds of the two-channel test.
    void threeChannelReadings_data() { twoChannelReadings_data(); }
    void threeChannelReadings()
    {
        QFETCH(LineKind, kind);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        putOnLine(rig, kind);
        bool opened = false;
        const QList<Lines> pages = threeChannelPages(&opened);
        QVERIFY(opened);
        QCOMPARE(rig.messages.texts, QStringList());
        QCOMPARE(pages.size(), 3);
        // Page 2's line names, expected empty in the first snapshot because page 2 has not been
        // shown yet.
        const Lines empty2{{"Label4", ""},  {"Label5", ""},  {"Label14", ""},
                           {"Label15", ""}, {"Label16", ""}, {"Label17", ""}};
        Lines page1{
            {"Label1", "M1=" + k37 + "1234.500 тонн"},
            {"Label2", "Q1=" + k37 + "456.250  ГКал"},
            {"Label10", "m1 : Авария"},
            {"Label11", "q1 : Авария"},
            {"Label12", "t1 < min"},
            {"Label13", "p1 : Норма"},
        };
        Lines page2{
            {"Label4", "M2=" + k37 + "1200.750 тонн"},
            {"Label5", "Q2=" + k37 + "300.500 ГКал"},
            {"Label14", "m2 : Норма"},
            {"Label15", "q2 : Норма"},
            {"Label16", "t2 : Норма"},
            {"Label17", "p2 : Норма"},
        };
        const Lines page3{
            {"Label7", "V3=" + QString(38, ' ') + "198.000 m3"},
            {"Label8", "v3 =" + QString(23, ' ') + "100.0 m3"},
            {"Label9", "Температура холодной воды =" + QString(20, ' ') + "07 град."},
        };
        // Restricts a page's lines to the names listed. value() gives an empty string for a name
        // the window lacks, so a missing line compares like an empty one.
        auto pick = [](const Lines &all, const Lines &names) {
            Lines out;
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                out[it.key()] = all.value(it.key());
            return out;
        };
        QCOMPARE(pick(pages[0], page1), page1);
        QCOMPARE(pick(pages[0], empty2), empty2); // only the page shown is read
        QCOMPARE(pick(pages[1], page2), page2);
        QCOMPARE(pick(pages[2], page3), page3);
        // These two captions are fixed texts that a reading never changes.
        QCOMPARE(pages[0].value("Label3"), QStringLiteral("Дополнительная информация"));
        QCOMPARE(pages[2].value("Label6"), QStringLiteral("Дополнительная информация"));
        // Version 3.0: no millions counters.
        QCOMPARE(rig.meter.requests(),
                 QStringList({" @05000CK", " @050015J", " @050008K", " @050018K", " @050019K", " @050029K", " @05002AK",
                              " @05002EK", " @05002BK", " @05002CK", " @05001AK", " @05001BK", " @05002EK", " @050035K",
                              " @05002DK", " @05000DK"}));
        // Four channel selects on a controller line: one at launch and one before each of the
        // three pages is read.
        QCOMPARE(rig.meter.channelSelects().size(), kind == LineKind::Direct ? 0 : 4);
        verifyIdle();
    }

    // Version 30 picks the three-channel window and the lower versions the two-channel one.
    // Version 19 alone reports its heat in ГДж.
    void versionPicksWindow_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("threeChannel");
        QTest::addColumn<QString>("unit");
        QTest::newRow("19: two-channel, flag 9C still GJ") << 19 << false << "ГДж";
        QTest::newRow("20: two-channel, Gcal") << 20 << false << "ГКал";
        QTest::newRow("29") << 29 << false << "ГКал";
        QTest::newRow("30") << 30 << true << "ГКал";
    }
    void versionPicksWindow()
    {
        QFETCH(int, version);
        QFETCH(bool, threeChannel);
        QFETCH(QString, unit);
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        setVersion(rig, version);
        QString title;
        Lines lines;
        // Only the two-channel branch copies its lines, so lines stays empty for version 30.
        const bool opened = threeChannel ? openStats<TStatFormM>([&](TStatFormM *w) { title = w->windowTitle(); })
                                         : openStats<TStatForm>([&](TStatForm *w) {
                                               title = w->windowTitle();
                                               lines = linesOf(w);
                                           });
        QVERIFY(opened);
        QCOMPARE(title, threeChannel ? QStringLiteral("Статистические данные трёхканального теплосчётчика")
                                     : QStringLiteral("Статистические данные двухканального теплосчётчика"));
        QCOMPARE(MainForm->heatUnit, unit);
        // The grid header spells Gcal "Гкал", while heatUnit holds "ГКал".
        const int q1 = 2; // the grid's third column
        QCOMPARE(MainForm->gridModel()->headerData(q1, Qt::Horizontal).toString(),
                 unit == "ГДж" ? QStringLiteral("Q1(ГДж)") : QStringLiteral("Q1(Гкал)"));
        // For version 19 the M1 and Q1 lines stay empty, while t1 and m1 are still read and shown.
        if (version < 20) { // versions 1.x show no totals
            QCOMPARE(lines.value("Label1"), QString());
            QCOMPARE(lines.value("Label3"), QString());
            QCOMPARE(lines.value("Label5"), QStringLiteral("t1(град) = 90.50"));
            QCOMPARE(lines.value("Label2"), "m1=" + k32 + "012.345     тонн/час");
        }
    }

    // channel1 and channel2 tell whether that channel's quantities stay visible. Variant 1 shows
    // both, 2 only channel 1, 3 only channel 2, and 4 neither.
    void twoChannelVariants_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("channel1");
        QTest::addColumn<bool>("channel2");
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << true << false;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
    }
    void twoChannelVariants()
    {
        QFETCH(int, variant);
        QFETCH(bool, channel1);
        QFETCH(bool, channel2);
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        setVariant(rig, variant);
        bool opened = false;
        const QList<Lines> tabs = twoChannelTabs(&opened);
        QVERIFY(opened);
        // Each comparison is true exactly when the line holds the hidden-quantity text, which must
        // happen only for a hidden channel. Tab 1 writes its pressure with a capital "P2".
        const QString v = "В варианте расчёта тепла " + QString::number(variant);
        QCOMPARE(tabs[0]["Label1"] == v + " M1 не выводится", !channel1);
        QCOMPARE(tabs[0]["Label3"] == v + " Q1 не выводится", !channel1);
        QCOMPARE(tabs[0]["Label6"] == v + " p1 не выводится", !channel1);
        QCOMPARE(tabs[0]["Label4"] == v + " q1 не выводится", !channel1);
        QCOMPARE(tabs[0]["Label2"] == v + " m1 не выводится", !channel1);
        QCOMPARE(tabs[1]["Label1"] == v + " M2 не выводится", !channel2);
        QCOMPARE(tabs[1]["Label3"] == v + " Q2 не выводится", !channel2);
        QCOMPARE(tabs[1]["Label6"] == v + " P2 не выводится", !channel2);
        QCOMPARE(tabs[1]["Label4"] == v + " q2 не выводится", !channel2);
        QCOMPARE(tabs[1]["Label2"] == v + " m2 не выводится", !channel2);
        // Temperatures for every variant.
        QCOMPARE(tabs[0]["Label5"], QStringLiteral("t1(град) = 90.50"));
        QCOMPARE(tabs[1]["Label5"], QStringLiteral("t2(град) = 53.00"));
        // Hidden quantities are still requested.
        QCOMPARE(rig.meter.requests().size(), 17);
    }

    void threeChannelVariants_data() { twoChannelVariants_data(); }
    void threeChannelVariants()
    {
        QFETCH(int, variant);
        QFETCH(bool, channel1);
        QFETCH(bool, channel2);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        setVariant(rig, variant);
        bool opened = false;
        const QList<Lines> pages = threeChannelPages(&opened);
        QVERIFY(opened);
        // The three-channel window puts the quantity name first. It hides by blanking the flow and
        // power state lines, while temperature and pressure states stay for every variant.
        const QString v = " в варианте тепла " + QString::number(variant) + " не выводится";
        QCOMPARE(pages[0]["Label1"] == "M1" + v, !channel1);
        QCOMPARE(pages[0]["Label2"] == "Q1" + v, !channel1);
        QCOMPARE(pages[0]["Label10"].isEmpty(), !channel1);
        QCOMPARE(pages[0]["Label11"].isEmpty(), !channel1);
        QCOMPARE(pages[0]["Label13"], QStringLiteral("p1 : Норма"));
        QCOMPARE(pages[0]["Label12"], QStringLiteral("t1 < min"));
        QCOMPARE(pages[1]["Label4"] == "M2" + v, !channel2);
        QCOMPARE(pages[1]["Label5"] == "Q2" + v, !channel2);
        QCOMPARE(pages[1]["Label14"].isEmpty(), !channel2);
        QCOMPARE(pages[1]["Label15"].isEmpty(), !channel2);
        QCOMPARE(pages[1]["Label17"], QStringLiteral("p2 : Норма"));
        // The cold-water temperature is shown only in variant 1. Other variants show a sentence
        // naming the variant, with a trailing space. V3 is shown in every variant.
        QCOMPARE(pages[2]["Label9"], variant == 1 ? "Температура холодной воды =" + QString(20, ' ') + "07 град."
                                                  : "В варианте тепла " + QString::number(variant) +
                                                        " температура холодной воды не выводится ");
        QCOMPARE(pages[2]["Label7"], "V3=" + QString(38, ' ') + "198.000 m3");
    }

    // Each row gives the status byte written and the four state texts expected for m, q, t and p,
    // in that order.
    void sensorStates_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("states"); // m, q, t, p
        QTest::newRow("00") << "00" << QStringList{"m1 : Норма", "q1 : Норма", "t1 : Норма", "p1 : Норма"};
        QTest::newRow("01") << "01"
                            << QStringList{"m1 : Норма", "q1 : Норма", "t1 : Норма",
                                           "p1 : нет ответа от датчика давления"};
        QTest::newRow("02") << "02" << QStringList{"m1 : Норма", "q1 : Норма", "t1 : Норма", "p1 : Авария"};
        QTest::newRow("03") << "03"
                            << QStringList{"m1 : Норма", "q1 : Норма", "t1 : Норма",
                                           "p1 : нет ответа от датчика давления"};
        QTest::newRow("04") << "04" << QStringList{"m1 : Авария", "q1 : Авария", "t1 : Норма", "p1 : Норма"};
        QTest::newRow("10") << "10" << QStringList{"m1 : Норма", "q1 : Норма", "t1 > max", "p1 : Норма"};
        QTest::newRow("20") << "20" << QStringList{"m1 : Норма", "q1 : Норма", "t1 < min", "p1 : Норма"};
        QTest::newRow("30") << "30" << QStringList{"m1 : Норма", "q1 : Норма", "t1 > max", "p1 : Норма"};
        QTest::newRow("24") << "24" << QStringList{"m1 : Авария", "q1 : Авария", "t1 < min", "p1 : Норма"};
        QTest::newRow("C8") << "C8" << QStringList{"m1 : Норма", "q1 : Норма", "t1 : Норма", "p1 : Норма"};
        QTest::newRow("FF") << "FF"
                            << QStringList{"m1 : Авария", "q1 : Авария", "t1 > max",
                                           "p1 : нет ответа от датчика давления"};
    }
    void sensorStates()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, states);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        // Channel 1 reads byte 2, channel 2 byte 3 of the same register.
        setRegister(rig, 0x2E, "0000" + status + "0000");
        // The first pass puts the status in channel 1's byte and zeros in channel 2's.
        Lines page1, page2;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            page1 = linesOf(w);
            w->PageControl1->setCurrentIndex(1);
            page2 = linesOf(w);
        }));
        QCOMPARE(QStringList({page1["Label10"], page1["Label11"], page1["Label12"], page1["Label13"]}), states);
        // Channel 2's byte is zero, so all its sensors read normal whatever channel 1's status is.
        QCOMPARE(QStringList({page2["Label14"], page2["Label15"], page2["Label16"], page2["Label17"]}),
                 QStringList({"m2 : Норма", "q2 : Норма", "t2 : Норма", "p2 : Норма"}));

        // The second pass moves the same status to channel 2's byte and zeros channel 1's.
        setRegister(rig, 0x2E, "000000" + status + "00");
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            w->PageControl1->setCurrentIndex(1);
            page2 = linesOf(w);
        }));
        QStringList second;
        // The expected texts are channel 1's with every "1" turned into "2". For example, "t1 >
        // max" becomes "t2 > max". No state text holds any other digit.
        for (const QString &s : states)
            second << QString(s).replace("1", "2");
        QCOMPARE(QStringList({page2["Label14"], page2["Label15"], page2["Label16"], page2["Label17"]}), second);
    }

    // From version 37, M1 gains a millions counter: the row's millions1 times one million is added
    // to 1234.500. For example, 2 gives 2001234.500, and 3000 gives 3000001234.500, past 32 bits.
    // The channel-2 counter is not edited, so M2 is the same in every version-37 row.
    void millions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("millions1");
        QTest::addColumn<QString>("m1");
        QTest::addColumn<QString>("m2");
        QTest::newRow("36: none") << 36 << 2 << "1234.500"
                                  << "1200.750";
        QTest::newRow("37") << 37 << 2 << "2001234.500"
                            << "1001200.750";
        QTest::newRow("37, beyond 32 bits") << 37 << 3000 << "3000001234.500"
                                            << "1001200.750";
        QTest::newRow("37, the largest") << 37 << 65535 << "65535001234.500"
                                         << "1001200.750";
    }
    void millions()
    {
        QFETCH(int, version);
        QFETCH(int, millions1);
        QFETCH(QString, m1);
        QFETCH(QString, m2);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        setVersion(rig, version);
        // Writes the counter low byte first. For example, 3000 is 0x0BB8, so b[0] is 0xB8 and b[1]
        // is 0x0B. 65535 is the largest two bytes can hold.
        rig.meter.editMemory([&](MeterMemory &m) {
            QByteArray b(2, '\0');
            b[0] = char(millions1 & 0xFF);
            b[1] = char(millions1 >> 8);
            m.write(0xF4, b);
        });
        Lines page1, page2;
        int gaugeMaximum = 0;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            page1 = linesOf(w);
            gaugeMaximum = w->CGauge1->maximum();
            w->PageControl1->setCurrentIndex(1);
            page2 = linesOf(w);
        }));
        QCOMPARE(page1["Label1"], "M1=" + k37 + m1 + " тонн");
        QCOMPARE(page2["Label4"], "M2=" + k37 + m2 + " тонн");
        // Page 1's gauge has 6 steps whether or not the millions are requested.
        QCOMPARE(gaugeMaximum, 6);
        // Both counter words, at 0xF4 and 0xF6, are requested only from version 37.
        QCOMPARE(rig.meter.requests().contains(" @0500F4J"), version >= 37);
        QCOMPARE(rig.meter.requests().contains(" @0500F6J"), version >= 37);
    }

    // The fine part v3 is shown in tenths up to version 37 and in hundredths from 38. V3 is the
    // whole cubic metres plus that fine value, so the total changes with the scale.
    void coldWater_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QString>("volume");
        QTest::newRow("37: tenths") << 37 << "100.0"
                                    << "198.000";
        QTest::newRow("38: hundredths") << 38 << "10.00"
                                        << "108.000";
    }
    void coldWater()
    {
        QFETCH(int, version);
        QFETCH(QString, fine);
        QFETCH(QString, volume);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        setVersion(rig, version);
        Lines page3;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            w->PageControl1->setCurrentIndex(2);
            page3 = linesOf(w);
        }));
        QCOMPARE(page3["Label7"], "V3=" + QString(38, ' ') + volume + " m3");
        QCOMPARE(page3["Label8"], "v3 =" + QString(23, ' ') + fine + " m3");
        QCOMPARE(rig.messages.texts, QStringList());
    }

    // The byte written is shown as a decimal number. For example, 0F gives 15 and 6E gives 110,
    // while 07 keeps its leading zero.
    void coldWaterTemperatures_data()
    {
        QTest::addColumn<QString>("byte");
        QTest::addColumn<QString>("shown");
        QTest::newRow("07") << "07"
                            << "07";
        QTest::newRow("0F") << "0F"
                            << "15";
        QTest::newRow("6E") << "6E"
                            << "110";
    }
    void coldWaterTemperatures()
    {
        QFETCH(QString, byte);
        QFETCH(QString, shown);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        setRegister(rig, 0x0D, byte + "00000000");
        // A float of -15.7 tenths gives -1 whole cubic metre.
        rig.meter.editMemory([](MeterMemory &m) { m.setRegister('K', 0x2D, meterFloatBytes(-15.7f) + '\0'); });
        Lines page3;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            w->PageControl1->setCurrentIndex(2);
            page3 = linesOf(w);
        }));
        QCOMPARE(page3["Label9"], "Температура холодной воды =" + QString(20, ' ') + shown + " град.");
        // -15.7 tenths is -1.57 cubic metres, of which the whole part is -1. Added to the fine
        // part of 100.0 from the scenario, that gives 99.000.
        QCOMPARE(page3["Label7"], "V3=" + QString(38, ' ') + "99.000 m3");
    }

    // The whole cubic metres are a 64-bit integer: a float past that range
    // is no number, so the volume line shows none and one message names it.
    void coldWaterVolumeRange_data()
    {
        // The fine part, written as a float into register 0x2D. The expected volume is the text
        // shown, or empty when the whole part does not fit.
        QTest::addColumn<float>("tenths");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("named");
        // Values that fit are printed from the float, so the low digits come out rounded. For
        // example, 2^62 tenths shows as 461168601842739000.000.
        QTest::newRow("2^62") << 4611686018427387904.0f << "461168601842739000.000" << false;
        QTest::newRow("-2^63, the lowest that fits") << -9223372036854775808.0f << "-922337203685478000.000" << false;
        // 2^63 is one past the largest 64-bit integer, so this row and both float limits leave V3
        // empty and show the message.
        QTest::newRow("2^63") << 9223372036854775808.0f << "" << true;
        QTest::newRow("32-bit limit") << std::numeric_limits<float>::max() << "" << true;
        QTest::newRow("negative 32-bit limit") << -std::numeric_limits<float>::max() << "" << true;
    }
    void coldWaterVolumeRange()
    {
        QFETCH(float, tenths);
        QFETCH(QString, volume);
        QFETCH(bool, named);
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        rig.meter.editMemory([tenths](MeterMemory &m) { m.setRegister('K', 0x2D, meterFloatBytes(tenths) + '\0'); });
        Lines page3;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            w->PageControl1->setCurrentIndex(2);
            page3 = linesOf(w);
        }));
        QCOMPARE(page3["Label7"], "V3=" + QString(38, ' ') + volume + " m3");
        QCOMPARE(rig.messages.texts,
                 named ? QStringList{"Объём холодной воды V3 не является числом: строка V3 оставлена пустой"}
                       : QStringList());
        // Whatever the row, no request to end the reading is counted.
        QCOMPARE(rig.messages.endRequests, 0);
    }

    // A failed attempt widens the gauge to 6 steps, also on the page of
    // three registers; the page is still read.
    void coldWaterGaugeAfterFailure()
    {
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        Lines page3;
        int maximum = 0;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            // The fault is added once the window is open, so the launch is untouched. Its count of
            // 1 silences a single reply to 0x35, and the second request succeeds.
            rig.meter.addFault({MeterFault::Kind::Silence, 1, 0x35});
            w->PageControl1->setCurrentIndex(2);
            page3 = linesOf(w);
            maximum = w->CGauge1->maximum();
        }));
        QCOMPARE(maximum, 6);
        QCOMPARE(page3["Label7"], "V3=" + QString(38, ' ') + "198.000 m3");
        // One failed request and one retry of register 0x35.
        QCOMPARE(rig.meter.requests().count(" @050035K"), 2);
    }

    void coldWaterWithoutFinePart()
    {
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        setRegister(rig, 0x35, "FFFFFFFF00");
        Lines page3;
        bool stillOpen = false;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            w->PageControl1->setCurrentIndex(2);
            page3 = linesOf(w);
            stillOpen = w->isVisible();
        }));
        // The message carries the text of the rejected reply. The window stays open, V3 and v3
        // stay empty, and the temperature read from another register is still shown.
        QCOMPARE(rig.messages.texts, QStringList({"Ошибка при преобразование числа(q1)\nстрока: FFFFFFFF "}));
        QCOMPARE(rig.messages.endRequests, 0);
        QVERIFY(stillOpen);
        QCOMPARE(page3["Label7"], QString());
        QCOMPARE(page3["Label8"], QString());
        QCOMPARE(page3["Label9"], "Температура холодной воды =" + QString(20, ' ') + "07 град.");
        verifyIdle();
    }

    // Each row puts one payload into one register, named by address and letter, and checks the
    // single line it drives. The rows include readings the window accepts and neighbouring values
    // that make it print the sensor's no-answer text.
    void twoChannelDecoding_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        const QChar k('K'), l('L');
        QTest::newRow("t 2500") << 0x10 << k << "0025000000"
                                << "Label5"
                                << "t1(град) = 0.00";
        QTest::newRow("t 2600") << 0x10 << k << "0026000000"
                                << "Label5"
                                << "t1(град) = 10.00";
        QTest::newRow("t 2580") << 0x10 << k << "8025000000"
                                << "Label5"
                                << "t1(град) = 5.00";
        QTest::newRow("t 3380") << 0x10 << k << "8033000000"
                                << "Label5"
                                << "t1(град) = 155.50";
        QTest::newRow("t 3400") << 0x10 << k << "0034000000"
                                << "Label5"
                                << "t1(град) = 161.00";
        QTest::newRow("t 24FF") << 0x10 << k << "FF24000000"
                                << "Label5"
                                << "Нет ответа от датчика температуры";
        QTest::newRow("t 3401") << 0x10 << k << "0134000000"
                                << "Label5"
                                << "Нет ответа от датчика температуры";
        QTest::newRow("p 6400") << 0x11 << k << "6400000000"
                                << "Label6"
                                << "p1(МПа) = 1.00";
        QTest::newRow("p FFFF") << 0x11 << k << "FFFF000000"
                                << "Label6"
                                << "Нет ответа от датчика давления";
        QTest::newRow("fine 000100") << 0x18 << k << "0001000000"
                                     << "Label1"
                                     << "M1=" + k37 + "50000.066 тонн";
        QTest::newRow("flow 123.456") << 0x00 << l << "5634120000"
                                      << "Label2"
                                      << "m1=" + k32 + "123.456     тонн/час";
        QTest::newRow("flow 1A3.456") << 0x00 << l << "56341A0000"
                                      << "Label2"
                                      << "m1   :    Нет ответа от датчика расхода";
        QTest::newRow("power 1A3.456") << 0x02 << l << "56341A0000"
                                       << "Label4"
                                       << "q1   :    Нет ответа от датчика расхода";
        // The letter J marks a write to raw memory at 0xE0 rather than a register, so this row's
        // payload is empty.
        QTest::newRow("M1 2.0") << 0xE0 << QChar('J') << ""
                                << "Label1"
                                << "M1=" + k37 + "2.123 тонн";
    }
    void twoChannelDecoding()
    {
        QFETCH(int, address);
        QFETCH(QChar, letter);
        QFETCH(QString, payload);
        QFETCH(QString, label);
        QFETCH(QString, text);
        // All other registers keep the scenario's values. Only the checked line differs from
        // twoChannelReadings.
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        rig.meter.editMemory([&](MeterMemory &m) {
            if (letter == 'J')
                m.writeHex(0xE0, "00810000"); // word 81000000: 2.0
            else
                m.setRegisterHex(letter, address, payload);
        });
        Lines tab1;
        QVERIFY(openStats<TStatForm>([&](TStatForm *w) { tab1 = linesOf(w); }));
        QCOMPARE(tab1[label], text);
    }

    void channelTwoPressureByteZero()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        setRegister(rig, 0x15, "FF64000000"); // the second byte is never used
        // Tab 1 is made current so that channel 2's pressure at register 0x15 is read.
        Lines tab2;
        QVERIFY(openStats<TStatForm>([&](TStatForm *w) {
            w->TabControl1->setCurrentIndex(1);
            tab2 = linesOf(w);
        }));
        QCOMPARE(tab2["Label6"], QStringLiteral("Нет ответа от датчика давления"));
    }

    void gigajoules()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        rig.meter.editMemory([](MeterMemory &m) { m.writeHex(0x15, "01000000000000000000000000000000"); });
        Lines tab1;
        QVERIFY(openStats<TStatForm>([&](TStatForm *w) { tab1 = linesOf(w); }));
        QCOMPARE(tab1["Label3"], "Q1=" + k37 + "1234.566  ГДж");
        QCOMPARE(tab1["Label4"], "q1=" + k32 + "000.678  ГДж/час");
    }

    // The meter's variant reaches the window, whatever it is; a variant no
    // heat can be computed by opens nothing.
    void launchVariant_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("message");
        // The variant byte read at launch from register 0x08. Variants 4 and 2 are passed to the
        // window unchanged. Any other value opens no window, so handed stays 0.
        QTest::newRow("04") << "0400000000" << 4 << "";
        QTest::newRow("02") << "0200000000" << 2 << "";
        // The refusal prints the variant byte: 05 appears as 5, while 0A keeps both characters.
        QTest::newRow("05") << "0500000000" << 0 << "Вариант тепла : 5 \n Вариант расчёта тепла : от 1  до 3 ";
        QTest::newRow("0A") << "0A00000000" << 0 << "Вариант тепла : 0A \n Вариант расчёта тепла : от 1  до 3 ";
    }
    void launchVariant()
    {
        QFETCH(QString, reply);
        QFETCH(int, variant);
        QFETCH(QString, message);
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        setRegister(rig, 0x08, reply);
        int handed = 0;
        const bool opened = openStats<TStatForm>([&](TStatForm *w) { handed = w->variant; });
        QCOMPARE(opened, variant != 0);
        QCOMPARE(handed, variant);
        QCOMPARE(rig.messages.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(rig.messages.endRequests, 0);
        verifyIdle();
    }

    void launchRetries()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        rig.meter.addFault({MeterFault::Kind::Silence, 4, 0x0C});
        rig.meter.addFault({MeterFault::Kind::Silence, -1, 0x15});
        pressStatistics();
        // Four failures on 12, a good reply, the dialog at the third failure on 21.
        QCOMPARE(rig.messages.texts, QStringList({"Нет ответа от прибора\r Повторить ?"}));
        QCOMPARE(rig.meter.requests().count(" @05000CK"), 5);
        QCOMPARE(rig.meter.requests().count(" @050015J"), 3);
        verifyIdle();
    }

    void launchRetriesAfterYes()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        rig.meter.addFault({MeterFault::Kind::Silence, -1, 0x0C});
        // One Yes gives the launch a second round before it asks again. That makes two questions
        // and 14 requests of register 12 in all.
        rig.messages.answers = {true};
        pressStatistics();
        QCOMPARE(rig.messages.texts.size(), 2);
        QCOMPARE(rig.meter.requests().count(" @05000CK"), 14);
        verifyIdle();
    }

    void launchRejects_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("message");
        // A negative address marks the row where no fault is added. Instead, register 0x0C answers
        // with digits that are not decimal.
        QTest::newRow("lower-case flag") << 0x15 << "Не понятен ответ от прибора";
        QTest::newRow("version not decimal") << -1 << "ошибка в переводе числа";
    }
    void launchRejects()
    {
        QFETCH(int, address);
        QFETCH(QString, message);
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        if (address >= 0)
            rig.meter.addFault({MeterFault::Kind::LowerCaseHex, -1, address});
        else
            setRegister(rig, 0x0C, "2A00000000");
        pressStatistics();
        QCOMPARE(rig.messages.texts, QStringList{message});
        QCOMPARE(rig.messages.endRequests, 0);
        verifyIdle();
    }

    void launchStopBox()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        rig.meter.addFault({MeterFault::Kind::Silence, -1, 0x0C});
        // Register 12 never answers. After 300 ms the stop box, visible during the launch, is
        // checked, and the launch ends without any message.
        QTimer::singleShot(300, MainForm, [] { MainForm->CheckBox3->setChecked(true); });
        pressStatistics();
        QCOMPARE(rig.messages.texts, QStringList());
        verifyIdle();
    }

    void launchRefusals()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        db::Database::exec("update abonent set modem='true'");
        DataModule1->QueryTable1->refresh();
        pressStatistics();
        QCOMPARE(rig.messages.texts, QStringList({"Модемы не соеденены"}));
        QVERIFY(rig.meter.requests().isEmpty());

        // A port path that cannot be opened gives the initialisation message, and Button2 is
        // enabled again afterwards.
        db::Database::exec("update abonent set modem='false', port='/nonexistent/tty'");
        DataModule1->QueryTable1->refresh();
        rig.messages.texts.clear();
        pressStatistics();
        QCOMPARE(rig.messages.texts, QStringList({"Ошибка в иницилизации порта"}));
        QVERIFY(MainForm->Button2->isEnabled());
    }

    // Through the modems the port stays open and each window allows its own
    // silence.
    void modemLine_data()
    {
        QTest::addColumn<bool>("threeChannel");
        QTest::addColumn<int>("timeout");
        QTest::newRow("two-channel") << false << 2000;
        QTest::newRow("three-channel") << true << 3000;
    }
    void modemLine()
    {
        QFETCH(bool, threeChannel);
        QFETCH(int, timeout);
        const QString scenario = threeChannel ? "rk52_v30_stats.txt" : "rk52_v29_stats.txt";
        START_SCENARIO_RIG(rig, scenario)
        db::Database::exec("update abonent set modem='true'");
        DataModule1->QueryTable1->refresh();
        MainForm->Comm1->setPortName(rig.meter.slavePath());
        QVERIFY(MainForm->Comm1->open());
        MainForm->CheckBox4->setChecked(true);
        int allowed = 0;
        // Both windows are reached through StatWindow, so one callback reads either window's
        // allowed silence.
        auto look = [&](StatWindow *w) { allowed = w->meterLink()->silenceTimeout(); };
        const bool opened = threeChannel ? openStats<TStatFormM>(look) : openStats<TStatForm>(look);
        QVERIFY(opened);
        QCOMPARE(allowed, timeout);
        // The window leaves the modem port open. The test closes it and clears CheckBox4 itself,
        // so later tests start closed.
        QVERIFY(MainForm->Comm1->isOpen());
        MainForm->CheckBox4->setChecked(false);
        MainForm->Comm1->close();
    }

    // A meter that stops answering one register: the 7th failure asks, and
    // after each Yes every 6th; No ends that reader alone.
    void windowRetries_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QVector<bool>>("answers");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("question");
        // The question, shown after the 7th failure. The channel reader asks with two extra
        // leading spaces.
        const QString q = "Ошибка в обмене с РК52 с номером 5 !\r\r    Повторить ? ";
        QTest::newRow("channel reader, No") << 0x10 << QVector<bool>{} << 7 << "  " + q;
        // One Yes gives 7 + 6 = 13 attempts and a second question, which is answered No.
        QTest::newRow("channel reader, Yes then No") << 0x10 << QVector<bool>{true} << 13 << "  " + q;
        QTest::newRow("flow reader, No") << 0x00 << QVector<bool>{} << 7 << q;
    }
    void windowRetries()
    {
        QFETCH(int, address);
        QFETCH(QVector<bool>, answers);
        QFETCH(int, attempts);
        QFETCH(QString, question);
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        rig.meter.addFault({MeterFault::Kind::Silence, -1, address});
        rig.messages.answers = answers;
        Lines tab1;
        QVERIFY(openStats<TStatForm>([&](TStatForm *w) { tab1 = linesOf(w); }));
        // One question for each queued answer plus the last one, which is answered No.
        QCOMPARE(rig.messages.texts, QStringList(QList<QString>(answers.size() + 1, question)));
        // Four upper-case hex digits of the address, then the letter: L for address 0 and K
        // otherwise. For example, 0x10 gives " @050010K" and 0x00 gives " @050000L".
        const QString request = QString(" @05%1%2").arg(address, 4, 16, QChar('0')).toUpper().arg(address ? 'K' : 'L');
        QCOMPARE(rig.meter.requests().count(request), attempts);
        // The reader that gave up shows nothing; the other one its lines.
        const bool channelFailed = address == 0x10;
        QCOMPARE(tab1["Label1"].isEmpty(), channelFailed);
        QCOMPARE(tab1["Label5"].isEmpty(), channelFailed);
        QCOMPARE(tab1["Label2"].isEmpty(), !channelFailed);
        QCOMPARE(tab1["Label4"].isEmpty(), !channelFailed);
    }

    // However often the operator says Yes, a dead line gives up in the end.
    void windowRetriesBounded()
    {
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        rig.meter.addFault({MeterFault::Kind::Silence, -1, 0x18});
        // More Yes answers than the window will ever ask for.
        rig.messages.answers = QVector<bool>(100, true);
        Lines page1;
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) { page1 = linesOf(w); }));
        // The window stops asking after kStatMaxQuestions questions and shows one last no-answer
        // message. M1 is left empty.
        QCOMPARE(rig.messages.texts.count(StatRetryQuestion(5)), kStatMaxQuestions);
        QCOMPARE(rig.messages.texts.last(), QStringLiteral("Нет ответа от прибора"));
        QCOMPARE(page1["Label1"], QString());
    }

    // Each row picks a register the window reads first, answered in lower-case hex every time.
    void lowerCaseRefused_data()
    {
        QTest::addColumn<bool>("threeChannel");
        QTest::addColumn<int>("address");
        QTest::newRow("two-channel") << false << 0x10;
        QTest::newRow("three-channel") << true << 0x29;
    }
    void lowerCaseRefused()
    {
        QFETCH(bool, threeChannel);
        QFETCH(int, address);
        START_SCENARIO_RIG(rig, threeChannel ? "rk52_v30_stats.txt" : "rk52_v29_stats.txt")
        rig.meter.addFault({MeterFault::Kind::LowerCaseHex, -1, address});
        Lines lines;
        const bool opened = threeChannel ? openStats<TStatFormM>([&](TStatFormM *w) { lines = linesOf(w); })
                                         : openStats<TStatForm>([&](TStatForm *w) { lines = linesOf(w); });
        QVERIFY(opened);
        // One message only, even though the meter answers every request in lower case.
        QCOMPARE(rig.messages.texts,
                 QStringList({"Не понятен ответ от прибора \r возможно разрушился протокол обмена"}));
        QCOMPARE(lines["Label1"], QString());
        // In the two-channel window the flow reader still fills m1. In the three-channel window
        // the p1 state stays empty too.
        if (!threeChannel) // the flow reader still shows its lines
            QVERIFY(!lines["Label2"].isEmpty());
        else
            QCOMPARE(lines["Label13"], QString());
    }

    // A tab switch while a tab is read: no second refresh inside the first,
    // the running one gives up and the tab now shown is read.
    void switchDuringRefresh()
    {
        START_SCENARIO_RIG(rig, "rk52_v29_stats.txt")
        Lines tab;
        int refreshesBefore = 0, refreshesAfter = 0;
        QVERIFY(openStats<TStatForm>([&](TStatForm *w) {
            refreshesBefore = w->refreshes();
            // The stall fault is added only after the window opens, so the launch runs
            // undisturbed.
            rig.meter.addFault({MeterFault::Kind::Stall, -1, -1, 3, 20});
            // This fires while tab 1 is being read, inside that refresh's waiting, and brings tab
            // 0 back.
            QTimer::singleShot(60, w, [w] { w->TabControl1->setCurrentIndex(0); });
            w->TabControl1->setCurrentIndex(1);
            // The count has risen by one only: switching back does not start a nested refresh.
            refreshesAfter = w->refreshes();
            tab = linesOf(w);
        }));
        QCOMPARE(refreshesAfter, refreshesBefore + 1);
        // The lines are tab 0's, read again after the switch back.
        QCOMPARE(tab["Label5"], QStringLiteral("t1(град) = 90.50"));
        QCOMPARE(tab["Label1"], "M1=" + k37 + "50000.123 тонн");
        const QStringList requests = rig.meter.requests();
        // Tab 1's reading reached its first register (0x14) and gave up before its flow read
        // (0x01, L). Tab 0's 0x10 was read twice: once at opening and once after the switch.
        QVERIFY(requests.count(" @050014K") == 1);
        QVERIFY(requests.count(" @050001L") == 0); // the channel-2 reading gave up
        QCOMPARE(requests.count(" @050010K"), 2);
    }

    // Every label, value line, progress bar and tab widget needs an accessible name. A label
    // inside a value line that has text must carry that text as its name, and other children of
    // value lines are skipped.
    void accessibleNames()
    {
        START_SCENARIO_RIG(rig, "rk52_v30_stats.txt")
        auto check = [](QWidget *w) {
            for (QWidget *child : w->findChildren<QWidget *>()) {
                if (qobject_cast<QLabel *>(child) || qobject_cast<ValueLine *>(child) ||
                    qobject_cast<QProgressBar *>(child) || qobject_cast<QTabWidget *>(child)) {
                    if (qobject_cast<QLabel *>(child) && child->parentWidget() &&
                        qobject_cast<ValueLine *>(child->parentWidget()) &&
                        !static_cast<QLabel *>(child)->text().isEmpty())
                        QCOMPARE(child->accessibleName(), static_cast<QLabel *>(child)->text());
                    else if (!qobject_cast<ValueLine *>(child->parentWidget()))
                        QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(child->objectName()));
                }
            }
        };
        QVERIFY(openStats<TStatFormM>([&](TStatFormM *w) {
            check(w);
            // The accessible name puts the quantity's title first and collapses the padding after
            // "=" to one space.
            QCOMPARE(w->Label1->accessibleName(), "Масса M1: M1= 1234.500 тонн");
            QCOMPARE(w->Label13->accessibleName(), QStringLiteral("Состояние датчика давления p1: p1 : Норма"));
        }));
        // Version 29 makes the same launch open the two-channel window, which is checked the same
        // way.
        setVersion(rig, 29);
        QVERIFY(openStats<TStatForm>([&](TStatForm *w) { check(w); }));
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_Stats)
#include "tst_stats.moc"
