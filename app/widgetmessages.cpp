#include "widgetmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString caption() { return QApplication::applicationDisplayName(); }
} // namespace

void WidgetMessageSink::inform(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), caption(), text);
}

bool WidgetMessageSink::askYesNo(const QString &text)
{
    return QMessageBox::critical(QApplication::activeWindow(), caption(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool WidgetMessageSink::confirm(const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), caption(), text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void WidgetMessageSink::endProgram()
{
    QApplication::exit(0);
}
