/*
 * Builds the column layouts of the program's tables as db::TableDef values and creates each table
 * through db::Database::createIfMissing when it is absent. The two archive layouts share a
 * twelve-column head and differ only in their trailing columns; archiveDefForVersion picks between
 * them. Archive tables are named from a factory number by db::archiveTableName. They get their
 * (type, tdate, thour) index when created, and at start-up through indexArchives when one lacks
 * it. The module owns the cursor QueryTable1 and is reached through the global DataModule1.
 */
#include "datamodule.h"

using db::Column;
using db::ColumnType;
using db::TableDef;

// Starts null; nothing in this file assigns it.
TDataModule1 *DataModule1 = nullptr;

// Allocates the current-subscriber cursor without opening it; the module owns it and frees it in
// the destructor.
TDataModule1::TDataModule1() : QueryTable1(new SubscriberCursor) {}

TDataModule1::~TDataModule1() { delete QueryTable1; }

TableDef TDataModule1::abonentDef()
{
    return {
        {"name", ColumnType::Text, 40}, {"adress", ColumnType::Text, 40},    {"nabor", ColumnType::Logical},
        {"kc", ColumnType::Logical},    {"zavnom", ColumnType::Text, 10},    {"modem", ColumnType::Logical},
        {"lic", ColumnType::Text, 10},  {"telephone", ColumnType::Text, 20}, {"nomer", ColumnType::Int16},
        {"nomerks", ColumnType::Int16}, {"port", ColumnType::Text, 5},       {"TR", ColumnType::Text, 20},
        {"INAB", ColumnType::Float},    {"TP", ColumnType::Float},           {"TV", ColumnType::Float},
        {"D", ColumnType::Float},       {"DR", ColumnType::Float},           {"KQ", ColumnType::Logical},
        {"KQ2", ColumnType::Logical},
    };
}

TableDef TDataModule1::shetchikDef()
{
    return {
        {"zavnom", ColumnType::Text, 10}, {"vnar", ColumnType::Text, 8}, {"variant", ColumnType::Text, 4},
        {"nvers", ColumnType::Text, 4},   {"TCW", ColumnType::Text, 4},  {"flag", ColumnType::Text, 4},
        {"du1", ColumnType::Int32},       {"du2", ColumnType::Int32},    {"TXW", ColumnType::Float},
    };
}

namespace {
TableDef archiveHead()
{
    return {
        {"tdate", ColumnType::Date}, {"thour", ColumnType::Int32}, {"Q1", ColumnType::Float},
        {"M1", ColumnType::Float},   {"T1", ColumnType::Float},    {"P1", ColumnType::Float},
        {"Q2", ColumnType::Float},   {"M2", ColumnType::Float},    {"T2", ColumnType::Float},
        {"P2", ColumnType::Float},   {"err", ColumnType::Text, 9}, {"type", ColumnType::Text, 3},
    };
}
} // namespace

TableDef TDataModule1::archiveOldDef()
{
    TableDef d = archiveHead();
    // Old layout: the head, then dQ and Qk1, fourteen columns in all.
    d << Column{"dQ", ColumnType::Float} << Column{"Qk1", ColumnType::Float};
    return d;
}

TableDef TDataModule1::archiveNewDef()
{
    TableDef d = archiveHead();
    // New layout: the head, then Qk, V and Qk1, fifteen columns; Qk1 ends both layouts.
    d << Column{"Qk", ColumnType::Float} << Column{"V", ColumnType::Float} << Column{"Qk1", ColumnType::Float};
    return d;
}

TableDef TDataModule1::integralDef()
{
    return {
        {"tdate", ColumnType::Date}, {"nar", ColumnType::Text, 15}, {"Q1", ColumnType::Float},
        {"M1", ColumnType::Float},   {"Q2", ColumnType::Float},     {"M2", ColumnType::Float},
        {"V", ColumnType::Float},    {"mes", ColumnType::Text, 15},
    };
}

TableDef TDataModule1::tempDef() { return {{"tdate", ColumnType::Date}, {"Temp", ColumnType::Float}}; }

TableDef TDataModule1::kerboDef()
{
    return {
        {"tdate", ColumnType::Date}, {"Tp1", ColumnType::Float}, {"Tp2", ColumnType::Float}, {"D", ColumnType::Float},
        {"Tf1", ColumnType::Float},  {"Tf2", ColumnType::Float}, {"Qr", ColumnType::Float},  {"Qf", ColumnType::Float},
        {"EcQ", ColumnType::Float},  {"Tn", ColumnType::Float},
    };
}

TableDef TDataModule1::designDef()
{
    // One row per subscriber, keyed like every abonent statement by name and
    // address: the design room (TP) and outdoor (TV) air temperatures.
    return {{"name", ColumnType::Text, 40},
            {"adress", ColumnType::Text, 40},
            {"TP", ColumnType::Float},
            {"TV", ColumnType::Float}};
}

bool TDataModule1::ensureAbonent() { return db::Database::createIfMissing(kAbonent, abonentDef()); }
bool TDataModule1::ensureShetchik() { return db::Database::createIfMissing(kShetchik, shetchikDef()); }
bool TDataModule1::ensureTemp() { return db::Database::createIfMissing(kTemp, tempDef()); }
bool TDataModule1::ensureKerbo() { return db::Database::createIfMissing(kKerbo, kerboDef()); }
bool TDataModule1::ensureDesign() { return db::Database::createIfMissing(kDesign, designDef()); }

bool TDataModule1::ensureIntegral(const QString &zavnom)
{
    // The integral table's name comes from the factory number through db::integralTableName.
    return db::Database::createIfMissing(db::integralTableName(zavnom), integralDef());
}

bool TDataModule1::ensureArchive(const QString &zavnom, int version)
{
    // Versions of 30 and above take the new layout: 39 gives archiveNewDef, 27 gives
    // archiveOldDef.
    return createArchiveIfMissing(zavnom, archiveDefForVersion(version));
}

bool TDataModule1::createArchiveIfMissing(const QString &zavnom, const TableDef &def)
{
    const QString table = db::archiveTableName(zavnom);
    const bool created = db::Database::createIfMissing(table, def);
    // Runs whether or not the table was just made, so an older archive gets its index here too;
    // the return value reports only the creation, and a DbError from either step reaches the
    // caller.
    indexArchive(table);
    return created;
}

void TDataModule1::indexArchive(const QString &table)
{
    // Table and index names cannot be bound, so both are quoted into the text; table T gets index
    // T_key, and "if not exists" makes repeated calls harmless.
    db::Database::exec(QStringLiteral("create index if not exists %1 on %2 (type, tdate, thour)")
                           .arg(db::quoted(table + QStringLiteral("_key")), db::quoted(table)));
}

void TDataModule1::indexArchives()
{
    QStringList tables;
    try {
        // A failure listing the tables ends the pass before any index is made.
        QSqlQuery q = db::Database::exec(QStringLiteral("select name from sqlite_master where type='table'"));
        while (q.next()) {
            const QString name = q.value(0).toString();
            // Only names that begin with rk in either case and continue with a valid factory
            // number count as archives.
            if (name.startsWith(QLatin1String("rk"), Qt::CaseInsensitive) && db::isValidFactoryNumber(name.mid(2)))
                tables << name;
        }
    } catch (const db::DbError &) {
        return;
    }
    for (const QString &table : tables) {
        try {
            // Each table is indexed on its own, so one failure does not stop the others.
            indexArchive(table);
        } catch (const db::DbError &) {
            // The merges still find their rows, only slower.
        }
    }
}

// Only the archive table goes; the meter's shetchik row is left.
void TDataModule1::dropArchive(const QString &zavnom) { db::Database::dropTable(db::archiveTableName(zavnom)); }
