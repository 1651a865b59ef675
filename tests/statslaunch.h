#pragma once
// "Статистика" on a scenario rig: the meter's version and heat-variant
// registers, and the press itself with a look at the window that opens.
// Used by tst_stats and by the statistics screenshot program.

#include "app/main.h"
#include "scenariorig.h"
#include "tools/metermemory.h"

#include <QApplication>
#include <QTimer>
#include <functional>

inline void setRegister(ScenarioRig &rig, int address, const QString &hex10)
{
    rig.meter.editMemory([&](MeterMemory &m) { m.setRegisterHex('K', address, hex10); });
}

inline void setVersion(ScenarioRig &rig, int version) { setRegister(rig, 0x0C, QString::number(version) + "00000000"); }
inline void setVariant(ScenarioRig &rig, int variant)
{
    setRegister(rig, 0x08, QString("0%1").arg(variant) + "00000000");
}

// Presses "Статистика"; once the window of type W has read its first
// channel and waits for the operator, `look` runs on it and the window is
// closed. Any other modal window is closed at once. False when no window W
// opened. (The launch pumps events, so the window is looked for until the
// handler returns.)
template <typename W> bool openStats(const std::function<void(W *)> &look)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *top = QApplication::activeModalWidget();
        W *w = qobject_cast<W *>(top);
        if (!w) {
            if (top)
                top->close();
            return;
        }
        if (w->refreshes() < 1 || w->refreshing())
            return;
        poll.stop();
        seen = true;
        look(w);
        w->close();
    });
    poll.start();
    MainForm->Button2->click();
    return seen;
}
