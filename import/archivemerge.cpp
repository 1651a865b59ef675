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

void bindField(db::BulkInsert &insert, int index, Field field, const ImportedRow &r)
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

void FillTmp(const QVector<ImportedRow> &rows, const db::TableDef &def)
{
    const QString tmp = QString::fromLatin1(kTmp);
    db::Database::dropTable(tmp);
    // Of this connection only: its rows never reach the database file.
    db::Database::createTempTable(tmp, def);
    QStringList names;
    QList<Field> fields;
    for (const db::Column &c : def) {
        names << db::quoted(c.name);
        const qsizetype i = kRowColumns.indexOf(c.name, Qt::CaseInsensitive);
        fields << (i >= 0 ? Field(i) : Field::none);
    }
    db::BulkInsert insert(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(db::quoted(tmp), names.join(QLatin1Char(',')),
                                   QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    for (const ImportedRow &r : rows) {
        for (int i = 0; i < fields.size(); ++i)
            bindField(insert, i, fields.at(i), r);
        insert.run();
    }
}

void MergeTmpIntoArchive(const QString &zavnom, const QDate &today)
{
    const QString archive = db::archiveTableName(zavnom);
    const QString t = db::quoted(archive);
    const QString tmp = db::quoted(QString::fromLatin1(kTmp));

    // Columns both tables have, by name.
    QStringList common, fromTmp;
    const QStringList archiveColumns = db::Database::columns(archive);
    for (const QString &c : db::Database::columns(QString::fromLatin1(kTmp))) {
        if (archiveColumns.contains(c, Qt::CaseInsensitive)) {
            common << db::quoted(c);
            fromTmp << QStringLiteral("f.") + db::quoted(c);
        }
    }
    const QString cols = common.join(QLatin1Char(',')), fcols = fromTmp.join(QLatin1Char(','));

    // The key of a row: its date, and for an hourly row its hour; the
    // archive's index on (type, tdate, thour) finds it.
    const QString dailyKey = QStringLiteral("a.type='D' and a.tdate=f.tdate");
    const QString hourlyKey = QStringLiteral("a.type='H' and a.tdate=f.tdate and a.thour=f.thour");

    for (const QString &kind : {QStringLiteral("D"), QStringLiteral("H")}) {
        const QString &key = kind == QLatin1String("D") ? dailyKey : hourlyKey;
        // Today's rows that the file brings again are replaced.
        db::Database::exec(QStringLiteral("delete from %1 as a where a.tdate=? and a.type=? and exists "
                                          "(select 1 from %2 as f where f.type=a.type and %3)")
                               .arg(t, tmp, key),
                           {today, kind});
        // The rows the archive lacks: the rows it holds leave tmp first (the
        // archive's index finds them), so that the insert reads tmp alone;
        // an insert that also read the archive would have the engine copy
        // every row aside before writing it.
        db::Database::exec(
            QStringLiteral("delete from %1 as f where f.type=? and exists (select 1 from %2 as a where %3)")
                .arg(tmp, t, key),
            {kind});
        db::Database::exec(
            QStringLiteral("insert into %1 (%2) select %3 from %4 as f where f.type=?").arg(t, cols, fcols, tmp),
            {kind});
    }
}

} // namespace datafile
