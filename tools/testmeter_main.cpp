// The test meter for trying the program by hand: serves a scenario file on
// a pseudo-terminal and prints the device to give the program as its port.
//
//   testmeter scenario.txt
//   Serving on /dev/pts/7 (Ctrl+C to stop)
//
// The program reaches it through a port name mapped in rk52.ini:
//   [Ports]
//   COM1=/dev/pts/7

#include "tools/meterimage_gen1.h"
#include "tools/meterimage_gen2.h"
#include "tools/meterimage_gen3.h"
#include "tools/meterscenario.h"
#include "tools/testmeter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: testmeter <scenario file>\n";
        return 2;
    }
    registerGen1ScenarioKeywords();
    registerGen2ScenarioKeywords();
    registerGen3ScenarioKeywords();
    QString why;
    const auto scenario = MeterScenario::fromFile(args[1], &why);
    if (!scenario) {
        err << args[1] << ": " << why << "\n";
        return 1;
    }
    TestMeter meter;
    scenario->applyTo(meter);
    if (!meter.start(&why)) {
        err << "cannot open a pseudo-terminal: " << why << "\n";
        return 1;
    }
    out << "Serving on " << meter.slavePath() << " (Ctrl+C to stop)\n";
    out.flush();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int shownRequests = 0;
    int shownSelects = 0;
    auto show = [&](const QStringList &heard, int &shown, const char *what) {
        for (; shown < heard.size(); ++shown)
            out << what << " \"" << heard[shown] << "\"\n";
    };
    while (!g_stop) {
        usleep(100 * 1000);
        show(meter.channelSelects(), shownSelects, "channel select");
        show(meter.requests(), shownRequests, "request");
        out.flush();
    }
    meter.stop();
    return 0;
}
