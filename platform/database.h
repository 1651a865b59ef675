#pragma once
// The database: one embedded SQLite file in the data folder holds every
// table of the program (the database alias "KERBO52" and its dBase
// tables). Table and column names are the program's own table names.
//
// Contract:
// - Every value reaches SQL as a bound parameter; statements carry '?'.
// - A per-meter table name is only built from a validated factory number
//   (exactly 8 letters or digits) and always quoted.
// - Dates are bound as QDate and stored as ISO text (yyyy-MM-dd), so that
//   `between` and `order by tdate` order correctly.
// - Failures throw DbError: its text says in the operator's words which
//   table (of which meter) is missing or damaged and what can be done; the
//   driver's text and the statement are its detail, for the log. Each
//   caller says what it reports to the operator. A database file that cannot be used at
//   all (damaged, held by another program past a bounded wait, read-only,
//   or not to be opened) throws DbUnavailable instead, whose text is the
//   operator's message naming the file. Nothing here ever rewrites or
//   "repairs" such a file.

#include "platform/messages.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3_stmt;

namespace db {

enum class ColumnType { Text, Logical, Int16, Int32, Float, Date };

struct Column {
    QString name;
    ColumnType type;
    int size = 0; // characters of a text column
};
using TableDef = QList<Column>;

// text(), also what(), is the operator's words: what is wrong with which
// table (of which meter) and what the operator can do. detail() is the
// engine's own text and the statement, for the log only.
class DbError : public std::runtime_error, public DetailedFailure {
public:
    explicit DbError(const QString &text, const QString &detail = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_detail(detail)
    {
    }
    QString text() const { return m_text; }
    QString detail() const override { return m_detail.isEmpty() ? m_text : m_detail; }
    // True when the database file itself cannot be used (DbUnavailable).
    bool unavailable() const { return dynamic_cast<const PlainFailure *>(this) != nullptr; }

private:
    QString m_text;
    QString m_detail;
};

// The database file cannot be used; the text says so in the operator's words.
class DbUnavailable final : public DbError, public PlainFailure {
public:
    using DbError::DbError;
};

// "База данных повреждена или занята другой программой: " and the file.
QString unavailableText(const QString &file);
// The file can be read but not written.
QString readOnlyText(const QString &file);
// Throws the DbError a failed statement, open or transaction deserves:
// DbUnavailable for a file that is damaged, busy, read-only or cannot be
// opened, else a DbError that names the missing or damaged table of the
// statement; the driver's text and the statement are its detail.
[[noreturn]] void fail(const QSqlError &error, const QString &statement = QString());
// What a table is, in the operator's words: "таблица архива счётчика
// 12345678 (rk12345678)", "таблица температур наружного воздуха (dbTemp)".
QString tableWords(const QString &table);

// True for exactly 8 ASCII letters or digits: the only factory numbers that
// may become part of a table or file name.
bool isValidFactoryNumber(const QString &zavnom);
// "rk"+zavnom and "S"+zavnom; throw DbError for an invalid number.
QString archiveTableName(const QString &zavnom);
QString integralTableName(const QString &zavnom);
// A quoted identifier for SQL text.
QString quoted(const QString &identifier);

class Database {
public:
    // Opens (or creates) the database file; `file` may be ":memory:".
    // Throws DbError when it cannot be opened.
    static void open(const QString &file);
    // Reads every page once and takes the write lock for a moment: throws
    // DbUnavailable when the file is damaged, held by another program or
    // cannot be written. Changes nothing. A file found damaged, here or by
    // any statement, takes no further statement until the next open().
    static void check();
    // The file given to the last open().
    static QString file();
    // How long a statement waits for another program's lock before it
    // fails (milliseconds); applies from the next open().
    static void setBusyTimeout(int ms);
    static void close();
    static bool isOpen();
    static QSqlDatabase handle();

    // True for a table of the file and for a temporary table of this
    // connection alike.
    static bool tableExists(const QString &table);
    static void createTable(const QString &table, const TableDef &def);
    // A table of this connection only, gone when it is closed: its rows
    // never reach the database file, so writing them waits for no disk.
    // While it lives it hides a table of the file of the same name.
    static void createTempTable(const QString &table, const TableDef &def);
    // Creates the table when no table of that name exists; true when it was
    // created. An existing table keeps its layout.
    static bool createIfMissing(const QString &table, const TableDef &def);
    static void dropTable(const QString &table);
    // Column names of an existing table, in order.
    static QStringList columns(const QString &table);
    // Declared SQL type of each column (for checks of the layout).
    static QString sqlType(const Column &c);

    // Runs a statement with bound values; returns the active query.
    static QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row, or nothing.
    static std::optional<QVariant> scalar(const QString &sql, const QVariantList &values = {});

    // Transactions: commit() and rollback() end the one begun.
    static void begin();
    static void commit();
    static void rollback();
};

// One statement prepared once and run again and again with new values:
// the per-row work of a merge or an import pays the parse only once. It is
// prepared at its first run, so a statement a merge never needs cannot
// fail it.
class Statement {
public:
    explicit Statement(const QString &sql);
    // Runs it with the values bound in order; a select stands before its
    // first row. Throws DbError.
    QSqlQuery &run(const QVariantList &values);
    // The first column of the first row, or nothing.
    std::optional<QVariant> scalar(const QVariantList &values);

private:
    QString m_sql;
    QSqlQuery m_query;
    bool m_prepared = false;
};

// A statement run once for each row of a bulk job (an insert, or the
// look-up before it), bound straight on SQLite's own statement: binding
// through QSqlQuery names a placeholder for every value, which costs more
// than the insert itself. Each value is bound as Qt's driver binds it (a
// null or null text as NULL, a date as ISO text, an integer as an integer,
// a real as a real), so a row is stored and found alike whichever way it
// went in. Prepared at once; failures throw DbError as Statement does.
class SqliteStatement {
public:
    explicit SqliteStatement(const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Values of the next row, by position from 0.
    void bindNull(int index);
    void bind(int index, int value);
    void bind(int index, double value);
    void bind(int index, const QString &value);
    void bind(int index, const QDate &value);
    // A null, bool, int, 64-bit integer, real, text or date as above;
    // another type (no caller binds a date-time or bytes here) as its text.
    void bind(int index, const QVariant &value);
    // Runs it: true when it gave a row (a look-up that found one). The
    // values stay bound for the next run.
    bool run();

private:
    void check(int result, const char *what);
    void bindText(int index, const char *text, int size);
    // Each parameter's short text (a date, an error-bit text), kept here
    // for the engine till the next bind instead of copied by it: most of a
    // bulk job's texts are that short. A date's text is made once for as
    // long as the day stays the same.
    struct TextSlot {
        char text[32];
        qint64 day = 0;
        bool holdsDay = false;
    };
    QString m_sql;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<TextSlot> m_texts;
};

// Rolls back unless committed: one statement set in one transaction.
class Transaction {
public:
    Transaction() { Database::begin(); }
    ~Transaction()
    {
        if (!m_done)
            Database::rollback();
    }
    void commit()
    {
        Database::commit();
        m_done = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    bool m_done = false;
};

// Every row of a select, column names in lower case.
QVector<QVariantMap> selectRows(const QString &sql, const QVariantList &values = {});

// Reads a column of a result the way the program's field reads do: null
// reads as 0, as empty text or as an invalid date.
QString asText(const QVariant &v);
double asFloat(const QVariant &v);
int asInt(const QVariant &v);
bool asBool(const QVariant &v);
QDate asDate(const QVariant &v);

} // namespace db
