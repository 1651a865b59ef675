#pragma once
// Qt's own texts in Russian, like the rest of the program: the standard
// buttons of message boxes and questions ("Да", "Нет", "ОК", "Отмена"),
// the context menus of the fields.
//
// install() loads Qt's Russian translation from the system's Qt
// translations (Debian: qt6-translations-l10n) and, over it, the few words
// that translation leaves in Latin letters ("OK" becomes "ОК"). Call it once
// after the application object exists; it returns false when Qt's
// translation is not installed, and the program runs on with English
// buttons then.

class QCoreApplication;

class RussianUi {
public:
    static bool install(QCoreApplication &app);
};
