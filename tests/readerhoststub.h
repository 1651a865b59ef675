#pragma once
// A ReaderHost in memory: records the status texts and the gauge, holds the
// stop box and the hour range.

#include "archive/readerhost.h"

#include <QStringList>

class ReaderHostStub final : public ReaderHost {
public:
    void showStatus(const QString &text) override { statuses << text; }
    void stepProgress() override
    {
        ++progress;
        ++steps;
    }
    void resetProgress() override { progress = 0; }
    bool stopRequested() override { return stop; }
    void clearStop() override { stop = false; }
    int firstHour() override { return first; }
    int lastHour() override { return last; }
    void pump() override {}
    void hourlyDone() override { ++hourlyDoneCalls; }
    void exchangeFailed() override { colours << "black"; }
    void exchangeGood() override { colours << "red"; }

    QStringList statuses;
    int progress = 0;
    int steps = 0;
    bool stop = false;
    int first = 1, last = 24;
    int hourlyDoneCalls = 0;
    QStringList colours; // the gauge's colour after each exchange that sets it
};
