// The test modem for trying the program by hand: a Hayes modem on a
// pseudo-terminal, optionally with a test meter behind it.
//
//   testmodem [--port COMn] [--echo on|off] [--dial <outcome>]
//             [--connect-text "CONNECT 9600"] [--ussd <outcome>]
//             [--ussd-text "Баланс 100 р."] [--split MS] [--meter scenario.txt]
//   Serving on /dev/pts/7 (Ctrl+C to stop)
//
// --help lists the outcomes. --port COMn writes the mapping into rk52.ini
// of the data folder; without it the program reaches the modem through a
// port name mapped there by hand:
//   [Ports]
//   COM1=/dev/pts/7

#include "tools/meterscenario.h"
#include "tools/testmeter.h"
#include "tools/testmodem.h"
#include "tools/toolmain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {
// Pairs a command-line word with the outcome it selects and the text describe() prints beside it.
// Adding a row to kDial or kUssd is enough for both --help and pick() to know the new outcome.
template <typename Outcome> struct Choice {
    const char *word;
    Outcome outcome;
    const char *what;
};

// The answers to ATD<number>, listed in --help in this order.
const Choice<TestModem::DialOutcome> kDial[] = {
    {"connect", TestModem::DialOutcome::Connect, "the --connect-text line, then data mode, through to the --meter"},
    {"busy", TestModem::DialOutcome::Busy, "BUSY"},
    {"no-carrier", TestModem::DialOutcome::NoCarrier, "NO CARRIER"},
    {"no-answer", TestModem::DialOutcome::NoAnswer, "NO ANSWER"},
    {"no-dialtone", TestModem::DialOutcome::NoDialtone, "NO DIALTONE"},
    {"ok", TestModem::DialOutcome::OkOnly, "OK only"},
    {"silence", TestModem::DialOutcome::Silence, "no answer at all"},
};
// The answers to the USSD request. The words "ok" and "silence" also appear in kDial, but each
// table maps them to its own enum.
const Choice<TestModem::UssdOutcome> kUssd[] = {
    {"answer", TestModem::UssdOutcome::Answer, "OK, then +CUSD with the --ussd-text in UCS-2"},
    {"error", TestModem::UssdOutcome::Error, "ERROR"},
    {"ok", TestModem::UssdOutcome::OkOnly, "OK only"},
    {"silence", TestModem::UssdOutcome::Silence, "no answer at all"},
};

// "What it answers. One of: a (what a), b (what b). Default: d."
template <typename Outcome, std::size_t N>
QString describe(const char *lead, const Choice<Outcome> (&choices)[N], const char *fallback)
{
    QStringList words;
    for (const auto &c : choices)
        words << QStringLiteral("%1 (%2)").arg(QLatin1String(c.word), QLatin1String(c.what));
    return QStringLiteral("%1 One of: %2. Default: %3.")
        .arg(QLatin1String(lead), words.join(QStringLiteral(", ")), QLatin1String(fallback));
}

// Does a linear, case-sensitive exact match. For example, "Busy" finds nothing, and main() then
// reports an unknown outcome.
template <typename Outcome, std::size_t N>
std::optional<Outcome> pick(const Choice<Outcome> (&choices)[N], const QString &word)
{
    for (const auto &c : choices)
        if (word == QLatin1String(c.word))
            return c.outcome;
    return std::nullopt;
}
} // namespace

int main(int argc, char **argv)
{
    // The application is built first because parser.process(app) reads the arguments from it, and
    // it exits on --help or an unknown option.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated Hayes modem (dial-up or GSM) on a pseudo-terminal, for trying the program's "
                       "modem dialogue and balance request without a modem. It prints every command line it hears."));
    parser.addHelpOption();
    const QCommandLineOption echo("echo", "Echo the commands it hears: on or off. Default: on.", "on|off", "on");
    const QCommandLineOption dial("dial", describe("What it answers to ATD<number>.", kDial, "connect"), "outcome",
                                  "connect");
    const QCommandLineOption connectText("connect-text", "Result line of a connection. Default: CONNECT 9600.", "text",
                                         "CONNECT 9600");
    const QCommandLineOption ussd("ussd", describe("What it answers to the USSD balance request.", kUssd, "answer"),
                                  "outcome", "answer");
    const QCommandLineOption ussdText("ussd-text", "Text of the USSD answer. Default: Баланс 100.00 р.", "text",
                                      "Баланс 100.00 р.");
    const QCommandLineOption split("split", "Cut each answer in two writes this many milliseconds apart. Default: 0.",
                                   "ms", "0");
    const QCommandLineOption meterScenario(
        "meter", "Put a test meter serving this scenario file behind the modem: a connected call passes through to it.",
        "scenario");
    parser.addOptions({ToolMain::portOption(), echo, dial, connectText, ussd, ussdText, split, meterScenario});
    parser.process(app);
    // The defaults "connect" and "answer" always match a row, so only a word the user typed can
    // fail here.
    const auto dialOutcome = pick(kDial, parser.value(dial));
    const auto ussdOutcome = pick(kUssd, parser.value(ussd));
    // Exit code 2 marks a bad outcome word, while 1 marks a device or scenario that could not be
    // started.
    if (!dialOutcome || !ussdOutcome) {
        err << "unknown --dial or --ussd outcome\n\n" << parser.helpText();
        return 2;
    }

    QString why;
    // meter is declared before modem, so the modem, attached to the meter's slave path, is
    // destroyed first.
    std::unique_ptr<TestMeter> meter;
    TestModem modem;
    // The meter has to start before the modem is configured, because attachMeter needs the meter's
    // pseudo-terminal path. A scenario that fails to load has already printed its reason.
    if (parser.isSet(meterScenario)) {
        const auto scenario = ToolMain::loadScenario(parser.value(meterScenario), err);
        if (!scenario)
            return 1;
        meter = std::make_unique<TestMeter>();
        scenario->applyTo(*meter);
        if (!meter->start(&why) || !modem.attachMeter(meter->slavePath())) {
            err << "cannot start the test meter: " << why << "\n";
            return 1;
        }
    }
    // Any value other than exactly "off" keeps echo on, so "OFF" or "no" still echo.
    modem.setEcho(parser.value(echo) != QLatin1String("off"));
    modem.setDialOutcome(*dialOutcome, parser.value(connectText));
    modem.setUssdOutcome(*ussdOutcome, parser.value(ussdText));
    // toInt() yields 0 for text that is not a number, which means the same as the default: no
    // split.
    modem.setSplitGap(parser.value(split).toInt());
    if (!modem.start(&why)) {
        err << "cannot open a pseudo-terminal: " << why << "\n";
        return 1;
    }
    // Runs only once the modem's slave path exists, since that path is what --port writes into
    // rk52.ini.
    if (!ToolMain::announce(parser, modem.slavePath(), out, err))
        return 1;
    // shown counts the commands already printed, so each poll prints only entries from shown up to
    // the list's size. For example, with 3 printed and 5 heard, entries 3 and 4 go out.
    int shown = 0;
    ToolMain::serveUntilStopped([&] {
        const QStringList heard = modem.commands();
        for (; shown < heard.size(); ++shown)
            out << "command \"" << heard[shown] << "\"\n";
        out.flush();
    });
    // Reached after Ctrl+C or SIGTERM ends the serving loop.
    modem.stop();
    return 0;
}
