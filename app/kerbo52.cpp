// Program entry: initialise the application, create the start-up windows,
// run the message loop. An exception that escapes is shown, then the
// program ends with 0.

#include "app/main.h"
#include "app/russianui.h"
#include "app/startup.h"
#include "app/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // No application display name: the platform would add it to the title
    // of every dialog, whose title is its own caption alone.
    QApplication::setApplicationName(QStringLiteral("kerbo52"));
    RussianUi::install(app);
    WidgetMessageSink sink;
    Messages::install(&sink);
    try {
        StartUp::createForms();
        MainForm->show();
        app.exec();
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, WidgetMessageSink::title(), QString::fromUtf8(e.what()));
    }
    Messages::install(nullptr);
    StartUp::destroyForms();
    return 0;
}
