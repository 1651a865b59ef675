/*
 * Serves one select's rows to a table view in batches of kBatch. setQuery() resets the model, maps
 * each column to its field in the result and loads the first batch. After that, the view asks
 * canFetchMore() and fetchMore() for more as it scrolls. Cells are texts made by gridText(), and
 * clear() lets go of the query.
 */
#include "queryrowsmodel.h"

#include "platform/database.h"
#include "platform/formats.h"

#include <QHeaderView>
#include <QSqlRecord>
#include <QTableView>

QueryRowsModel::QueryRowsModel(QList<QueryColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void QueryRowsModel::setQuery(QSqlQuery query)
{
    // The reset wraps the swap so that attached views drop the old rows before the new query is
    // read.
    beginResetModel();
    m_query = std::move(query);
    m_rows.clear();
    m_fieldOf.clear();
    const QSqlRecord record = m_query.record();
    // indexOf gives -1 for a field the select lacks; fetchMore() then stores an empty value for
    // that column.
    for (const QueryColumn &c : m_columns)
        m_fieldOf << record.indexOf(c.field);
    m_more = true;
    endResetModel();
    // The first batch is read only after the reset, so views receive it as ordinary row inserts.
    fetchMore({});
}

void QueryRowsModel::clear()
{
    beginResetModel();
    // Assigning an empty query lets go of the old one's result.
    m_query = QSqlQuery();
    m_rows.clear();
    m_more = false;
    endResetModel();
}

void QueryRowsModel::setTitle(int column, const QString &title)
{
    // The column must be in range; headerDataChanged makes views repaint just that title.
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueryRowsModel::attach(QTableView *grid)
{
    grid->setModel(this);
    grid->verticalHeader()->hide();
    // A width of 0 leaves the grid's default width.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].width > 0)
            grid->setColumnWidth(c, m_columns[c].width);
}

void QueryRowsModel::fitColumns(QTableView *grid) const
{
    // The first rows tell the widths well enough.
    grid->horizontalHeader()->setResizeContentsPrecision(32);
    grid->resizeColumnsToContents();
    for (int c = 0; c < m_columns.size(); ++c)
        grid->setColumnWidth(c, std::max(grid->columnWidth(c), m_columns[c].width));
}

bool QueryRowsModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_more; }

void QueryRowsModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    QVector<QVector<QVariant>> batch;
    // With 600 rows, the calls read 256, 256 and then 88 rows. With exactly 512, the third call
    // reads none, sets m_more to false and inserts nothing.
    while (batch.size() < kBatch && m_query.next()) {
        QVector<QVariant> row;
        row.reserve(m_fieldOf.size());
        for (int f : m_fieldOf)
            row << (f >= 0 ? m_query.value(f) : QVariant());
        batch << row;
    }
    if (batch.size() < kBatch) {
        m_more = false;
        // A short batch means the result is used up, so the query's result set is released.
        m_query.finish();
    }
    if (batch.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + batch.size() - 1));
    m_rows += batch;
    endInsertRows();
}

// A row or column outside the fetched cells gives an invalid QVariant.
QVariant QueryRowsModel::value(int row, int column) const { return m_rows.value(row).value(column); }

int QueryRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int QueryRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[index.column()].centred ? Qt::AlignCenter
                                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The column's field name, not the value's type, decides whether the cell is shown as a date.
    return gridText(m_columns[index.column()].field, m_rows[index.row()][index.column()]);
}

QVariant QueryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    // A column with no title shows its field name.
    if (role == Qt::DisplayRole)
        return m_columns[section].title.isEmpty() ? m_columns[section].field : m_columns[section].title;
    if (role == Qt::TextAlignmentRole && m_columns[section].centred)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

QString gridText(const QString &field, const QVariant &value)
{
    if (value.isNull())
        return QString();
    // A field named tdate, in any letter case, is shown as a date whatever its stored type.
    if (field.compare(QLatin1String("tdate"), Qt::CaseInsensitive) == 0)
        return Formats::dateToText(db::asDate(value));
    if (value.typeId() == QMetaType::Double)
        return Formats::general(value.toDouble());
    return value.toString();
}
