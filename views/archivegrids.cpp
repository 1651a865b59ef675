/*
 * Supplies the column lists of the archive and integral grids, picks the heat unit for their
 * titles from the meter's shetchik flag, and builds the selects whose QSqlQuery the grids show.
 * Only the table name is formatted into the SQL text, and it is quoted after being derived from
 * the factory number. The archive kind and the period dates are bound as parameters in the order
 * of their placeholders. Reading the unit swallows database failures, while the two selects let
 * db::DbError reach the caller.
 */
#include "archivegrids.h"

#include "platform/database.h"

QList<QueryColumn> ArchiveGrids::archiveColumns()
{
    // The order of entries fixes the header's indexes kArchiveQ1 = 2, kArchiveQ2 = 6 and
    // kArchiveQk = 10, so inserting or moving an entry shifts the titles that carry the unit. Qk
    // and V get an empty title and 0.
    return {{QStringLiteral("tdate"), QStringLiteral("Дата"), 58},
            {QStringLiteral("thour"), QStringLiteral("Часы"), 32},
            {QStringLiteral("Q1"), QStringLiteral("Q1 (гДж)"), 58},
            {QStringLiteral("M1"), QStringLiteral("M1(тонн)"), 49},
            {QStringLiteral("T1"), QStringLiteral("T1(град)"), 48},
            {QStringLiteral("P1"), QStringLiteral("P1 (мПа)"), 51},
            {QStringLiteral("Q2"), QStringLiteral("Q2 (гДж)"), 51},
            {QStringLiteral("M2"), QStringLiteral("M2 (тонн)"), 53},
            {QStringLiteral("T2"), QStringLiteral("T2 (град)"), 62},
            {QStringLiteral("P2"), QStringLiteral("P2 (мПа)"), 67},
            {QStringLiteral("Qk"), QString(), 0},
            {QStringLiteral("V"), QString(), 0},
            {QStringLiteral("err"), QStringLiteral("Ошибки"), 59}};
}

QList<QueryColumn> ArchiveGrids::integralColumns()
{
    // The same order rule holds for kIntegralQ1 = 3 and kIntegralQ2 = 5. Unlike the archive list,
    // every entry here carries 0 and true in its last two fields.
    return {{QStringLiteral("tdate"), QStringLiteral("Дата"), 0, true},
            {QStringLiteral("nar"), QStringLiteral("Наработка, ч"), 0, true},
            {QStringLiteral("M1"), QStringLiteral("M1, т"), 0, true},
            {QStringLiteral("Q1"), QStringLiteral("Q1, ГДж"), 0, true},
            {QStringLiteral("M2"), QStringLiteral("М2, Т"), 0, true},
            {QStringLiteral("Q2"), QStringLiteral("Q2, ГДж"), 0, true},
            {QStringLiteral("V"), QStringLiteral("V, м3"), 0, true}};
}

QString ArchiveGrids::heatUnit(const QString &zavnom)
{
    QString flag;
    try {
        // A failed query and a missing meter row both leave flag empty, which falls through to ГДж
        // below.
        const auto rows = db::selectRows(QStringLiteral("select flag from shetchik where zavnom = ?"), {zavnom});
        if (!rows.isEmpty())
            flag = db::asText(rows.first().value(QStringLiteral("flag")));
    } catch (const db::DbError &) {
        // No flag: the unit is GJ.
    }
    // This is a substring test, so a flag holding "9C" anywhere, e.g. "A9C1", gives ГКал.
    return flag.contains(QLatin1String("9C")) ? QStringLiteral("ГКал") : QStringLiteral("ГДж");
}

QString ArchiveGrids::archiveCaption(char kind)
{
    // Any kind other than 'D', not only 'H', gets the hourly caption.
    return kind == 'D' ? QStringLiteral("Что в суточном архиве") : QStringLiteral("Что в часовом архиве");
}

QSqlQuery ArchiveGrids::archiveRows(const QString &zavnom, char kind,
                                    const std::optional<std::pair<QDate, QDate>> &period)
{
    QString sql = QStringLiteral("select * from %1 where type = ?").arg(db::quoted(db::archiveTableName(zavnom)));
    // The kind is bound as a one-character string, e.g. 'H' becomes "H", to match the type column.
    QVariantList values{QString(QLatin1Char(kind))};
    if (period) {
        sql += QStringLiteral(" and tdate between ? and ?");
        // These are bound after the kind, matching the placeholder order: type, lower date, upper
        // date. "between" includes both ends.
        values << period->first << period->second;
    }
    // Hourly rows need thour as a second key because several of them share one tdate.
    sql += kind == 'D' ? QStringLiteral(" order by tdate") : QStringLiteral(" order by tdate, thour");
    return db::Database::exec(sql, values);
}

QSqlQuery ArchiveGrids::integralRows(const QString &zavnom)
{
    return db::Database::exec(
        QStringLiteral("select * from %1 order by tdate").arg(db::quoted(db::integralTableName(zavnom))));
}
