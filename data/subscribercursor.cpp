/*
 * Loads all rows of a table into memory, each with its SQLite rowid under _rowid, and keeps a
 * position into that snapshot. Every move goes through setPos, which emits currentChanged even
 * when the position stays the same. Reads come from the snapshot, so table changes show only after
 * open or refresh.
 */
#include "subscribercursor.h"

#include "platform/database.h"

#include <cmath>

SubscriberCursor::SubscriberCursor() = default;

void SubscriberCursor::open(const QString &table)
{
    m_table = table;
    // The table name is quoted into the text, not bound; rows come in rowid order.
    m_rows = db::selectRows(QStringLiteral("select rowid as _rowid, * from %1 order by rowid").arg(db::quoted(table)));
    m_open = true;
    // The old position is clamped to the new rows: position 7 with 5 rows becomes 4, and an empty
    // table gives -1.
    setPos(m_rows.isEmpty() ? -1 : qBound(0, m_pos, int(m_rows.size()) - 1));
}

void SubscriberCursor::close() { m_open = false; }

void SubscriberCursor::refresh()
{
    // The rowid is taken before reloading, so the same record can be found again; a cursor never
    // opened reloads abonent.
    const qint64 id = rowId();
    open(m_table.isEmpty() ? QStringLiteral("abonent") : m_table);
    // If the row is gone, the position clamped by open stays.
    if (id >= 0)
        moveToRowId(id);
}

void SubscriberCursor::setPos(int pos)
{
    m_pos = pos;
    emit currentChanged();
}

void SubscriberCursor::first() { setPos(m_rows.isEmpty() ? -1 : 0); }
void SubscriberCursor::prior()
{
    if (m_pos > 0)
        setPos(m_pos - 1);
}
void SubscriberCursor::next()
{
    if (m_pos + 1 < recordCount())
        setPos(m_pos + 1);
}
// An empty snapshot sets -1.
void SubscriberCursor::last() { setPos(int(m_rows.size()) - 1); }

bool SubscriberCursor::moveToRowId(qint64 id)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].value(QStringLiteral("_rowid")).toLongLong() == id) {
            setPos(i);
            return true;
        }
    }
    return false;
}

bool SubscriberCursor::locate(const QString &name, const QString &adress)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (db::asText(m_rows[i].value(QStringLiteral("name"))) == name &&
            db::asText(m_rows[i].value(QStringLiteral("adress"))) == adress) {
            setPos(i);
            return true;
        }
    }
    return false;
}

qint64 SubscriberCursor::rowId() const
{
    if (m_pos < 0 || m_pos >= m_rows.size())
        return -1;
    return m_rows[m_pos].value(QStringLiteral("_rowid")).toLongLong();
}

QVariant SubscriberCursor::value(const QString &column) const
{
    if (m_pos < 0 || m_pos >= m_rows.size())
        return QVariant();
    // Keys are read in lower case, so value("TP") finds tp.
    return m_rows[m_pos].value(column.toLower());
}

QString SubscriberCursor::asText(const QString &c) const { return db::asText(value(c)); }
double SubscriberCursor::asFloat(const QString &c) const { return db::asFloat(value(c)); }
int SubscriberCursor::asInt(const QString &c) const { return db::asInt(value(c)); }
bool SubscriberCursor::asBool(const QString &c) const { return db::asBool(value(c)); }
// Ties go to even under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int SubscriberCursor::asRounded(const QString &c) const { return int(std::nearbyint(asFloat(c))); }

SubscriberLine SubscriberCursor::line() const
{
    return {asText(QStringLiteral("zavnom")), asBool(QStringLiteral("kc")),    asInt(QStringLiteral("nomer")),
            asInt(QStringLiteral("nomerks")), asBool(QStringLiteral("modem")), asText(QStringLiteral("port"))};
}
