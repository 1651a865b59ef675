/*
 * Finds and creates the data folder, and builds paths of plain file names inside it.
 */
#include "datafolder.h"

#include <QDir>

QString DataFolder::path()
{
    QString p = qEnvironmentVariable(kEnvVar);
    if (p.isEmpty())
        p = QDir::home().filePath(QStringLiteral("Kerbo52"));
    QDir().mkpath(p);
    return QDir(p).absolutePath();
}

QString DataFolder::file(const QString &name)
{
    // Empty names, names holding a separator, and "." or ".." give an empty string rather than a
    // path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return QDir(path()).filePath(name);
}
