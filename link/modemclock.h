#pragma once
// Time for the modem dialogues: the dial's half-second passes, the
// hang-up's pauses and the GSM channel's time-outs.
//
// The program runs on a real clock whose pause keeps the windows alive
// (pending events are processed while it waits). Tests install a clock of
// their own, so a three-minute dial time-out or two silent ten-second
// attempts cost no real seconds.

#include <QtGlobal>

class ModemClock {
public:
    virtual ~ModemClock() = default;
    // Milliseconds on a monotonic count.
    virtual qint64 now() = 0;
    virtual void pause(int ms) = 0;

    // The clock in use; the real one until a test installs another.
    static ModemClock &current();
    // nullptr puts the real clock back.
    static void install(ModemClock *clock);
};
