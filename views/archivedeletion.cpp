/*
 * Builds the confirmation question for deleting a meter's daily or hourly archive rows of a
 * period, and runs that delete.
 */
#include "archivedeletion.h"

#include "platform/database.h"
#include "platform/formats.h"

QString ArchiveDeletion::question(const QString &zavnom, char kind, const QDate &from, const QDate &to)
{
    // Any kind other than 'D' is worded as the hourly archive here, while remove() binds the kind
    // unchanged.
    const QString archive = kind == 'D' ? QStringLiteral("суточного") : QStringLiteral("часового");
    return QStringLiteral("Удаляются записи %1 архива теплосчётчика %2 за период с %3 по %4\nТы  уверен ?")
        .arg(archive, zavnom, Formats::ddmmyyyy(from), Formats::ddmmyyyy(to));
}

int ArchiveDeletion::remove(const QString &zavnom, char kind, const QDate &from, const QDate &to)
{
    QSqlQuery q = db::Database::exec(QStringLiteral("delete from %1 where tdate between ? and ? and type = ?")
                                         .arg(db::quoted(db::archiveTableName(zavnom))),
                                     {from, to, QString(QLatin1Char(kind))});
    // Qt gives -1 when the driver cannot tell how many rows were affected.
    return q.numRowsAffected();
}
