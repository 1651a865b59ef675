#include "messages.h"

namespace {
class SilentSink final : public MessageSink {
public:
    void inform(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    bool confirm(const QString &) override { return false; }
    void endProgram() override {}
};
SilentSink g_silent;
MessageSink *g_sink = &g_silent;
} // namespace

MessageSink &Messages::sink() { return *g_sink; }
void Messages::install(MessageSink *sink) { g_sink = sink ? sink : &g_silent; }
