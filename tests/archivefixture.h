#pragma once
// Prepared archive tables for the tests of the archive computations: rows
// given as column maps, and a window host that records its gauge.

#include "data/datamodule.h"
#include "platform/database.h"
#include "views/archiveselection.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// Adds one row to a table: the columns given, the rest NULL.
inline void addRow(const QString &table, const QVariantMap &values)
{
    QStringList columns, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << db::quoted(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    db::Database::exec(QStringLiteral("insert into %1(%2) values(%3)")
                           .arg(db::quoted(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       bound);
}

// A daily or hourly archive row with everything a computation reads.
inline QVariantMap archiveRow(const QDate &date, const QString &type, const QVariant &hour, double m1, double t1,
                              double m2, double t2)
{
    return {{"tdate", date}, {"thour", hour}, {"type", type}, {"Q1", 10.0}, {"Q2", 8.0}, {"M1", m1}, {"T1", t1},
            {"M2", m2},      {"T2", t2},      {"P1", 0.5},    {"P2", 0.3}, {"err", "00000000"}};
}

// The window a command runs in, recording every gauge position.
class GaugeHost final : public ArchiveCommandHost {
public:
    QWidget *owner() override { return nullptr; }
    void setProgress(int percent) override { progress << percent; }
    QList<int> progress;
};
