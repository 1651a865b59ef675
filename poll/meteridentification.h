#pragma once
// The identification that opens every poll: eight registers read one after
// another, each decoded into a text or number, the factory number checked
// against the subscriber table, and the poll grid adapted to the meter's
// generation and heat unit.
//
// A register is tried four times; then the operator is asked whether to go
// on. A reply whose command letter stands past the echo, or that holds
// anything but upper-case hex, ends the identification with a message, as
// do a version or variant that is not two decimal digits and a factory
// number that belongs to another subscriber.
//
// The class knows no window: the exchange, the stop box, the window's
// status and the subscriber table come in through small interfaces.

#include "link/exchangehost.h"
#include "link/meterexchange.h"
#include "poll/meteridentity.h"

#include <QList>
#include <QString>
#include <optional>

// What the window shows and keeps while the meter is identified.
class IdentStatus {
public:
    virtual ~IdentStatus() = default;
    // The gauge turns black while a register goes unanswered, red again
    // once it answers.
    virtual void setGaugeAlarm(bool alarm) = 0;
    virtual int progress() const = 0;
    virtual void setProgress(int value) = 0;
    // Columns Qk and V are shown for meters of version 3.0 and later.
    virtual void showVersionColumns(bool show) = 0;
    // Heat column titles in Gcal or GJ; Qk's title only when it is shown.
    virtual void setHeatTitles(bool gcal, bool withQk) = 0;
    // The window keeps these even when the identification ends early.
    virtual void setVariant(int variant) = 0;
    virtual void setZavnom(const QString &zavnom) = 0;
};

// The subscribers stored with a factory number.
class SubscriberDirectory {
public:
    struct Entry {
        QString name;
        QString adress;
    };
    virtual ~SubscriberDirectory() = default;
    // Throws db::DbError.
    virtual QList<Entry> findByFactoryNumber(const QString &zavnom) = 0;
};

// The directory on table abonent.
class AbonentDirectory final : public SubscriberDirectory {
public:
    QList<Entry> findByFactoryNumber(const QString &zavnom) override;
};

// Version, variant, factory number, operating time, cold-water plug, flag,
// du1, du2: read in this order.
inline constexpr IdentRegister IdentRegisters[] = {
    {0x0C, 'K'}, {0x08, 'K'}, {0x50, 'J'}, {0xD0, 'J'}, {0x0D, 'K'}, {0x15, 'J'}, {0x40, 'J'}, {0x41, 'J'},
};

// The poll's subscriber as the identification needs it.
struct IdentSubscriber {
    int nomer = 0;       // network number of every request
    bool noEcho = false; // replies come without the request's echo
    QString zavnom;      // factory number stored for the subscriber
    QString name;
    QString adress;
};

struct IdentResult {
    std::optional<MeterIdentity> identity; // nothing: the poll ends early
    // After the integrity and number-mismatch messages the gauge is left
    // where it stands; every other early end resets it.
    bool resetGauge = true;
};

class MeterIdentification {
public:
    MeterIdentification(MeterExchange &exchange, StopBox &stop, IdentStatus &status, SubscriberDirectory &directory);
    IdentResult run(const IdentSubscriber &subscriber);

    static constexpr int kSilentRetries = 3;

private:
    enum class Check { Accepted, Rejected, RejectedKeepGauge };
    Check checkFactoryNumber(const IdentSubscriber &subscriber, const QString &number);

    MeterExchange &m_exchange;
    StopBox &m_stop;
    IdentStatus &m_status;
    SubscriberDirectory &m_directory;
};

// Decoding of the identification payloads (characters after the echo).
namespace ident {
// "3.9" from "39...".
QString versionText(const QString &payload);
// The second hex digit of each of the first eight bytes.
QString factoryNumber(const QString &payload);
// True when one of the payload's bytes (whole bytes, two characters on
// even positions) is 9C: the meter counts heat in Gcal.
bool holdsGcalByte(const QString &payload);
// The cold-water plug: the first byte in decimal for variants 1 and 4,
// "XX" for the others.
QString tcwText(const QString &payload, int variant);
} // namespace ident
