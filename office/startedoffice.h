#pragma once
// The one office process this program started (if any): a headless office
// in a process group of its own, with a profile folder of its own that is
// removed when it stops. It is stopped when the program ends, or when the
// export asks the office to quit; an office the program did not start is
// never stopped. POSIX only; no Qt objects, so it can stop at exit.

#include <string>

class StartedOffice {
public:
    // Starts `program` listening on the pipe. False (with a reason) when the
    // program is missing or cannot be run. An office started before that
    // has since ended is cleaned up first.
    static bool start(const std::string &program, const std::string &pipe, std::string &reason);
    // True while the started process has not ended.
    static bool running();
    // The pipe of the running started office ("" when none runs).
    static std::string pipe();
    // Ends the started office and its children (terminate, a bounded wait,
    // then kill) and removes its profile folder. Nothing when none runs.
    static void stop();
};
