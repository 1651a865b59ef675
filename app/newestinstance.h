#pragma once
// A window global designates the newest instance of its window. While a
// freshly opened window is shown the global points at it; afterwards it
// points again at the window it designated before (the start-up instance).

#include "views/stepaside.h"

#include <QWidget>
#include <optional>

template <typename T> class NewestInstance {
public:
    NewestInstance(T *&global, T *fresh) : m_global(global), m_previous(global) { m_global = fresh; }
    ~NewestInstance() { m_global = m_previous; }
    NewestInstance(const NewestInstance &) = delete;
    NewestInstance &operator=(const NewestInstance &) = delete;

private:
    T *&m_global;
    T *m_previous;
};

// Opens a fresh modal window as the newest instance of its global, after
// `prepare` has filled it. With hideOwner the owner steps aside while the
// window is open and comes back when it closes.
template <typename Window, typename Prepare>
void openModal(Window *&global, QWidget *owner, Prepare prepare, bool hideOwner = false)
{
    Window window(owner);
    NewestInstance<Window> newest(global, &window);
    prepare(window);
    std::optional<StepAside> away;
    if (hideOwner)
        away.emplace(owner);
    window.exec();
}
