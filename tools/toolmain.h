#pragma once
// What the two test tools (testmeter, testmodem) share on their command
// line: the scenario statements of every meter generation, the option that
// maps a port of the program to the served device, and the serving loop
// that runs until Ctrl+C.
//
// With --port COMn the tool writes COMn=<its pseudo-terminal> into rk52.ini
// of the program's data folder (~/Kerbo52, or the folder $KERBO52_DATA
// names), so a subscriber on port COMn reaches the tool without editing
// the file at every start.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QTextStream>
#include <functional>
#include <optional>

struct MeterScenario;

namespace ToolMain {
// Makes every scenario statement known (integral blocks and archives of
// all meter generations).
void registerScenarioKeywords();
// Reads a scenario; nothing, after "<file>: line N: reason" on `err`.
std::optional<MeterScenario> loadScenario(const QString &path, QTextStream &err);

QCommandLineOption portOption();
// Prints the served device and, when --port was given, maps that port to
// it; false (after the reason on `err`) when the mapping fails.
bool announce(const QCommandLineParser &parser, const QString &device, QTextStream &out, QTextStream &err);
// Runs until SIGINT or SIGTERM, calling `poll` every 100 ms.
void serveUntilStopped(const std::function<void()> &poll);
} // namespace ToolMain
