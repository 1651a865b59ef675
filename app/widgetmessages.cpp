#include "widgetmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString caption() { return WidgetMessageSink::title(); }
} // namespace

QString WidgetMessageSink::title() { return QStringLiteral("Программа обмена с RK-52 (версия 5.5)"); }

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
