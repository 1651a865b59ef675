/*
 * Shared command-line helpers of the test tools. loadScenario registers every meter generation's
 * scenario keywords before it parses a scenario file. announce can map a COM port name to the
 * served device, and it prints where the tool listens. serveUntilStopped polls every 100 ms until
 * SIGINT or SIGTERM sets a flag. announce reads --port back through a freshly built portOption(),
 * so the parser must have been given that option.
 */
#include "toolmain.h"

#include "platform/serialdevice.h"
#include "platform/settings.h"
#include "tools/meterimage_gen1.h"
#include "tools/meterimage_gen2.h"
#include "tools/meterimage_gen3.h"
#include "tools/meterscenario.h"

#include <csignal>
#include <unistd.h>

namespace {
// The flag is volatile sig_atomic_t so that the signal handler may write it and the loop sees the
// change. Nothing resets it, so after one signal a second call to serveUntilStopped returns at
// once.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

void ToolMain::registerScenarioKeywords()
{
    registerGen1ScenarioKeywords();
    registerGen2ScenarioKeywords();
    registerGen3ScenarioKeywords();
}

std::optional<MeterScenario> ToolMain::loadScenario(const QString &path, QTextStream &err)
{
    // Registration runs before fromFile so that the scenario parser knows the statements of every
    // generation.
    registerScenarioKeywords();
    QString why;
    auto scenario = MeterScenario::fromFile(path, &why);
    if (!scenario)
        err << path << ": " << why << "\n";
    return scenario;
}

QCommandLineOption ToolMain::portOption()
{
    return QCommandLineOption(QStringLiteral("port"),
                              QStringLiteral("Also write COMn=<device> into rk52.ini in the program's data folder "
                                             "(~/Kerbo52, or $KERBO52_DATA), so that a subscriber on port COMn "
                                             "reaches this tool. Example: --port COM1."),
                              QStringLiteral("COMn"));
}

bool ToolMain::announce(const QCommandLineParser &parser, const QString &device, QTextStream &out, QTextStream &err)
{
    const QString port = parser.value(portOption());
    QString why;
    // An empty --port skips the mapping entirely. When the mapping fails, the reason comes from
    // mapSerialPortName.
    if (!port.isEmpty() && !mapSerialPortName(port, device, &why)) {
        err << "--port: " << why << "\n";
        return false;
    }
    out << "Serving on " << device << " (Ctrl+C to stop)\n";
    // The port is shown trimmed and upper-cased, so " com1" prints as COM1.
    if (!port.isEmpty())
        out << "Wrote " << port.trimmed().toUpper() << "=" << device << " into "
            << IniFile::fileNameFor(IniFile::Kind::Rk52) << "\n";
    out.flush();
    return true;
}

void ToolMain::serveUntilStopped(const std::function<void()> &poll)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) {
        // The sleep comes before poll, so the first poll runs about 100 ms after start and a
        // signal is noticed within one period plus one poll.
        usleep(100 * 1000);
        poll();
    }
}
