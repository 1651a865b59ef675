#pragma once
// Drives modal windows from a test: the action runs once the window's own
// event loop is running, on the window then on top.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `action` on the modal window of type W that the code under test is
// about to show. When no such window is on top, whatever modal window is
// there is closed so the test cannot hang, and `seen` stays false.
template <typename W> void onModal(std::function<void(W *)> action, bool *seen = nullptr)
{
    QTimer::singleShot(0, qApp, [action, seen] {
        QWidget *top = QApplication::activeModalWidget();
        if (W *window = qobject_cast<W *>(top)) {
            if (seen)
                *seen = true;
            action(window);
        } else if (top) {
            top->close();
        }
    });
}

// Closes any modal window that appears, so that a window that should not
// open shows up as a failed check instead of a hang.
inline void closeAnyModal()
{
    QTimer::singleShot(0, qApp, [] {
        if (QWidget *top = QApplication::activeModalWidget())
            top->close();
    });
}

// Types text key by key, Cyrillic included (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

#include "app/main.h"
#include "testsupport.h"

#include <memory>

// A temporary data folder, recorded messages and the start-up windows with
// the main window activated, made afresh for each test function.
struct WindowTestBed {
    TempDataFolder folder;
    RecordingMessages messages;
    FormsFixture forms;
};

// The fixture of a window test class: its init() calls startBed() and its
// cleanup() endBed().
class WindowTestBase {
protected:
    void startBed()
    {
        m_bed = std::make_unique<WindowTestBed>();
        m_messages = &m_bed->messages;
        MainForm->FormActivate();
    }
    void endBed()
    {
        m_messages = nullptr;
        m_bed.reset();
    }
    RecordingMessages *m_messages = nullptr;

private:
    std::unique_ptr<WindowTestBed> m_bed;
};
