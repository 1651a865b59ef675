#pragma once
// What a long computation or report needs of whoever runs it: a progress
// gauge and the event pump. The archive windows implement it over their
// gauge CGauge1; tests implement it in memory. Messages go through
// Messages (platform/messages.h), never through a window.

#include <QString>

class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    // Progress 0..100; the computations set and reset it.
    virtual void setProgress(int percent) = 0;
    // Lets pending events through during long loops.
    virtual void pump() {}
    // A word on what the command waits for (the office starting); "" when
    // it no longer waits.
    virtual void setStatus(const QString &text) { Q_UNUSED(text); }
};
