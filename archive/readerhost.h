#pragma once
// What an archive reader needs of the window that runs it: the status text,
// the progress gauge, the stop box, the hour range and the event pump. The
// main window implements it over its controls; tests implement it in memory.

#include "link/exchangehost.h"

#include <QString>

class ReaderHost : public ExchangeHost, public StopBox {
public:
    // Shows a status text and lets pending events through.
    virtual void showStatus(const QString &text) = 0;
    virtual void resetProgress() = 0;
    // The operator ticked "stop" (stopRequested()); clearStop() unticks it.
    virtual void clearStop() = 0;
    // First and last hour of the hourly archive (1..24), read when needed,
    // so a change during the reading takes effect.
    virtual int firstHour() = 0;
    virtual int lastHour() = 0;
    // A failed and a good exchange (some generations colour the gauge).
    virtual void exchangeFailed() {}
    virtual void exchangeGood() {}
    // The hourly reading went through its whole range (the grid repaints).
    virtual void hourlyDone() {}
};

// The subscriber's and meter's settings a reading uses.
struct ReadingContext {
    int nomer = 0;   // network number in every request
    bool kc = false; // replies come without echo
    int TP = 0;      // imbalance control on when TP > 0 and TV > 0
    int TV = 0;      // allowed imbalance, per cent
    int variant = 0; // heat-calculation variant 1..4
};

// How a reading ended.
enum class ReadOutcome {
    Completed, // the whole range was gone through
    Stopped,   // the operator ticked the stop box
    Declined,  // the operator answered No to the retry question
    Refused,   // the meter's heat variant is not one of 1..4
};
