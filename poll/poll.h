#pragma once
// The poll of one meter, "Опросить": from the operator's choices to the rows
// in the meter's archive table, its integral values and the poll's data
// file. The class knows no window: it takes the choices as a request, drives
// the line, the meter exchange, the readers and the storage, and reports
// through a host (the window's status text, gauge, stop box, hour range and
// grid) and the message sink.
//
// run(), in this order:
//  - refuses, with a message and before the line is touched: a controller
//    without a line of its own (1..13) outside the collector mode; a modem
//    subscriber without the modems connected, or a direct one while they
//    are; the first date after the last; no archive kind; the hourly archive
//    from a later hour to an earlier one;
//  - holds the line: a direct one is opened under the subscriber's port with
//    DTR on, RTS off and no flow control (speed and framing stay as they
//    were left), a modem line is open already; the controller's channel
//    select goes out unless the collector mode is on;
//  - identifies the meter (meteridentification.h); reads the integral values
//    of versions 2.x and 3.x into "S" + factory number (a failure there is
//    passed over); records the meter (data/meterstore.h); makes the scratch
//    table atmp and the archive table; reads the chosen archives, the hourly
//    one not after a stop during the daily one; saves the data file; merges
//    atmp into the archive table;
//  - hands the rows read to the host, drops atmp and ends.
// Every end once the line is held closes a direct line again and tells the
// host, an unexpected failure too (shown as a caught failure).
//
// The hours of the hourly archive are asked of the host as the reading goes
// (ReaderHost), so a change during the poll takes effect; everything else
// is taken from the request when the poll starts.

#include "archive/archivestore.h"
#include "archive/readerhost.h"
#include "data/subscribercursor.h"
#include "poll/meteridentification.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class SerialDevice;

// The operator's choices and the subscriber's row as a poll takes them.
struct PollRequest {
    QString name; // the subscriber's row, as stored
    QString adress;
    SubscriberLine line;
    int TP = 0; // imbalance control: on when both are above 0
    int TV = 0; // the imbalance allowed, per cent
    QDate first, last;
    bool daily = false;
    bool hourly = false;
    // "Устройства сбора информации": replies without echo, no channel select.
    bool collectorMode = false;
    // The modems' call is up (the port is open on it).
    bool modemsConnected = false;

    bool noEcho() const { return line.kc || collectorMode; }
};

// What the poll needs of the window that runs it, beyond what the readers,
// the merge and the identification need.
class PollHost : public ReaderHost, public MergeHost, public IdentStatus {
public:
    using IdentStatus::setProgress;
    using MergeHost::setProgress;
    using ReaderHost::showStatus;

    // The line is held: the stop box shows and the commands rest.
    virtual void pollStarted() = 0;
    // The rows the poll read, columns by name; atmp goes right after.
    virtual void showRows(const QList<QVariantMap> &rows) = 0;
    // The poll is over: the stop box hidden and unticked, the gauge at 0
    // unless told otherwise, the commands back.
    virtual void pollEnded(bool resetGauge) = 0;
};

class Poll {
public:
    static constexpr int kIdentSteps = 8;
    static constexpr int kIntegralV2Steps = 6;

    Poll(SerialDevice &line, MeterExchange &exchange, PollHost &host);

    // The meter identified (also when a later step ended the poll), or
    // nothing when the poll ended before.
    std::optional<MeterIdentity> run(const PollRequest &request);
    // The identification on the held line; one that fails ends the poll.
    std::optional<MeterIdentity> identify(const PollRequest &request);

private:
    std::optional<QString> refusal(const PollRequest &request);
    bool holdLine(const PollRequest &request);
    void readMeter(const PollRequest &request, const MeterIdentity &id);
    void readIntegralValues(const PollRequest &request, const MeterIdentity &id);
    void readArchives(const PollRequest &request, const MeterIdentity &id, QStringList &buffer);
    void merge(const MeterIdentity &id);
    void end(const PollRequest &request, bool resetGauge = true);

    SerialDevice &m_line;
    MeterExchange &m_exchange;
    PollHost &m_host;
};

// 1 + the dates from first to last, both counted (the gauge's maximum for
// the daily archive); 1 when the first date lies after the last.
int CountDays(const QDate &first, const QDate &last);
