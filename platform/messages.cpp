/*
 * Routes message-box calls through a replaceable sink that defaults to a silent one, and turns
 * caught exceptions into operator text while logging what the operator must not see.
 */
#include "messages.h"

#include "log.h"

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
// A null sink restores the silent default, so sink() always has an object to return.
void Messages::install(MessageSink *sink) { g_sink = sink ? sink : &g_silent; }

QString Messages::failureText(const std::exception &e, const QString &context)
{
    const QString what = QString::fromUtf8(e.what());
    // A detailed failure logs its hidden detail and shows what() as it stands; a plain one logs
    // and shows what().
    if (const auto *detailed = dynamic_cast<const DetailedFailure *>(&e)) {
        Log::write(context, detailed->detail());
        return what;
    }
    if (dynamic_cast<const PlainFailure *>(&e)) {
        Log::write(context, what);
        return what;
    }
    // An exception of a library: its text is no operator's reading.
    Log::write(context, what);
    return QStringLiteral("Непредвиденная ошибка программы. Подробности записаны в файл ") + Log::path();
}

void Messages::informCaught(const std::exception &e, const QString &context)
{
    const QString text = failureText(e, context);
    if (dynamic_cast<const PlainFailure *>(&e)) {
        inform(text);
        return;
    }
    inform(QStringLiteral("Поймано исключение: ") + text);
}
