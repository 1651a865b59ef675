#include "russianui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Qt's Russian translation keeps "OK" in Latin letters; the program's
// buttons read "ОК" in Cyrillic.
class CyrillicOk final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(sourceText, "OK") == 0 || qstrcmp(sourceText, "&OK") == 0)
            return QStringLiteral("ОК");
        return QString();
    }
};
} // namespace

bool RussianUi::install(QCoreApplication &app)
{
    auto *qt = new QTranslator(&app);
    const bool loaded = qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                                 QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new CyrillicOk(&app));
    return loaded;
}
