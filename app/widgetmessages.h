#pragma once
// Message boxes shown as real dialogs over the active window.

#include "platform/messages.h"

class WidgetMessageSink final : public MessageSink {
public:
    void inform(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool confirm(const QString &text) override;
    void endProgram() override;
    // The title of every message box: the program's title.
    static QString title();
};
