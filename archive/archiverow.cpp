#include "archiverow.h"

#include "data/datamodule.h"
#include "platform/database.h"

#include <QSqlRecord>
#include <QStringList>

void AtmpTable::insert(const ArchiveRow &row)
{
    QStringList columns{QStringLiteral("tdate")};
    QVariantList values{row.tdate};
    auto add = [&](const char *name, const QVariant &v) {
        columns << QLatin1String(name);
        values << v;
    };
    if (row.thour)
        add("thour", *row.thour);
    add("Q1", row.Q1);
    add("M1", row.M1);
    add("T1", row.T1);
    add("P1", row.P1);
    add("Q2", row.Q2);
    add("M2", row.M2);
    add("T2", row.T2);
    add("P2", row.P2);
    add("err", row.err);
    add("type", row.type);
    if (row.Qk)
        add("Qk", *row.Qk);
    if (row.V)
        add("V", *row.V);
    if (row.dQ)
        add("dQ", *row.dQ);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db::Database::exec(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(db::quoted(QLatin1String(kName)), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

void AtmpTable::prepare(int version)
{
    // Made anew for every poll: one left behind by an interrupted poll of
    // another generation would refuse every row of this one. A temporary
    // table: a row written to the database file is a transaction of its
    // own that waits for the disk, and the poll would fall behind the line.
    drop();
    db::Database::createTempTable(QLatin1String(kName), TDataModule1::archiveDefForVersion(version));
}

void AtmpTable::drop()
{
    // Earlier versions kept the scratch table in the database file; one an
    // interrupted poll left there goes as well.
    for (const char *schema : {"temp", "main"})
        db::Database::exec(
            QStringLiteral("drop table if exists %1.%2").arg(QLatin1String(schema), db::quoted(QLatin1String(kName))));
}

QList<QVariantMap> AtmpTable::rows()
{
    QList<QVariantMap> out;
    QSqlQuery q =
        db::Database::exec(QStringLiteral("select * from %1 order by rowid").arg(db::quoted(QLatin1String(kName))));
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QVariantMap row;
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i);
            row.insert(name, name.compare(QLatin1String("tdate"), Qt::CaseInsensitive) == 0
                                 ? QVariant(db::asDate(rec.value(i)))
                                 : rec.value(i));
        }
        out << row;
    }
    return out;
}
