/*
 * Runs the poll of one meter. It refuses bad choices before the line is touched, holds the line
 * and identifies the meter. It then reads the integral values, records the meter, reads the
 * archives into atmp and the data-file buffer, and merges them into the meter's archive table.
 * Once the line is held, end() runs exactly once: either in identify() when the identification
 * fails, or in run() afterwards. A failure to record the meter skips the archives; any other
 * std::exception reaching run() is shown as caught.
 */
#include "poll.h"

#include "archive/archivereaders.h"
#include "archive/integralstore.h"
#include "archive/polldatafile.h"
#include "data/datamodule.h"
#include "data/meterstore.h"
#include "data/subscriberstore.h"
#include "link/integralv2.h"
#include "link/integralv3.h"
#include "link/modemdialogue.h"
#include "link/serialmeterexchange.h"
#include "platform/datafolder.h"
#include "platform/formats.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/serialdevice.h"

// From 1 to 3 March daysTo is 2, so the result is 1 + 3 = 4; a single day gives 2; from 3 to 1
// March daysTo is -2, clamped to 0, so the result is 1.
int CountDays(const QDate &first, const QDate &last) { return 1 + int(qMax<qint64>(0, first.daysTo(last) + 1)); }

Poll::Poll(SerialDevice &line, MeterExchange &exchange, PollHost &host)
    : m_line(line), m_exchange(exchange), m_host(host)
{
}

std::optional<MeterIdentity> Poll::run(const PollRequest &request)
{
    Formats::resetToProgramDefaults();
    if (const std::optional<QString> text = refusal(request)) {
        Messages::inform(*text);
        return std::nullopt;
    }
    // A line that could not be held needs no end(), since pollStarted has not been sent.
    if (!holdLine(request))
        return std::nullopt;
    // The gauge runs over the eight identification registers.
    m_host.setProgress(0, kIdentSteps);
    std::optional<MeterIdentity> id;
    try {
        id = identify(request);
        if (!id)
            return std::nullopt; // the identification has ended the poll
        readMeter(request, *id);
    } catch (const std::exception &e) {
        Messages::informCaught(e);
    }
    end(request);
    m_host.pump();
    return id;
}

std::optional<QString> Poll::refusal(const PollRequest &r)
{
    // A controller without a line of its own cannot be switched: the row
    // was stored before lines were asked for, or by hand.
    if (r.line.kc && !r.collectorMode && !isControllerLine(r.line.nomerks))
        return QStringLiteral("У абонента не указан номер линии контроллера связи (от 1 до 13): "
                              "укажите его в настройке абонента");
    if (const std::optional<QString> text = LineRefusal(r.line.modem, r.modemsConnected))
        return text;
    if (r.first > r.last)
        return QStringLiteral("Неправильно выбраны даты");
    if (!r.daily && !r.hourly)
        return QStringLiteral("Укажите  какие архивы надо прочитать");
    // From a later hour to an earlier one the hourly reading finds no hour:
    // the poll would end with nothing read and no word said.
    if (r.hourly && m_host.firstHour() > m_host.lastHour())
        return QStringLiteral("Неправильно выбраны часы");
    return std::nullopt;
}

bool Poll::holdLine(const PollRequest &r)
{
    if (!r.line.modem) {
        // Only the port name and the modem-control lines are set here: the
        // speed and framing stay as the design or a modem dialogue left them.
        SerialSettings settings = m_line.settings();
        settings.dtr = true;
        settings.rts = false;
        settings.flowControl = SerialSettings::FlowControl::None;
        m_line.setSettings(settings);
        // If the port cannot be opened, the poll ends here, before pollStarted.
        if (!OpenDirectLine(m_line, r.line.port))
            return false;
    }
    m_host.pollStarted();
    // The channel select goes out after pollStarted, whether on a line just opened or on the modem
    // call.
    if (!r.collectorMode && r.line.kc)
        m_exchange.SelectControllerChannel(r.line.nomerks);
    return true;
}

std::optional<MeterIdentity> Poll::identify(const PollRequest &r)
{
    AbonentDirectory directory;
    // The host serves both as the stop box and as the identification status.
    MeterIdentification identification(m_exchange, m_host, m_host, directory);
    const IdentResult result =
        identification.run(IdentSubscriber{r.line.nomer, r.noEcho(), r.line.zavnom, r.name, r.adress});
    // A failed identification ends the poll here, with the gauge as the result asks, so run() must
    // not call end() again.
    if (!result.identity)
        end(r, result.resetGauge);
    return result.identity;
}

void Poll::readMeter(const PollRequest &r, const MeterIdentity &id)
{
    m_host.setProgress(0);
    // The integral values are read before anything is stored, and their failure does not stop the
    // poll.
    readIntegralValues(r, id);
    QStringList buffer = dataFileHeaderLines(
        {r.name, r.adress, id.zavnom, id.vnar, id.variant, r.line.nomer, id.version, id.TCW, id.flag, id.du1, id.du2});
    // A failure to record the subscriber or the meter is logged and shown and leaves the archives
    // unread; run() then ends the poll.
    try {
        MeterStore::recordPoll(r.name, r.adress, id.zavnom, QDateTime::currentDateTime());
    } catch (const db::DbError &e) {
        Log::write(QStringLiteral("Опрос: запись абонента"), e.detail());
        Messages::inform(QStringLiteral("Ошибка при записи в таблицу для абонентов"));
        return;
    }
    try {
        MeterStore::store({id.zavnom, id.vnar, id.variant, id.version, id.TCW, id.flag, id.du1, id.du2});
    } catch (const db::DbError &e) {
        Log::write(QStringLiteral("Опрос: запись счётчика"), e.detail());
        Messages::inform(QStringLiteral("Ошибка при записи в таблицу для счётчиков"));
        return;
    }
    // The scratch table atmp and the meter's archive table must exist before the archives are read
    // into them.
    AtmpTable::prepare(id.v);
    TDataModule1::ensureArchive(id.zavnom, id.v);

    m_host.setProgress(0, CountDays(r.first, r.last));
    readArchives(r, id, buffer);
    // The data file is saved and atmp is merged even after a stop; a failed save brings a message
    // asking for the data folder.
    if (!savePollDataFile(buffer, id.zavnom))
        Messages::inform(QStringLiteral("Создайте директорию ") + DataFolder::path() + QLatin1Char('/'));
    merge(id);

    // The rows are taken from atmp before it is dropped.
    m_host.showRows(AtmpTable::rows());
    AtmpTable::drop();
    m_host.showStatus(QString());
}

void Poll::readIntegralValues(const PollRequest &r, const MeterIdentity &id)
{
    try {
        const IntegralRequest request{id.zavnom, r.line.nomer, r.noEcho(), id.v, id.vnar};
        std::optional<integral::Row> integrals;
        // Generation 3 reads with the gauge as it stands; generation 2 first sets the gauge to six
        // steps; generations 0 and 1 read no integral values.
        if (id.generation() == 3) {
            integrals = ReadIntegralValuesV3(m_exchange, m_host, request);
        } else if (id.generation() == 2) {
            m_host.setProgress(0, kIntegralV2Steps);
            integrals = ReadIntegralValuesV2(m_exchange, m_host, request);
        }
        if (integrals)
            integral::storeRow(id.zavnom, *integrals);
    } catch (const std::exception &e) {
        // The integral values are not needed for the rest of the poll.
        Messages::failureText(e, QStringLiteral("Опрос: интегральные значения"));
    }
}

// A stop during the daily reading ends the reading: the hourly one does
// not start.
void Poll::readArchives(const PollRequest &r, const MeterIdentity &id, QStringList &buffer)
{
    const ReadingContext context{r.line.nomer, r.noEcho(), r.TP, r.TV, id.heatVariant};
    const ArchiveReaders readers = archiveReadersFor(id.v, id.du1, id.du2);
    AtmpTable rows;
    ArchiveReading reading(m_exchange, m_host, rows, context);
    bool stopped = false;
    // Each chosen kind writes its section marker to the buffer even when there is no reader for
    // this meter.
    if (r.daily) {
        buffer << QStringLiteral("sut. archiv");
        if (readers.daily)
            stopped =
                reading.read(*readers.daily, QStringLiteral("D"), r.first, r.last, buffer) == ReadOutcome::Stopped;
    }
    if (r.hourly) {
        // The section stays in the file's layout even when a stop skips it.
        buffer << QStringLiteral("chas. archiv");
        // The hourly gauge maximum is the last hour times CountDays, for example 23 × 4 = 92 for
        // three days.
        m_host.setProgress(0, m_host.lastHour() * CountDays(r.first, r.last));
        // Only the daily reading can set stopped.
        if (readers.hourly && !stopped)
            reading.read(*readers.hourly, QStringLiteral("H"), r.first, r.last, buffer);
    }
}

void Poll::merge(const MeterIdentity &id)
{
    try {
        const QString table = db::archiveTableName(id.zavnom);
        // Versions 3.0 and later merge with StoreArchiveV3, 1.0 to 2.9 with StoreArchive, and
        // below 1.0 nothing is merged.
        if (id.v >= 30)
            StoreArchiveV3(table, m_host);
        else if (id.v >= 10)
            StoreArchive(table, id.v, m_host);
    } catch (const ArchiveLayoutError &e) {
        Messages::inform(e.text());
    } catch (const db::DbError &e) {
        Log::write(QStringLiteral("Опрос: запись архива"), e.detail());
        // For v = 39 the message shows 3.9.
        Messages::inform(QStringLiteral("исключение при записи в базу данных \n версия теплосчётчика ") +
                         Formats::fixed(id.v * 0.1, 1));
    }
}

void Poll::end(const PollRequest &r, bool resetGauge)
{
    // A modem line stays open for the call.
    if (!r.line.modem)
        m_line.close();
    // The host is told on every end, whether the line is direct or a modem line.
    m_host.pollEnded(resetGauge);
}
