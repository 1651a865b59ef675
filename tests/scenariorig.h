#pragma once
// A poll rig for tests: the main window with one subscriber and the test
// meter of a scenario file (tools/scenarios) on a pseudo-terminal, both
// archives chosen. The dates and hours default to 15 and 16 March 2009,
// hours 6 and 7, the span of the older meters' scenarios.

#include "app/main.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "testsupport.h"
#include "tools/meterscenario.h"
#include "tools/testmeter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

struct ScenarioRig {
    explicit ScenarioRig(const QString &scenarioName)
    {
        const auto scenario = MeterScenario::fromFile(KERBO_TEST_DATA "/../../tools/scenarios/" + scenarioName, &why);
        if (!scenario)
            return;
        scenario->applyTo(meter);
        if (!meter.start(&why))
            return;
        started = true;
        MainForm->FormActivate();
        db::Database::exec(
            "insert into abonent (name, adress, nomer, port, kc, modem) values (?, ?, ?, ?, 'false', 'false')",
            {"Школа 5", "ул. Мира, 1", scenario->nomer, meter.slavePath()});
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        MainForm->meterLink().setSilenceTimeouts(150, 450);
        choose(QDate(2009, 3, 15), QDate(2009, 3, 16), 6, 7);
        MainForm->CheckBox1->setChecked(true);
        MainForm->CheckBox2->setChecked(true);
    }
    void choose(const QDate &first, const QDate &last, int firstHour, int lastHour)
    {
        MainForm->DateTimePicker1->setDate(first);
        MainForm->DateTimePicker2->setDate(last);
        MainForm->CSpinEdit1->setValue(firstHour);
        MainForm->CSpinEdit2->setValue(lastHour);
    }
    void poll() { MainForm->Button1->click(); }
    QString dataFile() const { return DataFolder::file("rk52m12345678.txt"); }

    QString why;
    bool started = false;
    TempDataFolder folder;
    RecordingMessages messages;
    // The meter outlives the window, so the port lets go of the pty first.
    TestMeter meter;
    FormsFixture forms;
};

#define START_SCENARIO_RIG(rig, scenario)                                                                              \
    ScenarioRig rig(scenario);                                                                                         \
    if (!rig.started)                                                                                                  \
        QSKIP(qPrintable(rig.why));
