#pragma once
// Deleting the daily or the hourly rows of a period from a meter's archive
// table "rk" + factory number: both bounds of the period are included, a
// start after the end deletes nothing, rows of the other kind and the
// integral table are not touched. The factory number is validated before
// it names the table; dates and the kind are bound values. Failures throw
// db::DbError.

#include <QDate>
#include <QString>

class ArchiveDeletion {
public:
    // The question asked before deleting: it names the meter, the kind and
    // the period.
    static QString question(const QString &zavnom, char kind, const QDate &from, const QDate &to);
    // Deletes the rows of the kind ('D' or 'H') in the period; returns how
    // many went.
    static int remove(const QString &zavnom, char kind, const QDate &from, const QDate &to);
};
