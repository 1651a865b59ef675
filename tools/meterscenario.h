#pragma once
// A scenario for the test meter: a small text file, one statement a line,
// words separated by blanks, '#' at the start of a line for a comment.
//
//   nomer 5                      network number the meter answers to
//   echo on | off                replies with or without the request's echo
//   controller 3                 behind line 3 of a controller (0: direct)
//   baud 1200                    characters paced at this speed (0: at once)
//   K 000C 3700000000            a short register (5 bytes)
//   L 0001 0000000000            a current-flow register (5 bytes)
//   J 0050 01020304...           bytes of the flat memory from this address
//   fault <kind> [times N] [address AAAA] [every N] [ms N]
//        kind: silence, short, extra, garbled-echo, shifted-echo,
//              lowercase, stall (pause "ms" after "every" characters)
//
// Addresses are hexadecimal, everything else decimal. Later statements for
// the same register or memory replace earlier ones. More statements (whole
// integral blocks, archives, live values) are added with registerKeyword().

#include "tools/metermemory.h"
#include "tools/testmeter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct MeterScenario {
    int nomer = 0;
    bool echo = true;
    int controllerLine = 0;
    int baud = 0;
    MeterMemory memory;
    QList<MeterFault> faults;

    // Parses a scenario; nothing, with "line N: reason" in `error`, when a
    // statement is not understood.
    static std::optional<MeterScenario> parse(const QString &text, QString *error = nullptr);
    static std::optional<MeterScenario> fromFile(const QString &path, QString *error = nullptr);

    // A statement handler: the words after the keyword; false with a reason
    // in `error` when they are wrong.
    using Handler = std::function<bool(MeterScenario &, const QStringList &args, QString *error)>;
    static void registerKeyword(const QString &keyword, Handler handler);

    // Sets the meter up as the scenario says (memory, faults and line).
    void applyTo(TestMeter &meter) const;
};
