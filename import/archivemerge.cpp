#include "archivemerge.h"

#include "data/datamodule.h"

namespace datafile {

db::TableDef archiveDefForFileVersion(float version)
{
    return (version < 1.0f || version >= 3.0f) ? TDataModule1::archiveNewDef() : TDataModule1::archiveOldDef();
}

namespace {
// The columns an imported row fills.
enum class Field { tdate, thour, Q1, M1, T1, P1, Q2, M2, T2, P2, err, type, dQ, Qk, V, none };
const QStringList kRowColumns = {"tdate", "thour", "Q1",  "M1",   "T1", "P1", "Q2", "M2",
                                 "T2",    "P2",    "err", "type", "dQ", "Qk", "V"};

void bindField(db::SqliteStatement &insert, int index, Field field, const ImportedRow &r)
{
    switch (field) {
    case Field::tdate:
        return insert.bind(index, r.tdate);
    case Field::thour:
        return insert.bind(index, r.thour);
    case Field::Q1:
        return insert.bind(index, r.Q1);
    case Field::M1:
        return insert.bind(index, r.M1);
    case Field::T1:
        return insert.bind(index, r.T1);
    case Field::P1:
        return insert.bind(index, r.P1);
    case Field::Q2:
        return insert.bind(index, r.Q2);
    case Field::M2:
        return insert.bind(index, r.M2);
    case Field::T2:
        return insert.bind(index, r.T2);
    case Field::P2:
        return insert.bind(index, r.P2);
    case Field::err:
        return insert.bind(index, r.err);
    case Field::type:
        return insert.bind(index, r.type);
    case Field::dQ:
        return insert.bind(index, r.dQ);
    case Field::Qk:
        return insert.bind(index, r.Qk);
    case Field::V:
        return insert.bind(index, r.V);
    case Field::none:
        // A column no imported row fills (Qk1: written by the heat
        // correction only) stays null.
        return insert.bindNull(index);
    }
}
} // namespace

void MergeRowsIntoArchive(const QVector<ImportedRow> &rows, const db::TableDef &def, const QString &zavnom,
                          const QDate &today)
{
    const QString archive = db::archiveTableName(zavnom);
    const QString t = db::quoted(archive);
    // The layout's columns that the archive has, by name.
    const QStringList archiveColumns = db::Database::columns(archive);
    QStringList names;
    QList<Field> fields;
    for (const db::Column &c : def) {
        if (!archiveColumns.contains(c.name, Qt::CaseInsensitive))
            continue;
        names << db::quoted(c.name);
        const qsizetype i = kRowColumns.indexOf(c.name, Qt::CaseInsensitive);
        fields << (i >= 0 ? Field(i) : Field::none);
    }
    db::SqliteStatement insert(QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(t, names.join(QLatin1Char(',')),
                                        QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    // The key of a row: its date, and for an hourly row its hour; the
    // archive's index on (type, tdate, thour) finds it.
    db::SqliteStatement dailyFound(QStringLiteral("select 1 from %1 where type='D' and tdate=?").arg(t));
    db::SqliteStatement hourlyFound(QStringLiteral("select 1 from %1 where type='H' and tdate=? and thour=?").arg(t));
    db::SqliteStatement anyInRange(QStringLiteral("select 1 from %1 where type=? and tdate between ? and ?").arg(t));
    db::SqliteStatement dropDay(QStringLiteral("delete from %1 where type='D' and tdate=?").arg(t));
    db::SqliteStatement dropHour(QStringLiteral("delete from %1 where type='H' and tdate=? and thour=?").arg(t));

    QList<bool> lacking(rows.size());
    for (const QString &kind : {QStringLiteral("D"), QStringLiteral("H")}) {
        const bool hourly = kind == QLatin1String("H");
        // Today's rows that the file brings again are replaced.
        bool todayDropped = false;
        for (const ImportedRow &r : rows) {
            if (r.type != kind || r.tdate != today)
                continue;
            if (hourly) {
                dropHour.bind(0, r.tdate);
                dropHour.bind(1, r.thour);
                dropHour.run();
            } else if (!todayDropped) {
                dropDay.bind(0, r.tdate);
                dropDay.run();
                todayDropped = true;
            }
        }
        // The rows the archive lacks, all looked up before the first is
        // added. An archive that holds no row of the kind from the file's
        // first day to its last (a first import, a new year) lacks them
        // all, and needs no look-up.
        bool any = false, undated = false;
        QDate first, last;
        for (const ImportedRow &r : rows) {
            if (r.type != kind)
                continue;
            any = true;
            if (!r.tdate.isValid()) {
                undated = true;
            } else {
                if (!first.isValid() || r.tdate < first)
                    first = r.tdate;
                if (!last.isValid() || r.tdate > last)
                    last = r.tdate;
            }
        }
        if (!any)
            continue;
        bool lookUp = true;
        if (!undated) {
            anyInRange.bind(0, kind);
            anyInRange.bind(1, first);
            anyInRange.bind(2, last);
            lookUp = anyInRange.run();
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ImportedRow &r = rows.at(i);
            if (r.type != kind)
                continue;
            if (!lookUp) {
                lacking[i] = true;
                continue;
            }
            db::SqliteStatement &found = hourly ? hourlyFound : dailyFound;
            found.bind(0, r.tdate);
            if (hourly)
                found.bind(1, r.thour);
            lacking[i] = !found.run();
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).type != kind || !lacking.at(i))
                continue;
            for (int c = 0; c < fields.size(); ++c)
                bindField(insert, c, fields.at(c), rows.at(i));
            insert.run();
        }
    }
}

} // namespace datafile
