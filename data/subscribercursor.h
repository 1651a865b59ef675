#pragma once
// The current-subscriber cursor over table abonent. Its current row is the
// current subscriber of the whole program: the poll, the settings window,
// the modem dial-up and the archive windows read that row's columns by
// name. Rows are kept in the table's natural (insertion) order.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// How a subscriber's meter is reached, as its row says.
struct SubscriberLine {
    QString zavnom;     // factory number stored for the subscriber
    bool kc = false;    // a communication controller on the line: replies come without echo
    int nomer = 0;      // network number of the meter, 0..99
    int nomerks = 0;    // the controller's line, 1..13
    bool modem = false; // reached through a pair of modems
    QString port;       // "COM1", or a device path
};

class SubscriberCursor : public QObject {
    Q_OBJECT
public:
    SubscriberCursor();

    // Opens the cursor on the table (loads its rows); throws db::DbError.
    void open(const QString &table = QStringLiteral("abonent"));
    void close();
    bool isOpen() const { return m_open; }
    // Reloads after a change, keeping the current row when it still exists.
    void refresh();

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int position() const { return m_pos; }
    void first();
    void prior();
    void next();
    void last();
    bool bof() const { return m_pos <= 0; }
    bool eof() const { return m_pos >= recordCount() - 1; }
    // Moves to a row; false (and no move) when there is none such.
    bool moveToRowId(qint64 rowId);
    bool locate(const QString &name, const QString &adress);

    // Current row; null/empty when there is none.
    qint64 rowId() const;
    QVariant value(const QString &column) const;
    QString asText(const QString &column) const;
    double asFloat(const QString &column) const;
    int asInt(const QString &column) const;
    bool asBool(const QString &column) const;
    // The number rounded to a whole one, ties to even; 0 for null.
    int asRounded(const QString &column) const;
    // The current row's line (zavnom, kc, nomer, nomerks, modem, port).
    SubscriberLine line() const;
    // All rows (for the subscriber table window's grid).
    const QVector<QVariantMap> &rows() const { return m_rows; }

signals:
    void currentChanged();

private:
    void setPos(int pos);
    QString m_table;
    QVector<QVariantMap> m_rows;
    int m_pos = -1;
    bool m_open = false;
};
