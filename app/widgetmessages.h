#pragma once
// Message boxes shown as real dialogs, each owned by the window the
// operator works in: the modal window in front, else the active window,
// else the main window or whatever top-level window is showing. A box
// without an owner would count as a window of its own, and closing it over
// a hidden main window would end the program.

#include "platform/messages.h"

class QWidget;

class WidgetMessageSink final : public MessageSink {
public:
    void inform(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool confirm(const QString &text) override;
    void endProgram() override;

    // The window a message box is shown over; null only when no window of
    // the program is showing at all.
    static QWidget *owner();

    // The title of every message box: the program's title.
    static QString title();
};
