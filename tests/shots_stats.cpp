// Saves every tab and page of both live statistics windows as a picture,
// for a look at them (run under a real display server, or offscreen):
//
//     build/tests/shots_stats <folder>
//
// The three-channel window of a version-3.7 meter and the two-channel
// window of a version-2.9 meter, each with heat variants 1 and 4, through
// the main window and the test meter on a pseudo-terminal.

#include "scenariorig.h"
#include "stats/statform.h"
#include "stats/statformm.h"
#include "statslaunch.h"
#include "tools/meterimage_gen2.h"
#include "tools/meterimage_gen3.h"
#include "tools/meterimage_live.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: shots_stats <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    registerGen2ScenarioKeywords();
    registerGen3ScenarioKeywords();
    ScenarioRig rig("rk52_v30_stats.txt");
    if (!rig.started) {
        std::fprintf(stderr, "no test meter: %s\n", qPrintable(rig.why));
        return 1;
    }

    bool saved = true;
    const auto save = [&](QWidget *w, const QString &name) {
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (w->grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
        } else {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
            saved = false;
        }
    };
    bool opened = true;
    for (int variant : {1, 4}) {
        setVariant(rig, variant);
        setVersion(rig, 37);
        opened &= openStats<TStatFormM>([&](TStatFormM *w) {
            for (int page : {0, 1, 2}) {
                w->PageControl1->setCurrentIndex(page);
                save(w, QStringLiteral("three-v%1-page%2").arg(variant).arg(page + 1));
            }
        });
        setVersion(rig, 29);
        rig.meter.editMemory([](MeterMemory &m) {
            IntegralsV2 v;
            v.M1 = 1234567.5f;
            v.Q1 = 98765.25f;
            v.date = QDate(2009, 5, 12);
            writeIntegralsV2(m, v);
            writeLiveV2(m, LiveValuesV2{0x2D80, 0x2A00, 0.64, 0.31, 12.345, 0.678, 11.5, 0.25});
        });
        opened &= openStats<TStatForm>([&](TStatForm *w) {
            for (int tab : {0, 1}) {
                w->TabControl1->setCurrentIndex(tab);
                save(w, QStringLiteral("two-v%1-tab%2").arg(variant).arg(tab + 1));
            }
        });
    }
    if (!opened)
        std::fprintf(stderr, "a statistics window did not open; messages: %s\n",
                     qPrintable(rig.messages.texts.join(QStringLiteral(" | "))));
    return opened && saved ? 0 : 1;
}
