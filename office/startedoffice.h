#pragma once
// The one office process this program started (if any), in a process group
// of its own, with the profile folder it is given (kept between runs, so
// that a start needs no fresh profile). It is stopped when the program
// ends, or when the export asks the office to quit; an office the program
// did not start is never stopped. POSIX only; no Qt objects, so it can
// stop at exit.
//
// While it runs a marker file names the program that started it, the
// office's process group and its profile. An office left by a program that
// died without stopping it is found through that marker at the next start
// and stopped, once its processes are seen to run on that very profile.

#include <string>

struct OfficeLaunch {
    std::string program;    // the office program
    std::string pipe;       // the pipe it listens on
    std::string profileUrl; // file URL of its profile folder
    std::string marker;     // the marker file (beside the profile)
    bool headless = true;   // no windows at all; else windows are hidden until shown
};

class StartedOffice {
public:
    // Starts the office listening on the pipe, without waiting for it.
    // False (with a reason) when the program is missing or cannot be run.
    // An office started before that has since ended is cleaned up first.
    static bool start(const OfficeLaunch &launch, std::string &reason);
    // True while the started process has not ended.
    static bool running();
    // The pipe of the running started office ("" when none runs).
    static std::string pipe();
    // Ends the started office and its children (terminate, a bounded wait,
    // then kill) and removes its marker. Nothing when none runs.
    static void stop();
    // Stops the office that the marker names when the program that started
    // it is gone, and removes the marker; processes that do not run on the
    // marker's profile are left alone. True when an office was stopped.
    static bool stopLeftOver(const std::string &marker);
};
