#pragma once
// Message boxes behind a small interface. The program installs a sink that
// shows real dialogs; tests install one that records every text and answers
// questions from a script.

#include <QString>
#include <exception>

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A plain message with an OK button.
    virtual void inform(const QString &text) = 0;
    // An error dialog with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;
    // A confirmation with OK and Cancel; true for OK.
    virtual bool confirm(const QString &text) = 0;
    // Called after a message that, as the operator knows it, ends the
    // program (a failed settings write, an unreadable meter reply).
    virtual void endProgram() = 0;
};

// Marks a failure whose text is already the operator's message: it is shown
// as it stands, without "Поймано исключение".
class PlainFailure {
public:
    virtual ~PlainFailure() = default;
};

namespace Messages {
// The sink in use; a silent one that answers No until one is installed.
MessageSink &sink();
void install(MessageSink *sink);

inline void inform(const QString &text) { sink().inform(text); }
inline bool askYesNo(const QString &text) { return sink().askYesNo(text); }
inline bool confirm(const QString &text) { return sink().confirm(text); }
inline void endProgram() { sink().endProgram(); }
// "Поймано исключение: " and the failure's own text; a plain failure's
// text alone.
inline void informCaught(const std::exception &e)
{
    if (dynamic_cast<const PlainFailure *>(&e)) {
        inform(QString::fromUtf8(e.what()));
        return;
    }
    inform(QStringLiteral("Поймано исключение: ") + QString::fromUtf8(e.what()));
}
} // namespace Messages
