#pragma once
// The reading procedure every archive reader shares: walk the dates (and,
// for the hourly archive, the hours of each date), read each record from the
// meter's memory in 16-byte blocks, check the replies, test and decode the
// record by its generation's format, smooth the masses, insert the row into
// the scratch table and append the record to the poll's text buffer.
//
// The differences between the generations and the two archive kinds are
// the ArchiveFormat a reader hands in; the procedure itself exists once.

#include "archive/archiverow.h"
#include "archive/readerhost.h"

#include <QDate>
#include <QStringList>
#include <optional>

class MeterExchange;

// What one generation's daily or hourly archive looks like.
class ArchiveFormat {
public:
    enum class Kind { Daily, Hourly };
    // When the stop box is looked at.
    enum class StopTest {
        PerDate,             // at the start of every date
        PerHour,             // at the start of every hour
        PerDateAndAfterReply // every date, and after each hour's record arrived
    };
    // Decimals of the columns in the scratch table.
    struct Decimals {
        int q = 2;                   // Q1, Q2, M1, M2
        std::optional<int> channel2; // Q2, M2 when they differ from channel 1
        int t = 1;                   // T1, T2
        int p = 2;                   // P1, P2
        int qk = 2;
        int v = 1;
        int dq = 3;
    };
    // Outcome of the record's own date/empty test.
    struct RecordTest {
        enum Result { Pass, SkipSilently, Skip } result = Pass;
        QString text; // status text of Skip
    };

    virtual ~ArchiveFormat() = default;
    virtual Kind kind() const = 0;
    virtual int blocks() const = 0; // 16-byte blocks in a record
    virtual int address(const QDate &date, int hour) const = 0;
    virtual StopTest stopTest() const = 0;
    // A block whose reply fails the checks is asked for again (records of
    // more than one block); otherwise the record is skipped.
    virtual bool repeatRejectedBlock() const { return blocks() > 1; }
    // The heat of the period is worked out by the meter's variant (dQ).
    virtual bool heatByVariant() const = 0;
    virtual Decimals decimals() const = 0;
    // How the gauge shows the exchanges: black after a failed one, red
    // again after a good one.
    struct GaugeColours {
        bool blackOnFailure = false;
        bool redOnGood = false;
    };
    virtual GaugeColours gaugeColours() const { return {}; }
    virtual RecordTest testRecord(QStringView record, const QDate &date, int hour) const = 0;
    // Decodes a record that passed testRecord(); nothing when a value is
    // refused. The row's type is set by the procedure.
    virtual std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const = 0;
    virtual QString failureText(const QDate &date, int hour) const = 0;
    virtual QString successText(const QDate &date, int hour) const = 0;
};

// The imbalance control: with TP > 0, TV > 0 and variant 1 or 4, masses
// that differ by no more than TV per cent of M1 are both set to their mean.
// A zero M1 leaves the masses as they are (no ratio to compare).
// The heat of a day or hour by the meter's heat-calculation variant: 1 and 4
// Q1 - Q2, 2 Q1, 3 Q2; nothing for any other variant.
std::optional<double> heatOfPeriod(int variant, double q1, double q2);

void MassBalanceCheck(double &m1, double &m2, const ReadingContext &context);

class ArchiveReading {
public:
    ArchiveReading(MeterExchange &link, ReaderHost &host, ScratchRows &rows, const ReadingContext &context);

    // Reads the archive of `format` for the dates first..last (inclusive);
    // `type` goes into the rows' type column. Rows go to the scratch table,
    // lines of every record stored there to `buffer`.
    ReadOutcome read(const ArchiveFormat &format, const QString &type, const QDate &first, const QDate &last,
                     QStringList &buffer);

    static constexpr const char *kRetryQuestion = "Ошибка в обмене с RK-52\r\r Повторить ?";
    static constexpr const char *kBadReply = "Ошибка в приёме данных ";

private:
    enum class Fetch { Good, Rejected, Declined };
    enum class RecordEnd { Next, Refused };
    Fetch fetchRecord(const ArchiveFormat &format, int address, QString &record);
    RecordEnd storeRecord(const ArchiveFormat &format, const QString &type, const QDate &date, int hour,
                          const QString &record, QStringList &buffer, bool &dateLineWritten);

    MeterExchange &m_link;
    ReaderHost &m_host;
    ScratchRows &m_rows;
    ReadingContext m_context;
};
