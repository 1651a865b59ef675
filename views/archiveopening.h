#pragma once
// Opening a meter's archive window from the subscriber table: the checks on
// the current subscriber, the choice of window by the meter's stored
// version, and the archive and integral periods the window starts with.
// The archive windows register themselves through setArchiveWindowOpener();
// the subscriber table hands them a prepared ArchiveWindowRequest.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;
class SubscriberCursor;

struct ArchiveWindowRequest {
    enum class Kind { None, Older, Current }; // None: version below 1.0
    Kind kind = Kind::None;
    QString zavnom;    // 8-character factory number
    QVariantMap meter; // the meter's shetchik row (lower-case columns)
    float version = 0; // nvers as a number
    QString caption;   // name + " " + adress
    // The older window's "Выводить интегральные  значения в отчёт" and
    // "Интегральные данные": checked and enabled from version 2.0 on.
    bool integralControls = false;
    QDate archiveFrom, archiveTo;   // DateTimePicker1, DateTimePicker2
    QDate integralFrom, integralTo; // DateTimePicker3, DateTimePicker4
};

class ArchiveOpening {
public:
    // Prepares the window for the cursor's current subscriber. On a refusal
    // `message` gets its text and nothing is returned; a version below 1.0
    // returns a request of kind None without a message.
    static std::optional<ArchiveWindowRequest> prepare(const SubscriberCursor &cursor, QString *message,
                                                       const QDate &today = QDate::currentDate());

    // The archive period: oldest to newest daily row, else oldest to newest
    // hourly day, else today to today. Nothing when the table is missing;
    // a failing read throws db::DbError.
    static std::optional<std::pair<QDate, QDate>> archivePeriod(const QString &zavnom, const QDate &today);
    // The integral period: the newest integral reading and the one before
    // it (both the newest when there is one); the given period when the
    // meter's integral table is missing or empty.
    static std::pair<QDate, QDate> integralPeriod(const QString &zavnom, const QDate &from, const QDate &to);

    // The meter's shetchik row (lower-case columns vnar, nvers, variant,
    // du1, du2, tcw, txw, zavnom, flag); nothing when there is none.
    // Throws db::DbError.
    static std::optional<QVariantMap> meterRow(const QString &zavnom);

    // The newest daily row of the meter's archive, for the poll's start
    // date. On failure `message` gets one of the three refusal texts.
    static std::optional<QDate> lastDailyDate(const QString &zavnom, QString *message);
};

// Shows the archive window a request names, modal over `owner`; returns
// when it has closed. Registered by the archive windows.
using ArchiveWindowOpener = std::function<void(const ArchiveWindowRequest &request, QWidget *owner)>;
void setArchiveWindowOpener(ArchiveWindowOpener opener);
const ArchiveWindowOpener &archiveWindowOpener();
