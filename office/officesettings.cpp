/*
 * Reads and writes the "Excel" section of the Kerbo INI file, opening the file anew on each call,
 * so a setter's write shows on the next read. The profile folder and marker file come from the
 * data folder, not from the INI. The pipe's default is derived per user and per data folder.
 */
#include "officesettings.h"

#include "platform/datafolder.h"
#include "platform/settings.h"

#include <QCryptographicHash>
#include <unistd.h>

namespace {
const QString kSection = QStringLiteral("Excel");

// The fallback is handed to `IniFile::read` and is used when the key is absent.
QString read(const QString &key, const QString &fallback)
{
    return IniFile(IniFile::Kind::Kerbo).read(kSection, key, fallback).toString();
}

bool write(const QString &key, const QString &value)
{
    return IniFile(IniFile::Kind::Kerbo).write(kSection, key, value);
}
} // namespace

QString OfficeSettings::profileFolder() { return DataFolder::path() + QStringLiteral("/office"); }

QString OfficeSettings::markerFile() { return DataFolder::path() + QStringLiteral("/office.pid"); }

QString OfficeSettings::program()
{
    // The default joins the build macro with "/soffice" by literal concatenation, so the macro
    // must be a string literal.
    return read(QStringLiteral("Office"), QStringLiteral(KERBO_OFFICE_PROGRAM_DIR "/soffice"));
}

QString OfficeSettings::pipeName()
{
    // One office per user and data folder: two programs on different data
    // folders (parallel test runs among them) never share an office.
    const QByteArray folder = QCryptographicHash::hash(DataFolder::path().toUtf8(), QCryptographicHash::Sha1).toHex();
    // For user id 1000 this gives "kerbo52-1000-" followed by the first 12 hex digits of the SHA-1
    // of the data folder's UTF-8 path.
    const QString fallback = QStringLiteral("kerbo52-%1-%2").arg(getuid()).arg(QString::fromLatin1(folder.left(12)));
    // A stored Pipe key overrides the derived name, and then every data folder with that INI
    // shares one office.
    return read(QStringLiteral("Pipe"), fallback);
}

QString OfficeSettings::sheetPassword() { return read(QStringLiteral("Password"), QStringLiteral("qmdrk")); }

bool OfficeSettings::setProgram(const QString &path) { return write(QStringLiteral("Office"), path); }
bool OfficeSettings::setPipeName(const QString &name) { return write(QStringLiteral("Pipe"), name); }
bool OfficeSettings::setSheetPassword(const QString &password) { return write(QStringLiteral("Password"), password); }
