// The test meter for trying the program by hand: serves a scenario file on
// a pseudo-terminal and prints the device to give the program as its port.
//
//   testmeter --port COM1 tools/scenarios/rk52_v37_archive.txt
//   Serving on /dev/pts/7 (Ctrl+C to stop)
//   Wrote COM1=/dev/pts/7 into /home/operator/Kerbo52/rk52.ini
//
// Without --port the program reaches it through a port name mapped in
// rk52.ini by hand:
//   [Ports]
//   COM1=/dev/pts/7

#include "tools/meterscenario.h"
#include "tools/testmeter.h"
#include "tools/toolmain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated RK-52 heat calculator on a pseudo-terminal, for trying the program without a "
                       "meter. It answers as its scenario file says (network number, identification, integral "
                       "values, archives) and prints every request it hears."));
    parser.addHelpOption();
    parser.addOption(ToolMain::portOption());
    parser.addPositionalArgument(QStringLiteral("scenario"),
                                 QStringLiteral("The scenario file, such as tools/scenarios/rk52_v37_archive.txt; "
                                                "its comments say what the meter holds."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        err << parser.helpText();
        return 2;
    }
    const QString file = parser.positionalArguments().constFirst();
    const auto scenario = ToolMain::loadScenario(file, err);
    if (!scenario)
        return 1;
    TestMeter meter;
    scenario->applyTo(meter);
    QString why;
    if (!meter.start(&why)) {
        err << "cannot open a pseudo-terminal: " << why << "\n";
        return 1;
    }
    if (!ToolMain::announce(parser, meter.slavePath(), out, err))
        return 1;
    int shownRequests = 0;
    int shownSelects = 0;
    auto show = [&](const QStringList &heard, int &shown, const char *what) {
        for (; shown < heard.size(); ++shown)
            out << what << " \"" << heard[shown] << "\"\n";
    };
    ToolMain::serveUntilStopped([&] {
        show(meter.channelSelects(), shownSelects, "channel select");
        show(meter.requests(), shownRequests, "request");
        out.flush();
    });
    meter.stop();
    return 0;
}
