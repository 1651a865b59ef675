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

// A failure of our own whose what() is the operator's words and which
// carries apart from them what the operator must not see (the engine's own
// text, the statement): that goes to the log only.
class DetailedFailure {
public:
    virtual ~DetailedFailure() = default;
    virtual QString detail() const = 0;
};

namespace Messages {
// The sink in use; a silent one that answers No until one is installed.
MessageSink &sink();
void install(MessageSink *sink);

inline void inform(const QString &text) { sink().inform(text); }
inline bool askYesNo(const QString &text) { return sink().askYesNo(text); }
inline bool confirm(const QString &text) { return sink().confirm(text); }
inline void endProgram() { sink().endProgram(); }
// The operator's words for a caught failure. What stays off the screen is
// written to the log under `context` (what the program was doing): the
// detail of a failure of our own, the whole text of any other exception,
// which then reads as an unforeseen failure with the log's name.
QString failureText(const std::exception &e, const QString &context = QString());
// "Поймано исключение: " and failureText(); a plain failure's text alone.
void informCaught(const std::exception &e, const QString &context = QString());
} // namespace Messages
