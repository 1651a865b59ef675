#pragma once
// Shared test fixtures: a temporary data folder with its own database, and a
// message sink that records every text and answers from a script.

#include "link/modemclock.h"
#include "platform/messages.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

// Adds a row to table abonent: the name, the address and any further
// columns given.
void addSubscriber(const QString &name, const QString &adress, const QVariantMap &more = {});

// Processor time this process has used, in milliseconds: beside the wall
// clock, the benchmarks' figure that another program's load disturbs less.
double processCpuMs();

// Points the data folder at a fresh temporary folder and opens its database.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    QString path() const { return m_dir.path(); }
    // Closes and reopens the database (a second start of the program).
    void reopen();

private:
    QTemporaryDir m_dir;
};

class RecordingMessages final : public MessageSink {
public:
    RecordingMessages() { Messages::install(this); }
    ~RecordingMessages() override { Messages::install(nullptr); }

    void inform(const QString &text) override { texts << text; }
    bool askYesNo(const QString &text) override { return answer(text); }
    bool confirm(const QString &text) override { return answer(text); }
    void endProgram() override { ++endRequests; }

    // Answers for the next questions, in order; No/Cancel when none is left.
    QVector<bool> answers;
    QStringList texts;
    int endRequests = 0;

private:
    bool answer(const QString &text)
    {
        texts << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
};

// Creates MainForm and DataModule1 over the current data folder; destroys
// them when it goes.
class FormsFixture {
public:
    FormsFixture();
    ~FormsFixture();
};

// Modem time for tests: each pause moves the clock on at once, after a
// real breath of a few milliseconds that lets the emulators' threads
// answer. Installed while it lives.
class SteppedClock final : public ModemClock {
public:
    SteppedClock() { ModemClock::install(this); }
    ~SteppedClock() override { ModemClock::install(nullptr); }
    qint64 now() override { return m_now; }
    void pause(int ms) override;
    // Called after every pause with the new time (to press cancel, say).
    std::function<void(qint64)> onPause;

private:
    qint64 m_now = 0;
};
