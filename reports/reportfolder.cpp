/*
 * Stores and reads the report folder in the Kerbo settings file under section Excel, key Folder;
 * inForce turns the stored text into a folder ready for use, or empty.
 */
#include "reportfolder.h"

#include "platform/settings.h"

#include <QDir>

namespace {
const QString kSection = QStringLiteral("Excel");
const QString kKey = QStringLiteral("Folder");
} // namespace

ReportFolder::Result ReportFolder::store(const QString &folder)
{
    // Made absolute and cleaned first, so a relative path that resolves to the root is refused
    // too.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QDir(path).isRoot())
        return Result::FileSystemRoot;
    if (!IniFile(IniFile::Kind::Kerbo).write(kSection, kKey, QDir::toNativeSeparators(path)))
        return Result::WriteFailed;
    return Result::Stored;
}

QString ReportFolder::stored()
{
    return IniFile(IniFile::Kind::Kerbo).read(kSection, kKey, QStringLiteral("no")).toString();
}

QString ReportFolder::inForce()
{
    const QString folder = stored();
    // The default "no" marks no choice yet; a folder removed since it was stored also gives empty.
    return folder.startsWith(QLatin1String("no")) || !QDir(folder).exists() ? QString() : folder;
}
