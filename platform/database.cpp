#include "database.h"

#include <QSqlRecord>

namespace db {

namespace {
const QString kConnection = QStringLiteral("KERBO52");
int g_txDepth = 0;
} // namespace

bool isValidFactoryNumber(const QString &zavnom)
{
    if (zavnom.size() != 8)
        return false;
    for (QChar c : zavnom) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

QString archiveTableName(const QString &zavnom)
{
    if (!isValidFactoryNumber(zavnom))
        throw DbError(QStringLiteral("Неверный заводской номер: ") + zavnom);
    return QStringLiteral("rk") + zavnom;
}

QString integralTableName(const QString &zavnom)
{
    if (!isValidFactoryNumber(zavnom))
        throw DbError(QStringLiteral("Неверный заводской номер: ") + zavnom);
    return QStringLiteral("S") + zavnom;
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void Database::open(const QString &file)
{
    close();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    d.setDatabaseName(file);
    if (!d.open()) {
        const QString msg = d.lastError().text();
        throw DbError(msg);
    }
    g_txDepth = 0;
    // The temporary (scratch) tables stay in memory: nothing of them is
    // written to a file.
    exec(QStringLiteral("pragma temp_store = memory"));
}

void Database::close()
{
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase d = QSqlDatabase::database(kConnection, false);
            if (d.isOpen())
                d.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    g_txDepth = 0;
}

bool Database::isOpen()
{
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

QSqlDatabase Database::handle()
{
    if (!QSqlDatabase::contains(kConnection))
        throw DbError(QStringLiteral("База данных не открыта"));
    return QSqlDatabase::database(kConnection, false);
}

bool Database::tableExists(const QString &table)
{
    auto v = scalar(QStringLiteral("select count(*) from (select type, name from sqlite_master union all "
                                   "select type, name from sqlite_temp_master) where type='table' and lower(name)=lower(?)"),
                    {table});
    return v && v->toInt() > 0;
}

QString Database::sqlType(const Column &c)
{
    switch (c.type) {
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case ColumnType::Logical:
        return QStringLiteral("BOOLEAN");
    case ColumnType::Int16:
        return QStringLiteral("SMALLINT");
    case ColumnType::Int32:
        return QStringLiteral("INTEGER");
    case ColumnType::Float:
        return QStringLiteral("FLOAT");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    }
    return QString();
}

namespace {
QString columnList(const TableDef &def)
{
    QStringList cols;
    for (const Column &c : def)
        cols << quoted(c.name) + QLatin1Char(' ') + Database::sqlType(c);
    return cols.join(QStringLiteral(", "));
}
} // namespace

void Database::createTable(const QString &table, const TableDef &def)
{
    exec(QStringLiteral("create table %1 (%2)").arg(quoted(table), columnList(def)));
}

void Database::createTempTable(const QString &table, const TableDef &def)
{
    exec(QStringLiteral("create temp table %1 (%2)").arg(quoted(table), columnList(def)));
}

bool Database::createIfMissing(const QString &table, const TableDef &def)
{
    if (tableExists(table))
        return false;
    createTable(table, def);
    return true;
}

void Database::dropTable(const QString &table)
{
    if (tableExists(table))
        exec(QStringLiteral("drop table %1").arg(quoted(table)));
}

QStringList Database::columns(const QString &table)
{
    QStringList out;
    const QSqlRecord rec = handle().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

namespace {
DbError failed(const QSqlQuery &q, const QString &sql)
{
    return DbError(q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']'));
}
} // namespace

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(handle());
    if (!q.prepare(sql))
        throw failed(q, sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw failed(q, sql);
    return q;
}

Statement::Statement(const QString &sql) : m_sql(sql) {}

QSqlQuery &Statement::run(const QVariantList &values)
{
    if (!m_prepared) {
        m_query = QSqlQuery(Database::handle());
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_sql))
            throw failed(m_query, m_sql);
        m_prepared = true;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        throw failed(m_query, m_sql);
    return m_query;
}

std::optional<QVariant> Statement::scalar(const QVariantList &values)
{
    QSqlQuery &q = run(values);
    std::optional<QVariant> out;
    if (q.next())
        out = q.value(0);
    q.finish();
    return out;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(sql, values);
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

void Database::begin()
{
    if (g_txDepth++ == 0 && !handle().transaction())
        throw DbError(handle().lastError().text());
}

void Database::commit()
{
    if (g_txDepth > 0 && --g_txDepth == 0 && !handle().commit())
        throw DbError(handle().lastError().text());
}

void Database::rollback()
{
    if (g_txDepth > 0) {
        g_txDepth = 0;
        handle().rollback();
    }
}

QVector<QVariantMap> selectRows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = Database::exec(sql, values);
    QVector<QVariantMap> rows;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QVariantMap row;
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), rec.value(i));
        rows << row;
    }
    return rows;
}

QString asText(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
double asFloat(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }
int asInt(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }
bool asBool(const QVariant &v)
{
    if (v.isNull())
        return false;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
}
QDate asDate(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace db
