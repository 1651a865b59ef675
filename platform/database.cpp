#include "database.h"

#include "log.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

namespace db {

namespace {
const QString kConnection = QStringLiteral("KERBO52");
int g_txDepth = 0;
QString g_file;
int g_busyTimeout = 5000;
// The file was found damaged: no statement reaches it again, so nothing
// of the program writes into it.
bool g_damaged = false;

// SQLite's primary result codes that mean the file itself is unusable.
enum SqliteCode {
    kPerm = 3,
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kIoErr = 10,
    kCorrupt = 11,
    kCantOpen = 14,
    kProtocol = 15,
    kNotADb = 26
};

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}
} // namespace

QString unavailableText(const QString &file)
{
    return QStringLiteral("База данных повреждена или занята другой программой: ") + file;
}

QString readOnlyText(const QString &file)
{
    return QStringLiteral("База данных доступна только для чтения, изменения не записываются: ") + file;
}

namespace {

const QString kLogHint = QStringLiteral("Подробности записаны в файл ");

QString engineDetail(const QSqlError &error, const QString &statement)
{
    return statement.isEmpty() ? error.text() : error.text() + QStringLiteral("\n") + statement;
}

// A name as SQLite writes it in its messages, without a schema or quotes.
QString bareName(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("temp."), Qt::CaseInsensitive))
        name = name.mid(name.indexOf(QLatin1Char('.')) + 1);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// What the operator can do about a table that is not there.
QString missingRemedy(const QString &table)
{
    if (table.compare(QLatin1String("dbTemp"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Введите температуры наружного воздуха (меню «Температура воздуха»).");
    if (table.compare(QLatin1String("abonent"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Введите абонента (меню «Настройки», «Настройка абонента»).");
    if (table.compare(QLatin1String("shetchik"), Qt::CaseInsensitive) == 0 ||
        (table.startsWith(QLatin1String("rk"), Qt::CaseInsensitive) && isValidFactoryNumber(table.mid(2))))
        return QStringLiteral("Опросите счётчик или прочитайте его файл данных (меню «Файл»).");
    if (table.startsWith(QLatin1Char('S'), Qt::CaseInsensitive) && isValidFactoryNumber(table.mid(1)))
        return QStringLiteral("Опросите счётчик: опрос записывает его интегральные значения.");
    return QStringLiteral("Повторите команду; если ошибка останется, перезапустите программу.");
}

// The tables of the database whose names stand in the statement as words.
QStringList tablesOf(const QString &statement)
{
    QStringList found;
    QSqlDatabase d = QSqlDatabase::database(kConnection, false);
    if (!d.isOpen())
        return found;
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type='table' union all "
                               "select name from sqlite_temp_master where type='table'")))
        return found;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QRegularExpression word(QStringLiteral("(^|[^\\w])") + QRegularExpression::escape(name) +
                                          QStringLiteral("($|[^\\w])"),
                                      QRegularExpression::CaseInsensitiveOption);
        if (statement.contains(word))
            found << name;
    }
    return found;
}

// The table of the statement that lacks the column, if one does. A column
// named with a table or its alias ("r.tdate") points at that table.
QString tableWithout(const QString &column, const QString &statement)
{
    const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
    const QString bare = column.mid(dot + 1);
    const QString qualifier = dot < 0 ? QString() : column.left(dot);
    const QStringList tables = tablesOf(statement);
    for (const QString &table : tables) {
        if (!qualifier.isEmpty() && table.compare(qualifier, Qt::CaseInsensitive) != 0) {
            const QRegularExpression alias(QRegularExpression::escape(table) + QStringLiteral("\"?\\s+(as\\s+)?") +
                                               QRegularExpression::escape(qualifier) + QStringLiteral("($|[^\\w])"),
                                           QRegularExpression::CaseInsensitiveOption);
            if (!statement.contains(alias))
                continue;
        }
        const QSqlRecord rec = QSqlDatabase::database(kConnection, false).record(table);
        if (!rec.isEmpty() && !rec.contains(bare))
            return table;
    }
    return QString();
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString damaged(const QString &table, const QString &column)
{
    QString text = capitalised(tableWords(table));
    text += column.isEmpty() ? QStringLiteral(" повреждена или создана другой программой. ")
                             : QStringLiteral(" повреждена или создана другой программой: в ней нет столбца ") +
                                   column + QStringLiteral(". ");
    return text + QStringLiteral("Восстановите файл базы данных ") + g_file + QStringLiteral(" из резервной копии.");
}

// The operator's words for a failed statement, from the engine's message.
QString describe(const QSqlError &error, const QString &statement)
{
    const QString message = error.databaseText();
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression noNamedColumn(QStringLiteral("^table (\\S+) has no column named (.+)$"));
    static const QRegularExpression valueCount(QStringLiteral("^(?:table )?(\\S+) has \\d+ columns but \\d+ values"));
    if (const auto m = noTable.match(message); m.hasMatch()) {
        const QString table = bareName(m.captured(1));
        return capitalised(tableWords(table)) + QStringLiteral(" отсутствует в базе данных. ") + missingRemedy(table);
    }
    if (const auto m = noNamedColumn.match(message); m.hasMatch())
        return damaged(bareName(m.captured(1)), bareName(m.captured(2)));
    if (const auto m = valueCount.match(message); m.hasMatch())
        return damaged(bareName(m.captured(1)), QString());
    if (const auto m = noColumn.match(message); m.hasMatch()) {
        const QString column = bareName(m.captured(1));
        const QString table = tableWithout(column, statement);
        if (!table.isEmpty())
            return damaged(table, column.mid(column.lastIndexOf(QLatin1Char('.')) + 1));
    }
    const QStringList tables = tablesOf(statement);
    if (!tables.isEmpty())
        return QStringLiteral("Не удалось выполнить действие с базой данных (") + tableWords(tables.first()) +
               QStringLiteral("). ") + kLogHint + Log::path();
    return QStringLiteral("Не удалось выполнить действие с базой данных. ") + kLogHint + Log::path();
}

} // namespace

QString tableWords(const QString &table)
{
    const auto is = [&](const char *name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("abonent"))
        return QStringLiteral("таблица абонентов (abonent)");
    if (is("shetchik"))
        return QStringLiteral("таблица счётчиков (shetchik)");
    if (is("dbTemp"))
        return QStringLiteral("таблица температур наружного воздуха (dbTemp)");
    if (is("kerbo"))
        return QStringLiteral("таблица анализа потребления (kerbo)");
    if (is("design"))
        return QStringLiteral("таблица расчётных параметров (design)");
    if (is("temp"))
        return QStringLiteral("таблица объёмов (temp)");
    if (is("atmp") || is("tmp"))
        return QStringLiteral("временная таблица архива (") + table + QLatin1Char(')');
    if (table.startsWith(QLatin1String("rk"), Qt::CaseInsensitive) && isValidFactoryNumber(table.mid(2)))
        return QStringLiteral("таблица архива счётчика %1 (%2)").arg(table.mid(2), table);
    if (table.startsWith(QLatin1Char('S'), Qt::CaseInsensitive) && isValidFactoryNumber(table.mid(1)))
        return QStringLiteral("таблица интегральных значений счётчика %1 (%2)").arg(table.mid(1), table);
    return QStringLiteral("таблица ") + table;
}

void fail(const QSqlError &error, const QString &statement)
{
    const QString detail = engineDetail(error, statement);
    switch (primaryCode(error)) {
    case kPerm:
    case kReadOnly:
        throw DbUnavailable(readOnlyText(g_file), detail);
    case kCorrupt:
    case kNotADb:
        g_damaged = true;
        throw DbUnavailable(unavailableText(g_file), detail);
    case kBusy:
    case kLocked:
    case kIoErr:
    case kCantOpen:
    case kProtocol:
        throw DbUnavailable(unavailableText(g_file), detail);
    default:
        break;
    }
    throw DbError(describe(error, statement), detail);
}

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
    g_file = file;
    g_damaged = false;
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    d.setDatabaseName(file);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeout));
    if (!d.open()) {
        // Any file that cannot be opened is the operator's problem to see.
        const QSqlError error = d.lastError();
        if (primaryCode(error) == kReadOnly)
            throw DbUnavailable(readOnlyText(file), error.text());
        throw DbUnavailable(unavailableText(file), error.text());
    }
    g_txDepth = 0;
    // The temporary (scratch) tables stay in memory: nothing of them is
    // written to a file.
    exec(QStringLiteral("pragma temp_store = memory"));
}

void Database::check()
{
    {
        QSqlQuery q = exec(QStringLiteral("pragma quick_check"));
        if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
            g_damaged = true;
            throw DbUnavailable(unavailableText(g_file));
        }
    }
    // A file opened for reading only, or in a folder where its journal
    // cannot be made, takes no change.
    const QFileInfo info(g_file);
    if ((info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable())
        throw DbUnavailable(readOnlyText(g_file));
    // Taking the write lock and letting it go writes nothing.
    exec(QStringLiteral("begin immediate"));
    exec(QStringLiteral("rollback"));
}

QString Database::file() { return g_file; }

void Database::setBusyTimeout(int ms) { g_busyTimeout = ms; }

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
    QSqlDatabase d = QSqlDatabase::database(kConnection, false);
    // A file that could not be opened at start-up, or was found damaged,
    // stays unusable.
    if (!d.isOpen() || g_damaged)
        throw DbUnavailable(unavailableText(g_file));
    return d;
}

bool Database::tableExists(const QString &table)
{
    auto v =
        scalar(QStringLiteral("select count(*) from (select type, name from sqlite_master union all "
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

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(handle());
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

Statement::Statement(const QString &sql) : m_sql(sql) {}

QSqlQuery &Statement::run(const QVariantList &values)
{
    if (!m_prepared) {
        m_query = QSqlQuery(Database::handle());
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_sql))
            fail(m_query.lastError(), m_sql);
        m_prepared = true;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        fail(m_query.lastError(), m_sql);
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
    if (g_txDepth > 0) {
        ++g_txDepth;
        return;
    }
    QSqlDatabase d = handle();
    if (!d.transaction())
        fail(d.lastError());
    g_txDepth = 1;
}

void Database::commit()
{
    if (g_txDepth > 0 && --g_txDepth == 0 && !handle().commit()) {
        // The transaction stays open: the caller's guard rolls it back.
        ++g_txDepth;
        fail(handle().lastError());
    }
}

void Database::rollback()
{
    if (g_txDepth > 0) {
        g_txDepth = 0;
        // Called from guards' destructors: it must not throw.
        if (QSqlDatabase::contains(kConnection)) {
            QSqlDatabase d = QSqlDatabase::database(kConnection, false);
            if (d.isOpen())
                d.rollback();
        }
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
