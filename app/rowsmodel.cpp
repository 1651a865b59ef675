/*
 * A read-only table model over a snapshot of rows, each a map from lower-case field names to
 * values, shown under a fixed column list. setRows replaces the whole snapshot with a model reset,
 * and attach binds the model to a grid and applies the widths. data formats each cell by its
 * column's field name and by the value's type.
 */
#include "rowsmodel.h"

#include "platform/database.h"
#include "platform/formats.h"

#include <QHeaderView>
#include <QTableView>

RowsModel::RowsModel(QList<RowsColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RowsModel::setRows(const QVector<QVariantMap> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void RowsModel::attach(QTableView *grid)
{
    grid->setModel(this);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Widths are set after setModel because the grid has no columns before it has a model.
    for (int c = 0; c < m_columns.size(); ++c)
        grid->setColumnWidth(c, m_columns[c].width);
}

int RowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int RowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RowsColumn &col = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(col.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The field name is lowered for the lookup, so a column declared "Temp" reads the row's "temp"
    // key.
    const QVariant v = m_rows[index.row()].value(col.field.toLower());
    if (v.isNull())
        return QString();
    // The test uses the field as declared, so only a column spelled exactly "tdate" is shown as a
    // date.
    if (col.field == QLatin1String("tdate"))
        return Formats::dateToText(db::asDate(v));
    // Doubles go through Formats::general; integers, text and other types use their plain string
    // form.
    if (v.typeId() == QMetaType::Double)
        return Formats::general(v.toDouble());
    return v.toString();
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}
