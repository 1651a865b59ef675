// Program entry: initialise the application, create the start-up windows,
// run the message loop. An exception that escapes is shown, then the
// program ends with 0.

#include "app/main.h"
#include "app/startup.h"
#include "app/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kerbo52"));
    QApplication::setApplicationDisplayName(QStringLiteral("Программа обмена с RK-52 (версия 5.5)"));
    WidgetMessageSink sink;
    Messages::install(&sink);
    try {
        StartUp::createForms();
        MainForm->show();
        app.exec();
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
    }
    Messages::install(nullptr);
    StartUp::destroyForms();
    return 0;
}
