#pragma once
// Prepared archive tables for the archive window and computation tests: a
// meter with its subscriber, archive and integral rows (made current), rows
// given as column maps, and a window host that records its gauge.

#include "data/datamodule.h"
#include "platform/database.h"
#include "views/archivecommands.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantMap>

struct ArchiveFixture {
    QString zavnom;

    // A subscriber "Школа" at "ул. Мира 1" with the meter, made current.
    explicit ArchiveFixture(const QString &nvers, const QString &serial = QStringLiteral("12345678"),
                            const QString &flag = QString())
        : zavnom(serial)
    {
        DataModule1->ensureAbonent();
        DataModule1->ensureShetchik();
        db::Database::exec("insert into abonent(name, adress, zavnom) values(?, ?, ?)",
                           {QStringLiteral("Школа"), QStringLiteral("ул. Мира 1"), zavnom});
        db::Database::exec("insert into shetchik(zavnom, nvers, variant, vnar, tcw, flag, du1, du2) "
                           "values(?, ?, '1', '001234', '5', ?, 3, 4)",
                           {zavnom, nvers, flag});
        const int version = int(nvers.toDouble() * 10 + 0.5);
        DataModule1->ensureArchive(zavnom, version);
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
    }

    QString archive() const { return db::archiveTableName(zavnom); }

    // One archive row; `more` gives further columns (q1, m1, ...).
    void row(const QDate &date, const QString &type, int hour = 0, const QVariantMap &more = {}) const
    {
        insert(archive(), {"tdate", "thour", "type"}, {date, hour, type}, more);
    }

    void integral(const QDate &date, const QVariantMap &more = {}) const
    {
        DataModule1->ensureIntegral(zavnom);
        insert(db::integralTableName(zavnom), {"tdate"}, {date}, more);
    }

    static void insert(const QString &table, QStringList columns, QVariantList values, const QVariantMap &more)
    {
        for (auto it = more.cbegin(); it != more.cend(); ++it) {
            columns << it.key();
            values << it.value();
        }
        db::Database::exec(QStringLiteral("insert into %1(%2) values(%3)")
                               .arg(db::quoted(table), columns.join(','), QStringList(values.size(), "?").join(',')),
                           values);
    }

    int count(const QString &where, const QVariantList &values = {}) const
    {
        return db::Database::scalar(QStringLiteral("select count(*) from %1 where ").arg(db::quoted(archive())) + where,
                                    values)
            ->toInt();
    }
};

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
    return {{"tdate", date}, {"thour", hour}, {"type", type}, {"Q1", 10.0}, {"Q2", 8.0}, {"M1", m1},
            {"T1", t1},      {"M2", m2},      {"T2", t2},     {"P1", 0.5},  {"P2", 0.3}, {"err", "00000000"}};
}

// The window a command runs in, recording every gauge position.
class GaugeHost final : public ArchiveCommandHost {
public:
    QWidget *owner() override { return nullptr; }
    void setProgress(int percent) override { progress << percent; }
    QList<int> progress;
};
