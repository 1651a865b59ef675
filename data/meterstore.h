#pragma once
// What a poll records of the meter it has identified, before it reads the
// archives: the factory number and the time of the poll in the subscriber's
// row of abonent, and the identification in the meter's row of shetchik
// (inserted for a new factory number, updated for a known one; the table is
// made when missing). Every value reaches SQL bound; a failed write throws
// db::DbError.

#include <QDateTime>
#include <QString>

// The meter's row of shetchik as the identification read it.
struct MeterRecord {
    QString zavnom;  // factory number, 8 characters
    QString vnar;    // operating time, as read
    QString variant; // the heat-calculation variant register's two characters
    QString nvers;   // version, "3.7"
    QString TCW;     // cold-water temperature, or "XX"
    QString flag;    // flag byte, or "XX"
    int du1 = 0;     // flow scale codes
    int du2 = 0;
};

class MeterStore {
public:
    // The subscriber named by name and address takes the factory number and
    // the time of the poll, written in the date format in force.
    static void recordPoll(const QString &name, const QString &adress, const QString &zavnom, const QDateTime &time);
    // Inserts or updates the meter's row.
    static void store(const MeterRecord &meter);
};
