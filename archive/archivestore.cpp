/*
 * Merges the poll's scratch rows from atmp into an archive table inside one transaction.
 * scratchRows() reads the daily rows, then the hourly ones, in insertion order. mergeDaily()
 * inserts a missing date and rewrites one whose hour or heat and mass values changed, while
 * mergeHourly() only inserts hours the archive lacks. A StoreProfile fixes, per generation,
 * whether rows carry Qk and V or dQ, and the decimals of daily inserts, daily updates and hourly
 * inserts. Values pass through single precision before they are stored, and they are compared the
 * same way.
 */
#include "archivestore.h"

#include "platform/formats.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {
struct StoreProfile {
    bool withQkV;
    StoreDecimals dailyInsert, dailyUpdate, hourlyInsert;
};

StoreProfile profileFor(int version, bool withQkV)
{
    // With Qk and V the profile is the same for every version; the daily update differs from the
    // inserts only in its first value, 3 against 4.
    if (withQkV)
        return {true, {4, 1, 2, 2, 1, 3}, {3, 1, 2, 2, 1, 3}, {4, 1, 2, 2, 1, 3}};
    // Example: version 25 stores the first value with 4 decimals on insert and version 15 with 2;
    // the daily update uses 3 for both.
    const int q = version >= 20 ? 4 : 2;
    return {false, {q, 1, 2, 0, 0, 3}, {3, 1, 2, 0, 0, 3}, {q, 1, 2, 0, 0, 3}};
}

// One row of `atmp`; null reals read as 0, a null err as empty text.
struct SourceRow {
    QDate tdate;
    QVariant thour; // null: the record has no hour
    double q1 = 0, q2 = 0, m1 = 0, m2 = 0, t1 = 0, t2 = 0, p1 = 0, p2 = 0, qk = 0, v = 0;
    QVariant dq; // null: negative heat, or a layout without it
    QString err;
};

QList<SourceRow> scratchRows(const QString &type, bool withQkV)
{
    // Ordered by rowid, the rows come back in the order the readers inserted them.
    QSqlQuery q = db::Database::exec(QStringLiteral("select * from atmp where type=? order by rowid"), {type});
    // Columns by name, looked up once: a record built per value would cost
    // more than the merge itself.
    const QSqlRecord record = q.record();
    const auto column = [&record](const char *name) { return record.indexOf(QLatin1String(name)); };
    const int tdate = column("tdate"), thour = column("thour"), q1 = column("Q1"), q2 = column("Q2"), m1 = column("M1"),
              m2 = column("M2"), t1 = column("T1"), t2 = column("T2"), p1 = column("P1"), p2 = column("P2"),
              err = column("err"), qk = column("Qk"), v = column("V"), dq = column("dQ");
    // A missing column reads as null, as it did when read by name.
    const auto value = [&q](int i) { return i < 0 ? QVariant() : q.value(i); };
    QList<SourceRow> out;
    while (q.next()) {
        SourceRow r;
        r.tdate = db::asDate(value(tdate));
        // A null hour stays a null QVariant, so the row is written without an hour.
        if (const QVariant hour = value(thour); !hour.isNull())
            r.thour = db::asInt(hour);
        r.q1 = db::asFloat(value(q1));
        r.q2 = db::asFloat(value(q2));
        r.m1 = db::asFloat(value(m1));
        r.m2 = db::asFloat(value(m2));
        r.t1 = db::asFloat(value(t1));
        r.t2 = db::asFloat(value(t2));
        r.p1 = db::asFloat(value(p1));
        r.p2 = db::asFloat(value(p2));
        r.err = db::asText(value(err));
        // Only the columns of the layout are read; the others keep their zero or null.
        if (withQkV) {
            r.qk = db::asFloat(value(qk));
            r.v = db::asFloat(value(v));
        } else if (const QVariant heat = value(dq); !heat.isNull()) {
            r.dq = db::asFloat(heat);
        }
        out << r;
    }
    return out;
}

QVariant stored(double value, int decimals) { return storedValue(value, decimals); }

// Columns and values of a whole row, in one order for every statement.
QStringList rowColumns(bool withQkV)
{
    QStringList columns{"thour", "Q1", "M1", "T1", "P1", "Q2", "M2", "T2", "P2", "err"};
    // The order must match rowValues() below, because the statements bind values by position.
    return columns << (withQkV ? QStringList{"Qk", "V"} : QStringList{"dQ"});
}

QVariantList rowValues(const SourceRow &r, const StoreDecimals &d, bool withQkV)
{
    QVariantList values{r.thour,           stored(r.q1, d.q), stored(r.m1, d.q), stored(r.t1, d.t), stored(r.p1, d.p),
                        stored(r.q2, d.q), stored(r.m2, d.q), stored(r.t2, d.t), stored(r.p2, d.p), r.err};
    // A null dQ stays null rather than being stored as 0.
    if (withQkV)
        values << stored(r.qk, d.qk) << stored(r.v, d.v);
    else
        values << (r.dq.isNull() ? QVariant() : stored(r.dq.toDouble(), d.dq));
    return values;
}

// The insert of a pass, prepared once for all its rows.
class RowInsert {
public:
    RowInsert(const QString &table, const QString &type, bool withQkV)
        : m_type(type), m_withQkV(withQkV), m_statement(sql(table, withQkV))
    {
    }
    void run(const SourceRow &r, const StoreDecimals &d)
    {
        m_statement.run(QVariantList{r.tdate} << rowValues(r, d, m_withQkV) << m_type);
    }

private:
    static QString sql(const QString &table, bool withQkV)
    {
        // Example: without Qk and V the statement names 13 columns (tdate, the ten row columns, dQ
        // and type) and binds 13 placeholders.
        const QStringList columns = QStringList{"tdate"} << rowColumns(withQkV) << "type";
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(db::quoted(table), columns.join(','), QStringList(columns.size(), "?").join(','));
    }
    QString m_type;
    bool m_withQkV;
    db::Statement m_statement;
};

// Compared at single precision, so values that differ only beyond float precision count as
// unchanged and cause no update.
bool differs(double stored, double fresh) { return float(stored) != float(fresh); }

// The archive's rows are found through its index on (type, tdate, thour).
void mergeDaily(const QString &table, const QList<SourceRow> &rows, const StoreProfile &p, MergeHost &host)
{
    // Only the first stored row of the date, by rowid, is compared.
    db::Statement lookup(QStringLiteral("select thour,Q1,Q2,M1,M2 from %1 where type='D' and tdate=? order by rowid")
                             .arg(db::quoted(table)));
    RowInsert insert(table, QStringLiteral("D"), p.withQkV);
    // Joining with "=?," plus the trailing "=?" gives thour=?,Q1=?,...,err=?,dQ=?; tdate is bound
    // last, for the where clause.
    db::Statement update(QStringLiteral("update %1 set %2=? where type='D' and tdate=?")
                             .arg(db::quoted(table), rowColumns(p.withQkV).join("=?,")));
    int done = 0;
    for (const SourceRow &r : rows) {
        QSqlQuery &q = lookup.run({r.tdate});
        const bool found = q.next();
        // Only the hour and Q1, Q2, M1, M2 are compared, so a row whose temperatures, pressures or
        // error bits alone changed is left as it is.
        const bool changed =
            found && (db::asInt(q.value(0)) != db::asInt(r.thour) || differs(db::asFloat(q.value(1)), r.q1) ||
                      differs(db::asFloat(q.value(2)), r.q2) || differs(db::asFloat(q.value(3)), r.m1) ||
                      differs(db::asFloat(q.value(4)), r.m2));
        // The lookup's result is released before the insert or update runs on the same table.
        q.finish();
        if (!found) {
            insert.run(r, p.dailyInsert);
        } else if (changed) {
            // The update matches by type and date, so every daily row of that date gets the new
            // values.
            update.run(rowValues(r, p.dailyUpdate, p.withQkV) << r.tdate);
        }
        host.setProgress(++done, int(rows.size()));
    }
}

void mergeHourly(const QString &table, const QList<SourceRow> &rows, const StoreProfile &p, MergeHost &host)
{
    db::Statement lookup(
        QStringLiteral("select count(*) from %1 where type='H' and tdate=? and thour=?").arg(db::quoted(table)));
    RowInsert insert(table, QStringLiteral("H"), p.withQkV);
    int done = 0;
    for (const SourceRow &r : rows) {
        const auto n = lookup.scalar({r.tdate, db::asInt(r.thour)});
        // A missing count is treated as no row; an hour already stored is never rewritten.
        if (!n || n->toInt() == 0)
            insert.run(r, p.hourlyInsert);
        host.setProgress(++done, int(rows.size()));
    }
}

void merge(const QString &table, const StoreProfile &p, MergeHost &host)
{
    // Checked before the transaction opens: a table without Qk or V is reported as a layout error
    // and nothing is written.
    if (p.withQkV) {
        const QStringList columns = db::Database::columns(table);
        if (!columns.contains(QStringLiteral("Qk"), Qt::CaseInsensitive) ||
            !columns.contains(QStringLiteral("V"), Qt::CaseInsensitive))
            throw ArchiveLayoutError(QStringLiteral("Таблица архива ") + table +
                                     QStringLiteral(" создана для счётчика версии ниже 3.0 (нет столбцов Qk и V): "
                                                    "данные опроса в неё не записаны"));
    }
    // The daily and hourly merges commit together; an exception on the way never reaches commit().
    db::Transaction tx;
    const QList<SourceRow> daily = scratchRows(QStringLiteral("D"), p.withQkV);
    host.showStatus(QStringLiteral("Идёт запись суточных данных"));
    host.setProgress(0, int(daily.size()));
    mergeDaily(table, daily, p, host);
    const QList<SourceRow> hourly = scratchRows(QStringLiteral("H"), p.withQkV);
    if (!hourly.isEmpty()) {
        host.showStatus(QStringLiteral("Идёт запись часовых  данных"));
        host.setProgress(0, int(hourly.size()));
        mergeHourly(table, hourly, p, host);
    }
    tx.commit();
    // The closing status comes only when hourly rows were merged.
    if (!hourly.isEmpty())
        host.showStatus(QStringLiteral("База данных заполнена"));
}
} // namespace

// The value passes through float first, so digits beyond single precision are gone before
// fixedValue rounds it.
double storedValue(double value, int decimals) { return Formats::fixedValue(double(float(value)), decimals); }

StoreDecimals newRowDecimals(int version, bool hourly)
{
    // Version 30 and above take the Qk and V profile here, while StoreArchive() always merges
    // without it.
    const StoreProfile p = profileFor(version, version >= 30);
    return hourly ? p.hourlyInsert : p.dailyInsert;
}

void StoreArchive(const QString &table, int version, MergeHost &host)
{
    merge(table, profileFor(version, false), host);
}

// The version given to profileFor does not matter once Qk and V are chosen.
void StoreArchiveV3(const QString &table, MergeHost &host) { merge(table, profileFor(30, true), host); }
