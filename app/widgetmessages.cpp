/*
 * Shows the program's messages as modal message boxes over the window owner() finds, each with the
 * program's title as its caption. askYesNo() and confirm() return true only for Yes or Ok, and
 * endProgram() leaves the event loop with code 0.
 */
#include "widgetmessages.h"

#include "app/main.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString caption() { return WidgetMessageSink::title(); }
} // namespace

QWidget *WidgetMessageSink::owner()
{
    // The order decides where a box lands: a modal dialog in front wins even when another window
    // has the focus.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (MainForm && MainForm->isVisible())
        return MainForm;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->isVisible() && !w->isMinimized() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return w;
    return nullptr;
}

QString WidgetMessageSink::title() { return QStringLiteral("Программа обмена с RK-52 (версия 5.5)"); }

void WidgetMessageSink::inform(const QString &text) { QMessageBox::information(owner(), caption(), text); }

bool WidgetMessageSink::askYesNo(const QString &text)
{
    return QMessageBox::critical(owner(), caption(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool WidgetMessageSink::confirm(const QString &text)
{
    return QMessageBox::question(owner(), caption(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void WidgetMessageSink::endProgram() { QApplication::exit(0); }
