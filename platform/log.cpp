/*
 * Appends timestamped entries to a log file in the data folder, indenting each non-empty line of
 * the detail under the context.
 */
#include "log.h"

#include "datafolder.h"

#include <QDateTime>
#include <QFile>

QString Log::path() { return DataFolder::file(QString::fromLatin1(kFileName)); }

void Log::write(const QString &context, const QString &detail)
{
    try {
        // An empty context falls back to a fixed Russian heading.
        QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                        QStringLiteral("  ") + (context.isEmpty() ? QStringLiteral("Поймано исключение") : context) +
                        QLatin1Char('\n');
        QString body = detail;
        // CRLF and lone CR become LF first, so every kind of line break splits the detail, and
        // blank lines are dropped.
        body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &line : body.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            entry += QStringLiteral("    ") + line + QLatin1Char('\n');
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        file.write(entry.toUtf8());
    } catch (...) {
        // Nothing of the log may stop the work it reports on.
    }
}
