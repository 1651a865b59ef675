#pragma once
// A read-only grid model over the rows of one select, fetched in batches as
// the grid scrolls, so that a grid over years of hourly rows opens at once.
// Columns are named by field; a field the select does not return shows
// empty cells. The model holds its query until clear() or the next
// setQuery(); clear it when its window closes so the table is free again.

#include <QAbstractTableModel>
#include <QList>
#include <QSqlQuery>
#include <QVector>

class QTableView;

struct QueryColumn {
    QString field;
    QString title;
    int width = 0; // 0: the grid's default
    bool centred = false;
};

class QueryRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryRowsModel(QList<QueryColumn> columns, QObject *parent = nullptr);

    // Takes a query that has run and shows its first rows.
    void setQuery(QSqlQuery query);
    void clear();
    void setTitle(int column, const QString &title);
    // Sets the model on the grid with the columns' titles and widths.
    void attach(QTableView *grid);
    // Widens the columns whose titles or first rows need more room than
    // their set width.
    void fitColumns(QTableView *grid) const;

    // True when the query returned no row at all.
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The raw value of a fetched cell.
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    static constexpr int kBatch = 256;

private:
    QList<QueryColumn> m_columns;
    QVector<int> m_fieldOf; // column -> index in the query's record, -1 when absent
    QSqlQuery m_query;
    bool m_more = false;
    QVector<QVector<QVariant>> m_rows;
};

// A cell as the grids show it: dates in the short date format, reals in
// the general format, null as empty text.
QString gridText(const QString &field, const QVariant &value);
