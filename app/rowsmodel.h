#pragma once
// A read-only grid model over rows of a select (lower-case column names):
// the bookkeeping windows show their lists through it.

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>
#include <QVector>

class QTableView;

struct RowsColumn {
    QString field;
    QString title;
    int width;
    bool centred = true;
};

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QList<RowsColumn> columns, QObject *parent = nullptr);

    void setRows(const QVector<QVariantMap> &rows);
    const QVector<QVariantMap> &rows() const { return m_rows; }
    // Sets the model on the grid with the columns' titles and widths.
    void attach(QTableView *grid);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<RowsColumn> m_columns;
    QVector<QVariantMap> m_rows;
};
