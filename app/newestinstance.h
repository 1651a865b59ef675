#pragma once
// A window global designates the newest instance of its window. While a
// freshly opened window is shown the global points at it; afterwards it
// points again at the window it designated before (the start-up instance).

#include <QDialog>
#include <QWidget>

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

// Hides a window that opens another for a while. A dialog's own hiding
// would end its modal loop, and the dialog would be gone for good once the
// window it opened closes: it is hidden as a plain window instead.
inline void hideWhileAway(QWidget *owner)
{
    if (qobject_cast<QDialog *>(owner))
        owner->QWidget::setVisible(false);
    else
        owner->hide();
}

// Opens a fresh modal window as the newest instance of its global, after
// `prepare` has filled it. With hideOwner the owner is hidden while the
// window is open and shown again afterwards.
template <typename Window, typename Prepare>
void openModal(Window *&global, QWidget *owner, Prepare prepare, bool hideOwner = false)
{
    Window window(owner);
    NewestInstance<Window> newest(global, &window);
    prepare(window);
    if (hideOwner && owner)
        hideWhileAway(owner);
    window.exec();
    if (hideOwner && owner) {
        owner->show();
        owner->activateWindow();
    }
}
