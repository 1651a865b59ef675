#pragma once
// The subscriber rows of table abonent as the settings, table and search
// windows change and find them. A subscriber is named by its name and
// address together. Every value reaches SQL bound; a rename and its check
// for a clash run in one transaction.

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

// The columns the settings window edits.
struct SubscriberRecord {
    QString name;
    QString adress;
    int nomer = 0; // network number of the meter, 0..99
    bool modem = false;
    QString telephone;
    bool nabor = false;
    int port = 1;    // written as "COM" + number
    bool kc = false; // a communication controller sits on the line
    int nomerks = 0; // its line, 1..13 (0 until one is chosen)
    // Mass-imbalance control the poll applies: switch and allowed percent.
    bool imbalanceOn = false;
    int imbalancePercent = 0; // -1 when the typed text is no number
};

// The controller switches one of its 13 lines to the port.
constexpr int kControllerLines = 13;
inline bool isControllerLine(int line) { return line >= 1 && line <= kControllerLines; }
inline QString controllerLineRequest() { return QStringLiteral("Укажите номер линии контроллера связи (от 1 до 13)"); }

class SubscriberStore {
public:
    // Unavailable: the database file cannot be used (the error text says so).
    enum class Result { Stored, Duplicate, Failed, Unavailable };

    // The port number a stored port name gives: the fourth character of a
    // text that contains "COM", read alone; 1 when there is none such.
    static int portNumberFromText(const QString &port);
    // The refusal message for the record, or nothing when it may be stored.
    static std::optional<QString> refusal(const SubscriberRecord &record);

    // Inserts a new row (the table is created when missing). Duplicate when
    // a row with the same name and address exists.
    static Result insert(const SubscriberRecord &record, QString *error = nullptr);
    // Changes the rows named oldName/oldAdress, a rename included. Duplicate
    // when the new name and address belong to another subscriber.
    static Result update(const QString &oldName, const QString &oldAdress, const SubscriberRecord &record,
                         QString *error = nullptr);

    // Deletes the subscriber's rows. Its meter row and archive table go too
    // unless another subscriber has the same meter.
    static void remove(const QString &name, const QString &adress, const QString &zavnom);

    // The search window's lists: every named subscriber by name, or those
    // whose column (name or adress) holds the text anywhere, by that column.
    static QVector<QVariantMap> fullList();
    static QVector<QVariantMap> search(const QString &column, const QString &text);
};
