// The test modem for trying the program by hand: a Hayes modem on a
// pseudo-terminal, optionally with a test meter behind it.
//
//   testmodem [--echo on|off] [--dial connect|busy|no-carrier|no-answer|
//             no-dialtone|ok|silence] [--connect-text "CONNECT 9600"]
//             [--ussd answer|error|ok|silence] [--ussd-text "Баланс 100 р."]
//             [--split MS] [--meter scenario.txt]
//   Serving on /dev/pts/7 (Ctrl+C to stop)
//
// The program reaches it through a port name mapped in rk52.ini:
//   [Ports]
//   COM1=/dev/pts/7

#include "tools/meterscenario.h"
#include "tools/testmeter.h"
#include "tools/testmodem.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

const QMap<QString, TestModem::DialOutcome> kDial = {
    {"connect", TestModem::DialOutcome::Connect},       {"busy", TestModem::DialOutcome::Busy},
    {"no-carrier", TestModem::DialOutcome::NoCarrier},  {"no-answer", TestModem::DialOutcome::NoAnswer},
    {"no-dialtone", TestModem::DialOutcome::NoDialtone}, {"ok", TestModem::DialOutcome::OkOnly},
    {"silence", TestModem::DialOutcome::Silence},
};
const QMap<QString, TestModem::UssdOutcome> kUssd = {
    {"answer", TestModem::UssdOutcome::Answer},
    {"error", TestModem::UssdOutcome::Error},
    {"ok", TestModem::UssdOutcome::OkOnly},
    {"silence", TestModem::UssdOutcome::Silence},
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption echo("echo", "Echo commands: on or off.", "on|off", "on");
    const QCommandLineOption dial("dial", "Answer to ATD.", "outcome", "connect");
    const QCommandLineOption connectText("connect-text", "Result line of a connection.", "text", "CONNECT 9600");
    const QCommandLineOption ussd("ussd", "Answer to the USSD request.", "outcome", "answer");
    const QCommandLineOption ussdText("ussd-text", "Text of the USSD answer.", "text", "Баланс 100.00 р.");
    const QCommandLineOption split("split", "Cut answers in two writes this far apart.", "ms", "0");
    const QCommandLineOption meterScenario("meter", "A test meter behind the modem.", "scenario");
    parser.addOptions({echo, dial, connectText, ussd, ussdText, split, meterScenario});
    parser.process(app);
    if (!kDial.contains(parser.value(dial)) || !kUssd.contains(parser.value(ussd))) {
        err << "unknown --dial or --ussd outcome\n";
        return 2;
    }

    QString why;
    std::unique_ptr<TestMeter> meter;
    TestModem modem;
    if (parser.isSet(meterScenario)) {
        const auto scenario = MeterScenario::fromFile(parser.value(meterScenario), &why);
        if (!scenario) {
            err << parser.value(meterScenario) << ": " << why << "\n";
            return 1;
        }
        meter = std::make_unique<TestMeter>();
        scenario->applyTo(*meter);
        if (!meter->start(&why) || !modem.attachMeter(meter->slavePath())) {
            err << "cannot start the test meter: " << why << "\n";
            return 1;
        }
    }
    modem.setEcho(parser.value(echo) != QLatin1String("off"));
    modem.setDialOutcome(kDial.value(parser.value(dial)), parser.value(connectText));
    modem.setUssdOutcome(kUssd.value(parser.value(ussd)), parser.value(ussdText));
    modem.setSplitGap(parser.value(split).toInt());
    if (!modem.start(&why)) {
        err << "cannot open a pseudo-terminal: " << why << "\n";
        return 1;
    }
    out << "Serving on " << modem.slavePath() << " (Ctrl+C to stop)\n";
    out.flush();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int shown = 0;
    while (!g_stop) {
        usleep(100 * 1000);
        const QStringList heard = modem.commands();
        for (; shown < heard.size(); ++shown)
            out << "command \"" << heard[shown] << "\"\n";
        out.flush();
    }
    modem.stop();
    return 0;
}
