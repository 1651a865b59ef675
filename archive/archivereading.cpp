/*
 * Runs one archive read for a format the caller hands in. read() walks the dates and hours,
 * fetchRecord() gathers a record block by block with retries over the meter link, and
 * storeRecord() tests, decodes, balances and rounds it, inserts it into the scratch rows and
 * appends its text to the poll's buffer. The host supplies the hour range, the stop request,
 * progress and status. The reading context supplies the meter number, link code, variant and
 * imbalance limits. A stop, a decline or a refusal ends the read at once, while a single bad
 * record is only reported and skipped.
 */
#include "archivereading.h"

#include "link/meterexchange.h"
#include "link/retryquestion.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

#include <cmath>
#include <exception>

void MassBalanceCheck(double &m1, double &m2, const ReadingContext &c)
{
    // Example: TP = 1, TV = 2, variant 1, M1 = 100, M2 = 101.5. The difference is 1.5 per cent of
    // M1, within 2, so both become 100.75.
    if (c.TP <= 0 || c.TV <= 0 || (c.variant != 1 && c.variant != 4))
        return;
    // Guards the division by m1 below.
    if (m1 == 0.0)
        return;
    const double d = std::fabs(m1 - m2);
    if (c.TV >= d / m1 * 100.0)
        m1 = m2 = (m1 + m2) * 0.5;
}

namespace {
void roundRow(ArchiveRow &row, const ArchiveFormat::Decimals &d)
{
    for (double *q : {&row.Q1, &row.M1})
        *q = Formats::fixedValue(*q, d.q);
    // Channel 2 uses its own decimals only when the format sets them; otherwise it uses those of
    // channel 1.
    for (double *q : {&row.Q2, &row.M2})
        *q = Formats::fixedValue(*q, d.channel2.value_or(d.q));
    row.T1 = Formats::fixedValue(row.T1, d.t);
    row.T2 = Formats::fixedValue(row.T2, d.t);
    row.P1 = Formats::fixedValue(row.P1, d.p);
    row.P2 = Formats::fixedValue(row.P2, d.p);
    // Optional columns are rounded only when the decoder set them, so an unset one stays null in
    // the table.
    if (row.Qk)
        row.Qk = Formats::fixedValue(*row.Qk, d.qk);
    if (row.V)
        row.V = Formats::fixedValue(*row.V, d.v);
    if (row.dQ)
        row.dQ = Formats::fixedValue(*row.dQ, d.dq);
}

} // namespace

std::optional<double> heatOfPeriod(int variant, double q1, double q2)
{
    switch (variant) {
    case 1:
    case 4:
        return q1 - q2;
    case 2:
        return q1;
    case 3:
        return q2;
    default:
        return std::nullopt;
    }
}

ArchiveReading::ArchiveReading(MeterExchange &link, ReaderHost &host, ScratchRows &rows, const ReadingContext &context)
    : m_link(link), m_host(host), m_rows(rows), m_context(context)
{
}

ReadOutcome ArchiveReading::read(const ArchiveFormat &format, const QString &type, const QDate &first,
                                 const QDate &last, QStringList &buffer)
{
    const bool hourly = format.kind() == ArchiveFormat::Kind::Hourly;
    const auto stop = format.stopTest();
    // Clearing the request as soon as it is seen keeps one stop from also ending the next read.
    auto stopNow = [this] {
        if (!m_host.stopRequested())
            return false;
        m_host.clearStop();
        return true;
    };
    // An invalid date ends the walk, including one that addDays runs off the calendar with; a
    // first date later than last reads nothing.
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        bool dateLineWritten = false;
        if (stop != ArchiveFormat::StopTest::PerHour && stopNow())
            return ReadOutcome::Stopped;
        if (!hourly) {
            // A daily record steps the progress before its fetch, so a skipped day still counts.
            // An hourly record steps only once its record has arrived.
            m_host.stepProgress();
            QString record;
            const Fetch f = fetchRecord(format, format.address(d, 0), record);
            if (f == Fetch::Declined)
                return ReadOutcome::Declined;
            if (f == Fetch::Good &&
                storeRecord(format, type, d, 0, record, buffer, dateLineWritten) == RecordEnd::Refused)
                return ReadOutcome::Refused;
            // A rejected daily record is skipped without storing; only a decline or a refusal ends
            // the read.
            continue;
        }
        for (int h = m_host.firstHour(); h <= m_host.lastHour(); ++h) {
            if (stop == ArchiveFormat::StopTest::PerHour && stopNow())
                return ReadOutcome::Stopped;
            QString record;
            const Fetch f = fetchRecord(format, format.address(d, h), record);
            if (f == Fetch::Declined)
                return ReadOutcome::Declined;
            if (f == Fetch::Rejected)
                continue;
            // The tick is cleared here too: left ticked, it would end the
            // next poll before its first request.
            if (stop == ArchiveFormat::StopTest::PerDateAndAfterReply && stopNow())
                return ReadOutcome::Stopped;
            m_host.stepProgress();
            if (storeRecord(format, type, d, h, record, buffer, dateLineWritten) == RecordEnd::Refused)
                return ReadOutcome::Refused;
        }
    }
    // Reached only when every date was walked; the early returns leave the progress and the
    // hourly-done notice untouched.
    m_host.resetProgress();
    if (hourly)
        m_host.hourlyDone();
    return ReadOutcome::Completed;
}

ArchiveReading::Fetch ArchiveReading::fetchRecord(const ArchiveFormat &format, int address, QString &record)
{
    static const QString question = QString::fromUtf8(kRetryQuestion);
    // Blocks are appended in order, so a good record holds 32 hex characters per block, 64 for a
    // two-block record.
    record.clear();
    for (int b = 0; b < format.blocks(); ++b) {
        // Block b is asked for 16 bytes on from the one before: address, address + 16, and so on.
        const QString request = MeterRequest(m_context.nomer, address + 16 * b, QLatin1Char('J'));
        // Failed exchanges and refused replies of one request count alike,
        // so a meter that keeps answering garbage reaches the question too.
        RetryQuestion retry(question);
        // The retry question is made anew for each block, so failures counted for one block do not
        // carry over to the next.
        for (;;) {
            QString reply;
            if (m_link.ExchangeWithMeter(request, reply, m_context.kc)) {
                // The gauge reacts to the exchange itself, before the reply is checked.
                if (format.gaugeColours().redOnGood)
                    m_host.exchangeGood();
                const ReplyCheck check = AcceptReply(request, reply, {true, true});
                if (check.ok()) {
                    record += check.payload;
                    break;
                }
                m_host.showStatus(QString::fromUtf8(kBadReply));
                // A single-block format skips the record at the first bad reply; a multi-block
                // format asks for the same block again.
                if (!format.repeatRejectedBlock())
                    return Fetch::Rejected;
            } else {
                if (format.gaugeColours().blackOnFailure)
                    m_host.exchangeFailed();
                m_host.pump();
            }
            // When the retry object answers false, the whole read is declined; otherwise the loop
            // asks for the same block again.
            if (!retry.failed())
                return Fetch::Declined;
        }
    }
    // Every block passed as upper-case hex; an echo cut short leaves a
    // block of another length.
    if (record.size() != 32 * format.blocks()) {
        m_host.showStatus(QString::fromUtf8(kBadReply));
        return Fetch::Rejected;
    }
    return Fetch::Good;
}

ArchiveReading::RecordEnd ArchiveReading::storeRecord(const ArchiveFormat &format, const QString &type,
                                                      const QDate &date, int hour, const QString &record,
                                                      QStringList &buffer, bool &dateLineWritten)
{
    const ArchiveFormat::RecordTest test = format.testRecord(record, date, hour);
    if (test.result == ArchiveFormat::RecordTest::SkipSilently)
        return RecordEnd::Next;
    if (test.result == ArchiveFormat::RecordTest::Skip) {
        m_host.showStatus(test.text);
        return RecordEnd::Next;
    }
    std::optional<ArchiveRow> row;
    try {
        // A decoder that throws counts the same as one that refuses a value.
        row = format.decode(record, date, hour);
    } catch (const std::exception &) {
        row.reset();
    }
    if (!row) {
        m_host.showStatus(format.failureText(date, hour));
        return RecordEnd::Next;
    }
    row->tdate = date;
    row->type = type;
    if (format.heatByVariant()) {
        const auto dq = heatOfPeriod(m_context.variant, row->Q1, row->Q2);
        // The variant comes from the context and is the same for every record, so an unknown one
        // refuses the whole read, not just this record.
        if (!dq) {
            Messages::inform(QStringLiteral("Не известен вариант расчета тепла"));
            return RecordEnd::Refused;
        }
        // A negative heat leaves dQ null.
        if (*dq >= 0)
            row->dQ = *dq;
    }
    // Balancing comes before rounding, so the mean is rounded like any other mass.
    MassBalanceCheck(row->M1, row->M2, m_context);
    roundRow(*row, format.decimals());
    try {
        m_rows.insert(*row);
    } catch (const db::DbError &) {
        m_host.showStatus(format.failureText(date, hour));
        return RecordEnd::Next;
    }
    // Only records that reached the scratch table go into the data file, so
    // the file never carries a record the poll refused.
    if (!dateLineWritten)
        buffer << Formats::ddmmyyyy(date);
    dateLineWritten = true;
    // Example: hour 7 gives the line "час:07"; daily records get no hour line.
    if (format.kind() == ArchiveFormat::Kind::Hourly)
        buffer << QStringLiteral("час:%1").arg(hour, 2, 10, QLatin1Char('0'));
    for (int b = 0; b < format.blocks(); ++b)
        buffer << record.mid(32 * b, 32);
    m_host.showStatus(format.successText(date, hour));
    return RecordEnd::Next;
}
