/*
 * Maps the program's tables onto one SQLite connection registered under a fixed name and turns
 * every engine failure into either DbUnavailable or DbError in the operator's words.
 * Database::open registers the connection and resets the shared state: the file name, the
 * transaction depth and the damaged flag. Every statement then goes through handle(), which
 * refuses a connection that is closed or flagged damaged. Failures from QSqlQuery and from raw
 * sqlite3 statements both pass through fail(), so they are classed alike. Statement and
 * SqliteStatement keep one prepared statement for repeated runs; SqliteStatement binds straight on
 * the engine and caches short texts per parameter.
 */
#include "database.h"

#include "log.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <cstring>
#include <sqlite3.h>

namespace db {

namespace {
// Name of the single Qt connection; every function here finds it through QSqlDatabase::database
// with this name.
const QString kConnection = QStringLiteral("KERBO52");
// Nesting depth of begin() calls: 0 means no transaction, and only the outermost begin and commit
// reach the engine.
int g_txDepth = 0;
QString g_file;
// Passed to the driver only in open(), so a change through setBusyTimeout waits for the next open.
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

// SQLite reports extended codes whose low byte is the primary code, e.g. 266 & 0xFF = 10 (kIoErr);
// -1 when the native code is not a number.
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

// Engine text, then the statement on its own line; kept for the log as the exception's detail.
QString engineDetail(const QSqlError &error, const QString &statement)
{
    return statement.isEmpty() ? error.text() : error.text() + QStringLiteral("\n") + statement;
}

// A name as SQLite writes it in its messages, without a schema or quotes.
QString bareName(QString name)
{
    // Strips a "main." or "temp." schema and one pair of double quotes, e.g. main."rk12345678"
    // becomes rk12345678.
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
    // Names are checked in this order, so "rk" plus a valid factory number counts as an archive
    // table before the "S" test is tried.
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
    // An empty list when the connection is not open or the master tables cannot be read, so
    // describe() falls back to its general text.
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
        // Matches the name only as a whole word, so a statement naming rk12345678 does not also
        // count a table whose name is only part of that word.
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
    // For "r.tdate" this gives bare "tdate" and qualifier "r"; with no dot the qualifier stays
    // empty and every table of the statement is tried.
    const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
    const QString bare = column.mid(dot + 1);
    const QString qualifier = dot < 0 ? QString() : column.left(dot);
    const QStringList tables = tablesOf(statement);
    for (const QString &table : tables) {
        // A qualifier that is not the table's own name must appear as its alias, as in `rk12345678
        // r` or `rk12345678" as r`; otherwise the table is skipped.
        if (!qualifier.isEmpty() && table.compare(qualifier, Qt::CaseInsensitive) != 0) {
            const QRegularExpression alias(QRegularExpression::escape(table) + QStringLiteral("\"?\\s+(as\\s+)?") +
                                               QRegularExpression::escape(qualifier) + QStringLiteral("($|[^\\w])"),
                                           QRegularExpression::CaseInsensitiveOption);
            if (!statement.contains(alias))
                continue;
        }
        // An empty record means the table could not be read, and it is not blamed; the first
        // readable table lacking the column is returned.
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
    // Both branches end by asking for the file named by g_file to be restored from a backup copy.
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
    // The patterns are static and compiled once; they are matched against the engine's own English
    // message, not Qt's wrapper text.
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    // Tried before noColumn, because its message names the table directly, e.g. "table abonent has
    // no column named tdate".
    static const QRegularExpression noNamedColumn(QStringLiteral("^table (\\S+) has no column named (.+)$"));
    // Matches both "table X has 5 columns but 4 values..." and the form without the word "table";
    // the table is then blamed without a column.
    static const QRegularExpression valueCount(QStringLiteral("^(?:table )?(\\S+) has \\d+ columns but \\d+ values"));
    if (const auto m = noTable.match(message); m.hasMatch()) {
        const QString table = bareName(m.captured(1));
        return capitalised(tableWords(table)) + QStringLiteral(" отсутствует в базе данных. ") + missingRemedy(table);
    }
    if (const auto m = noNamedColumn.match(message); m.hasMatch())
        return damaged(bareName(m.captured(1)), bareName(m.captured(2)));
    if (const auto m = valueCount.match(message); m.hasMatch())
        return damaged(bareName(m.captured(1)), QString());
    // Yields a damaged-table text only when a table of the statement can be shown to lack the
    // column; otherwise the general texts below are used.
    if (const auto m = noColumn.match(message); m.hasMatch()) {
        const QString column = bareName(m.captured(1));
        const QString table = tableWithout(column, statement);
        if (!table.isEmpty())
            return damaged(table, column.mid(column.lastIndexOf(QLatin1Char('.')) + 1));
    }
    // The general text names only the first table found in the statement and points to the log
    // file for the engine's detail.
    const QStringList tables = tablesOf(statement);
    if (!tables.isEmpty())
        return QStringLiteral("Не удалось выполнить действие с базой данных (") + tableWords(tables.first()) +
               QStringLiteral("). ") + kLogHint + Log::path();
    return QStringLiteral("Не удалось выполнить действие с базой данных. ") + kLogHint + Log::path();
}

} // namespace

QString tableWords(const QString &table)
{
    // All names compare case-insensitively, so "ABONENT" and "abonent" get the same words.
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
    // These two temporary names keep their own spelling in the text.
    if (is("atmp") || is("tmp"))
        return QStringLiteral("временная таблица архива (") + table + QLatin1Char(')');
    // A per-meter name is recognised only when the rest is a valid factory number, e.g. rk12345678
    // reads as the archive of meter 12345678.
    if (table.startsWith(QLatin1String("rk"), Qt::CaseInsensitive) && isValidFactoryNumber(table.mid(2)))
        return QStringLiteral("таблица архива счётчика %1 (%2)").arg(table.mid(2), table);
    if (table.startsWith(QLatin1Char('S'), Qt::CaseInsensitive) && isValidFactoryNumber(table.mid(1)))
        return QStringLiteral("таблица интегральных значений счётчика %1 (%2)").arg(table.mid(1), table);
    return QStringLiteral("таблица ") + table;
}

void fail(const QSqlError &error, const QString &statement)
{
    // The detail is built before the switch, so every thrown exception carries the engine's text
    // and the statement.
    const QString detail = engineDetail(error, statement);
    switch (primaryCode(error)) {
    case kPerm:
    case kReadOnly:
        throw DbUnavailable(readOnlyText(g_file), detail);
    // Only these two codes set the damaged flag, so from then on handle() refuses every statement
    // until the next open().
    case kCorrupt:
    case kNotADb:
        g_damaged = true;
        throw DbUnavailable(unavailableText(g_file), detail);
    // A busy or locked file, an I/O error or a file that cannot be opened throws DbUnavailable but
    // leaves the flag clear, so a later statement may still succeed.
    case kBusy:
    case kLocked:
    case kIoErr:
    case kCantOpen:
    case kProtocol:
        throw DbUnavailable(unavailableText(g_file), detail);
    default:
        break;
    }
    // Every other code, such as a missing table or column, becomes a DbError worded by describe().
    throw DbError(describe(error, statement), detail);
}

bool isValidFactoryNumber(const QString &zavnom)
{
    // Only ASCII letters and digits are allowed: QChar::unicode is compared with ASCII ranges, so
    // Cyrillic letters or punctuation are rejected.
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
    // Validation comes first, so a rejected number never reaches SQL text, even quoted.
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
    // Doubles each embedded quote and wraps the result, e.g. a"b becomes "a""b".
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void Database::open(const QString &file)
{
    // Drops any earlier connection first, so the fixed connection name can be registered again.
    close();
    g_file = file;
    g_damaged = false;
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    d.setDatabaseName(file);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeout));
    // On failure the connection stays registered but closed, so handle() later throws
    // DbUnavailable instead of running anything.
    if (!d.open()) {
        // Any file that cannot be opened is the operator's problem to see.
        const QSqlError error = d.lastError();
        if (primaryCode(error) == kReadOnly)
            throw DbUnavailable(readOnlyText(file), error.text());
        throw DbUnavailable(unavailableText(file), error.text());
    }
    // Set only after a successful open; the exec below needs an open, undamaged connection.
    g_txDepth = 0;
    // The temporary (scratch) tables stay in memory: nothing of them is
    // written to a file.
    exec(QStringLiteral("pragma temp_store = memory"));
}

void Database::check()
{
    {
        // The inner scope ends the query before the lock test below; quick_check answers with a
        // single row "ok" for a sound file.
        QSqlQuery q = exec(QStringLiteral("pragma quick_check"));
        if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
            g_damaged = true;
            throw DbUnavailable(unavailableText(g_file));
        }
    }
    // A file opened for reading only, or in a folder where its journal
    // cannot be made, takes no change.
    const QFileInfo info(g_file);
    // A missing file passes when its folder is writable, since opening it creates it there.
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
    // The inner scope destroys the QSqlDatabase copy before removeDatabase, which Qt requires of a
    // connection still referenced.
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase d = QSqlDatabase::database(kConnection, false);
            if (d.isOpen())
                d.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    // Reset even when no connection existed, so a later open starts with no transaction.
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
    // Counts tables of the file and temporary tables together, comparing names with lower() so
    // that case never matters.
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
        // A text column's size gives its length, e.g. size 20 gives VARCHAR(20).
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
    // Reached only for a ColumnType value outside the listed cases.
    return QString();
}

namespace {
QString columnList(const TableDef &def)
{
    QStringList cols;
    // Each column becomes its quoted name followed by its declared type, in the order of the
    // definition.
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
    // An existing table is left as it is, even when its columns differ from def.
    if (tableExists(table))
        return false;
    createTable(table, def);
    return true;
}

void Database::dropTable(const QString &table)
{
    // Dropping a table that does not exist does nothing.
    if (tableExists(table))
        exec(QStringLiteral("drop table %1").arg(quoted(table)));
}

QStringList Database::columns(const QString &table)
{
    QStringList out;
    // handle() throws for a closed or damaged file; a table that does not exist gives an empty
    // list.
    const QSqlRecord rec = handle().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(handle());
    // A prepare failure and an exec failure both carry the SQL text into fail(), which uses it to
    // name the table.
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    // Values bind by position in the order of the '?' marks.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

Statement::Statement(const QString &sql) : m_sql(sql) {}

QSqlQuery &Statement::run(const QVariantList &values)
{
    // Prepared at the first run only; later runs reuse the prepared query and only rebind values.
    if (!m_prepared) {
        m_query = QSqlQuery(Database::handle());
        // Forward-only, since callers read each result once in order.
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_sql))
            fail(m_query.lastError(), m_sql);
        m_prepared = true;
    }
    // Values bind by position from 0 and replace the previous run's values.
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
    // finish() ends the read, so the query holds no open result until its next run.
    q.finish();
    return out;
}

namespace {
// The SQLite connection behind Qt's driver.
sqlite3 *connection()
{
    // Qt's SQLite driver exposes its connection as a QVariant holding sqlite3*; the type name is
    // checked before the pointer is read.
    const QVariant h = Database::handle().driver()->handle();
    sqlite3 *const *access =
        h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? static_cast<sqlite3 *const *>(h.constData()) : nullptr;
    if (!access || !*access)
        throw DbError(QStringLiteral("База данных не открыта"));
    return *access;
}

// The error as Qt's driver words it, so that a failure reads and is
// classed alike whichever way the statement ran.
QSqlError driverError(sqlite3 *access, const char *what, QSqlError::ErrorType type, int code)
{
    // sqlite3_errmsg16 gives null-terminated UTF-16 read straight into QString; the code goes as
    // text, so primaryCode classes it like a driver error.
    return QSqlError(QString::fromLatin1(what), QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(access))),
                     type, QString::number(code));
}
} // namespace

SqliteStatement::SqliteStatement(const QString &sql) : m_sql(sql)
{
    sqlite3 *access = connection();
    // The length is in bytes and includes the terminator: (size + 1) * 2.
    const int result =
        sqlite3_prepare16_v2(access, sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &m_statement, nullptr);
    if (result != SQLITE_OK) {
        const QSqlError error = driverError(access, "Unable to execute statement", QSqlError::StatementError, result);
        // Finalised before fail() throws, since a constructor that throws never runs the
        // destructor.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(error, sql);
    }
    // One text slot per parameter, sized once here; nothing here resizes the vector later, so slot
    // addresses handed to the engine stay valid.
    m_texts.resize(size_t(sqlite3_bind_parameter_count(m_statement)));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_statement); }

void SqliteStatement::check(int result, const char *what)
{
    // Any result but SQLITE_OK throws through fail() with the statement's SQL.
    if (result != SQLITE_OK)
        fail(driverError(sqlite3_db_handle(m_statement), what, QSqlError::StatementError, result), m_sql);
}

void SqliteStatement::bindNull(int index)
{
    // Positions from 0 become SQLite's parameter numbers from 1.
    check(sqlite3_bind_null(m_statement, index + 1), "Unable to bind parameters");
}

void SqliteStatement::bind(int index, int value)
{
    check(sqlite3_bind_int(m_statement, index + 1, value), "Unable to bind parameters");
}

void SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index + 1, value), "Unable to bind parameters");
}

void SqliteStatement::bindText(int index, const char *text, int size)
{
    // A text fits the slot only when it is at most 32 bytes and the index has a slot; it is then
    // bound SQLITE_STATIC, so the slot must keep it until the next bind.
    if (index >= 0 && size_t(index) < m_texts.size() && size_t(size) <= sizeof m_texts[0].text) {
        TextSlot &slot = m_texts[size_t(index)];
        // Skips the copy when the caller passes the slot's own text, as a repeated date does.
        if (text != slot.text)
            std::memcpy(slot.text, text, size_t(size));
        return check(sqlite3_bind_text(m_statement, index + 1, slot.text, size, SQLITE_STATIC),
                     "Unable to bind parameters");
    }
    // Out-of-range indexes and longer texts are copied by the engine (SQLITE_TRANSIENT).
    check(sqlite3_bind_text(m_statement, index + 1, text, size, SQLITE_TRANSIENT), "Unable to bind parameters");
}

void SqliteStatement::bind(int index, const QString &value)
{
    // A null QString binds NULL, while an empty but non-null one binds an empty text.
    if (value.isNull())
        return bindNull(index);
    // A short text of plain ASCII (an error-bit text, a row type) is
    // handed over as the UTF-8 it already is: the engine's own conversion
    // from UTF-16 costs several times the bind.
    char ascii[sizeof m_texts[0].text];
    const qsizetype n = value.size();
    // Texts longer than the 32-byte buffer go straight to the UTF-16 bind.
    bool plain = n <= qsizetype(sizeof ascii);
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t u = value.at(i).unicode();
        plain = u < 0x80;
        ascii[i] = char(u);
    }
    if (plain) {
        // The slot about to hold this text no longer holds a day, so the next date bind cannot
        // reuse it by mistake.
        if (index >= 0 && size_t(index) < m_texts.size())
            m_texts[size_t(index)].holdsDay = false;
        return bindText(index, ascii, int(n));
    }
    check(sqlite3_bind_text16(m_statement, index + 1, value.constData(), int(n * sizeof(QChar)), SQLITE_TRANSIENT),
          "Unable to bind parameters");
}

void SqliteStatement::bind(int index, const QDate &value)
{
    if (value.isNull())
        return bindNull(index);
    TextSlot *slot = index >= 0 && size_t(index) < m_texts.size() ? &m_texts[size_t(index)] : nullptr;
    // The same day as last time on this parameter reuses the ten characters already in the slot
    // without formatting them again.
    if (slot && slot->holdsDay && slot->day == value.toJulianDay())
        return bindText(index, slot->text, 10);
    // yyyy-MM-dd, as QDate writes Qt::ISODate, without building a string.
    int year = 0, month = 0, day = 0;
    value.getDate(&year, &month, &day);
    // Years outside 1 to 9999 do not fit four digits, so QDate's own ISO text is bound instead,
    // and the day cache stays off.
    if (year < 1 || year > 9999)
        return bind(index, value.toString(Qt::ISODate));
    char text[10];
    // For 2024-03-05 the digits are {2,0,2,4,0,3,0,5}; positions 4 and 7 take '-', giving
    // "2024-03-05".
    const int parts[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10,
                         month / 10,  month % 10,      day / 10,       day % 10};
    for (int i = 0, p = 0; i < 10; ++i)
        text[i] = (i == 4 || i == 7) ? '-' : char('0' + parts[p++]);
    bindText(index, text, 10);
    // The day is recorded only after the bind succeeded, since bindText throws on failure.
    if (slot) {
        slot->day = value.toJulianDay();
        slot->holdsDay = true;
    }
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    // A bool binds as integer 0 or 1.
    case QMetaType::Bool:
        return bind(index, value.toInt());
    case QMetaType::UInt:
    // Unsigned and 64-bit values bind as 64-bit integers, so a large UInt keeps its value.
    case QMetaType::LongLong:
        return check(sqlite3_bind_int64(m_statement, index + 1, value.toLongLong()), "Unable to bind parameters");
    case QMetaType::Double:
        return bind(index, value.toDouble());
    case QMetaType::QDate:
        return bind(index, value.toDate());
    default:
        // Every other type binds as its text.
        return bind(index, value.toString());
    }
}

bool SqliteStatement::run()
{
    const int step = sqlite3_step(m_statement);
    // Anything but DONE or ROW is a failure; the reset's code is the one that reaches fail().
    if (step != SQLITE_DONE && step != SQLITE_ROW) {
        // The step's own code says little; the reset gives the real one.
        const int result = sqlite3_reset(m_statement);
        fail(driverError(sqlite3_db_handle(m_statement), "Unable to fetch row", QSqlError::ConnectionError, result),
             m_sql);
    }
    // Reset after every step, so a returned row cannot be read here, only reported, and the
    // statement is ready for its next run with its bindings kept.
    check(sqlite3_reset(m_statement), "Unable to reset statement");
    return step == SQLITE_ROW;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &values)
{
    // Unlike Statement::scalar, the query is returned unfinished and released when it goes out of
    // scope.
    QSqlQuery q = exec(sql, values);
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

void Database::begin()
{
    // A nested begin only counts; the engine sees one transaction.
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
    // Only the step from depth 1 to 0 commits; for example depth 2 becomes 1 and nothing is
    // written yet.
    if (g_txDepth > 0 && --g_txDepth == 0 && !handle().commit()) {
        // The transaction stays open: the caller's guard rolls it back.
        ++g_txDepth;
        fail(handle().lastError());
    }
}

void Database::rollback()
{
    if (g_txDepth > 0) {
        // Any depth drops to 0, so a rollback at any level rolls back the whole outer transaction.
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
    // After trimming and lower-casing, only "1", "true" and "t" read as true, e.g. "T " is true
    // and "0" or "yes" are false.
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
}
QDate asDate(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Only the first ten characters are parsed, so a text with a time after the date still gives
    // its day; text that fails to parse gives an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace db
