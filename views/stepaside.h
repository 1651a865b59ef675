#pragma once
// The one way a window steps aside for a window it opens and comes back.
//
// Contract: while a StepAside lives, its window is hidden; when it goes
// (the child has closed, or the opener left by an exception) the window is
// shown again and made active. A dialog that runs exec() keeps its modal
// loop while it is away: QDialog's own hide() would end that loop, and the
// dialog shown again afterwards would be a modal window that nothing waits
// for, blocking every other window of the program. So a dialog is hidden
// as a plain widget, and shown again with its modality as it was.
// A window destroyed meanwhile is left alone.

#include <QPointer>
#include <QWidget>

class StepAside {
public:
    explicit StepAside(QWidget *window) : m_window(window)
    {
        if (m_window)
            m_window->QWidget::setVisible(false);
    }
    ~StepAside()
    {
        if (!m_window)
            return;
        m_window->show();
        m_window->activateWindow();
    }
    StepAside(const StepAside &) = delete;
    StepAside &operator=(const StepAside &) = delete;

private:
    QPointer<QWidget> m_window;
};
