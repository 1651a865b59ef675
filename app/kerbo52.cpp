// Program entry: initialise the application, create the start-up windows,
// run the message loop. The program ends when its main window closes, on
// SIGTERM, SIGINT or SIGHUP (or a handler ends it on purpose), the same way
// out each time, never because the last visible window went:
// the main window hides while some windows are open. A failure that a
// handler let through is shown over the operator's window and the program
// goes on.

#include "app/main.h"
#include "platform/russianui.h"
#include "app/startup.h"
#include "app/widgetmessages.h"

#include <QApplication>
#include <exception>

namespace {
class Application final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            Messages::informCaught(e, QStringLiteral("Необработанное исключение"));
        }
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // No application display name: the platform would add it to the title
    // of every dialog, whose title is its own caption alone.
    QApplication::setApplicationName(QStringLiteral("kerbo52"));
    RussianUi::install(app);
    WidgetMessageSink sink;
    Messages::install(&sink);
    StartUp::endOnSignals();
    try {
        StartUp::createForms();
        QObject::connect(MainForm, &TMainForm::closed, &app, [] { QCoreApplication::exit(0); });
        MainForm->show();
        app.exec();
    } catch (const std::exception &e) {
        // Nothing the operator could work with came up.
        Messages::informCaught(e, QStringLiteral("Запуск программы"));
    }
    StartUp::keepWork();
    Messages::install(nullptr);
    StartUp::shutDown();
    return 0;
}
