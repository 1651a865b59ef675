/*
 * Imports one data file in stages: the whole file is read into FileLines, readHeader checks the
 * first twelve lines, and walkSections cuts the rest into record groups. ParseFileRecord parses
 * each group with the parser for the file version and rounds its row the way polled rows are
 * stored. Rows are keyed by date (and hour for hourly rows), and a later group with the same key
 * replaces the earlier row in place. A Malformed result stops the walk and refuses the file.
 * Otherwise the ownership check runs, the group messages are shown, and the meter, the subscriber,
 * the archive table and the merge are written inside one db::Transaction.
 */
#include "datafileimport.h"

#include "archive/archivestore.h"
#include "data/datamodule.h"
#include "import/archivemerge.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "platform/pump.h"

#include <QFile>
#include <QHash>
#include <cmath>

namespace datafile {

namespace {

// The hour text of daily groups holds no "час", so ParseFileRecord types them "D".
const QString kDailyHour = QStringLiteral("   ");

bool isDailyDateLine(const QString &line)
{
    // A daily date line is dd.mm.yyyy, with points at positions 2 and 5; the hourly test below is
    // looser and accepts any ten-character line that holds a point.
    return line.size() == 10 && line.at(2) == QLatin1Char('.') && line.at(5) == QLatin1Char('.');
}
bool isHourlyDateLine(const QString &line) { return line.size() == 10 && line.contains(QLatin1Char('.')); }
bool isHourLine(const QString &line) { return line.size() == 6 && line.contains(QStringLiteral("час")); }

// A row as the archive storage writes a polled row of the same record, so
// that an archive reads alike whichever way its rows came.
void storeAsPolled(ImportedRow &row, float fileVersion)
{
    // The version is rounded, not truncated, after scaling by ten: 2.1f * 10 can come out as
    // 20.999…, which lround gives as 21. The row type picks the hourly or the daily decimals.
    const StoreDecimals d = newRowDecimals(int(std::lround(fileVersion * 10)), row.type == QLatin1String("H"));
    for (double *v : {&row.Q1, &row.M1, &row.Q2, &row.M2})
        *v = storedValue(*v, d.q);
    row.T1 = storedValue(row.T1, d.t);
    row.T2 = storedValue(row.T2, d.t);
    row.P1 = storedValue(row.P1, d.p);
    row.P2 = storedValue(row.P2, d.p);
    // dQ, Qk and V are variants; a null one (dQ left empty for a negative heat, Qk and V below
    // version 3) stays null rather than becoming 0.
    for (auto [value, decimals] : {std::pair{&row.dQ, d.dq}, {&row.Qk, d.qk}, {&row.V, d.v}}) {
        if (!value->isNull())
            *value = storedValue(value->toDouble(), decimals);
    }
}

// A daily row is one per date, an hourly row one per date and hour.
struct RowKey {
    qint64 day;
    bool hourly;
    // Always 0 for daily rows, so two daily rows compare by day alone.
    int hour;
    bool operator==(const RowKey &) const = default;
};
size_t qHash(const RowKey &k, size_t seed = 0) { return qHashMulti(seed, k.day, k.hourly, k.hour); }

RowKey rowKey(const ImportedRow &r)
{
    const bool hourly = r.type == QLatin1String("H");
    return {r.tdate.toJulianDay(), hourly, hourly ? r.thour.toInt() : 0};
}

} // namespace

RecordResult ParseFileRecord(const QString &record, const DataFileHeader &header, const QString &dateText,
                             const QString &hourText)
{
    const QString type = hourText.contains(QStringLiteral("час")) ? QStringLiteral("H") : QStringLiteral("D");
    const int count = recordLinesPerGroup(header.version);
    // Below version 1 every group is Skipped and counted, never parsed.
    if (count == 0)
        return {RecordResult::Kind::Skipped, {}, {}};
    RecordResult r;
    // One record line means version 1.x, the only parser that gets the flow scale codes. Two lines
    // mean version 2 up to but not including 3, and version 3 or later.
    if (count == 1)
        r = ParseFileRecordV1(record, dateText, type, hourText, header.variant, header.flowScaleCodes);
    else if (header.version < 3.0f)
        r = ParseFileRecordV2(record, dateText, type, hourText, header.variant);
    else
        r = ParseFileRecordV3(record, dateText, type, hourText);
    // Only real rows are rounded; rejected and skipped results carry no row.
    if (r.kind == RecordResult::Kind::Row)
        storeAsPolled(r.row, header.version);
    return r;
}

QString groupMessageText(const GroupMessage &m)
{
    return m.text + QStringLiteral("\nСтрока: ") + QString::number(m.line + 1);
}

namespace {

const QLatin1String kDailyMarker("sut. archiv"), kHourlyMarker("chas. archiv");

// Both markers hold a point: a line without one (every record and hour
// line) is told apart by that one quick look.
bool holdsMarker(const QString &line, QLatin1String marker)
{
    // The cheap test for a point comes first because almost every line fails it.
    return line.contains(QLatin1Char('.')) && line.contains(marker);
}

bool isSectionMarker(const QString &line)
{
    return holdsMarker(line, kDailyMarker) || holdsMarker(line, kHourlyMarker);
}

// A line that begins something of its own, so it is no record line of the
// group before it.
bool beginsSomething(const QString &line)
{
    // Any of these ends a group early, so a short group never swallows the next date, hour or
    // marker line.
    return line.trimmed().isEmpty() || isDailyDateLine(line) || isHourlyDateLine(line) || isHourLine(line) ||
           isSectionMarker(line);
}

} // namespace

WalkResult walkSections(const FileLines &lines, const DataFileHeader &header)
{
    WalkResult out;
    const int count = recordLinesPerGroup(header.version);
    if (count == 0)
        return out; // no record layout below version 1
    const int n = int(lines.size());
    const auto skip = [&out](int line) {
        // Every silent skip is counted, but only the first one's line is kept for the closing
        // message.
        if (out.skipped++ == 0)
            out.firstSkippedLine = line;
    };
    // Each group takes 1 + count lines, so that quotient bounds the rows. For example, 40 000
    // lines at version 2 reserve 13 333.
    out.rows.reserve(lines.size() / (1 + count));
    // Maps a key to the index of its row in out.rows.
    QHash<RowKey, qsizetype> seen;
    seen.reserve(out.rows.capacity());
    // The group whose first line is line i; returns the line after it.
    const auto group = [&](int i, const QString &dateText, const QString &hourText) {
        QString record;
        int taken = 0;
        while (taken < count && i + 1 + taken < n) {
            const QString line = lines.at(i + 1 + taken);
            if (beginsSomething(line))
                break;
            record += line;
            ++taken;
        }
        // The line that stopped the group is not consumed, so the main loop looks at it again.
        const int next = i + 1 + taken;
        // A group cut off by the end of the file.
        if (taken < count && next >= n) {
            skip(i);
            return next;
        }
        RecordResult r = ParseFileRecord(record, header, dateText, hourText);
        switch (r.kind) {
        case RecordResult::Kind::Row: {
            // A date (and hour) that comes twice: the later group counts.
            const RowKey key = rowKey(r.row);
            if (const auto it = seen.constFind(key); it != seen.cend()) {
                // Replacing in place keeps the row at the position where its key first appeared.
                out.rows[*it] = std::move(r.row);
            } else {
                seen.insert(key, out.rows.size());
                out.rows << std::move(r.row);
            }
            break;
        }
        case RecordResult::Kind::Rejected:
            // The parser's offset counts record lines (1 is the first). The clamp keeps the
            // reported line inside what the group actually took.
            out.messages << GroupMessage{r.message, qMin(i + r.lineOffset, next - 1)};
            break;
        case RecordResult::Kind::Skipped:
            skip(i);
            break;
        case RecordResult::Kind::Malformed:
            // Setting problem ends the loop at its next test.
            out.problem = FileProblem{r.message, qMin(i + r.lineOffset, next - 1)};
            break;
        }
        return next;
    };

    // The section state starts from the header's marker, and markers met later switch it.
    bool hourly = header.firstSection == Section::Hourly;
    QString dateText;
    int i = kFirstSectionLine;
    while (i < n && !out.problem) {
        const QString line = lines.at(i);
        if (line.trimmed().isEmpty()) {
            ++i;
        } else if (holdsMarker(line, kHourlyMarker)) {
            hourly = true;
            // A new hourly section forgets the previous date. Hour lines before the next date line
            // get an empty date text, which the parsers skip because of its length.
            dateText.clear();
            ++i;
        } else if (holdsMarker(line, kDailyMarker)) {
            hourly = false;
            ++i;
        } else if (!hourly && isDailyDateLine(line)) {
            i = group(i, line, kDailyHour);
        } else if (hourly && isHourlyDateLine(line)) {
            // An hourly date line makes no group of its own; it dates the hour lines that follow
            // it.
            dateText = line;
            ++i;
        } else if (hourly && isHourLine(line)) {
            i = group(i, dateText, line);
        } else {
            // A line that belongs to no group.
            skip(i);
            ++i;
        }
    }
    if (out.problem) {
        // A refused file shows none of the walk's messages and writes none of its rows.
        out.rows.clear();
        out.messages.clear();
    }
    return out;
}

QString closingMessage(const ImportOutcome &outcome)
{
    QStringList parts;
    if (outcome.status == ImportStatus::Written)
        parts << QStringLiteral("Данные записаны");
    // Skips are reported for Written and for Empty imports.
    if (outcome.status != ImportStatus::Refused && outcome.skipped > 0)
        parts << QStringLiteral("Пропущено нечитаемых записей: %1, первая в строке %2")
                     .arg(outcome.skipped)
                     .arg(outcome.firstSkippedLine + 1);
    return parts.join(QLatin1Char('\n'));
}

namespace {

ImportOutcome refused(const QString &message) { return {ImportStatus::Refused, message, 0}; }

// The file's meter must not be recorded for another subscriber.
std::optional<QString> ownershipConflict(const DataFileHeader &h)
{
    QSqlQuery q = db::Database::exec(QStringLiteral("select name, adress from abonent where zavnom=?"), {h.zavnom});
    QStringList names, adresses;
    while (q.next()) {
        names << db::asText(q.value(0));
        adresses << db::asText(q.value(1));
    }
    // There is no conflict when no subscriber holds the number, when several do, or when the one
    // that does has a name and address containing the file's ones as substrings.
    if (names.size() != 1 || (names.first().contains(h.name) && adresses.first().contains(h.adress)))
        return std::nullopt;
    return QStringLiteral("счётчик с номером : ") + h.zavnom + QStringLiteral(" записан у абонента ") + names.first() +
           QStringLiteral("\nc адресом ") + adresses.first() + QStringLiteral(". \nиз файла прочитан абонент  ") +
           h.name + QStringLiteral(" \nадресс ") + h.adress + QStringLiteral(" \nНесоответствие данных !!!");
}

// The flow scale codes are written only when the file carries them: the
// "du1=00" of earlier installations says nothing about the meter.
void recordMeter(const DataFileHeader &h)
{
    QStringList columns{"vnar", "variant", "nvers", "TCW", "flag"};
    // Values line up with the columns by position. The du codes append a column and its value
    // together, so the two stay aligned.
    QVariantList values{h.vnar, h.variantText, h.versionText, h.tcw, h.flag};
    for (const auto &[column, code] : {std::pair{"du1", h.flowScaleCodes.du1}, {"du2", h.flowScaleCodes.du2}}) {
        if (code) {
            columns << QLatin1String(column);
            values << *code;
        }
    }
    const auto found = db::Database::scalar(QStringLiteral("select count(*) from shetchik where zavnom=?"), {h.zavnom});
    if (found && found->toInt() > 0) {
        // Joining with "=?, " and appending the final "=?" gives "vnar=?, variant=?, …, flag=?".
        // The factory number is appended last for the where clause.
        db::Database::exec(
            QStringLiteral("update shetchik set %1=? where zavnom=?").arg(columns.join(QStringLiteral("=?, "))),
            values << h.zavnom);
    } else {
        // For an insert, zavnom goes first in both lists, and one "?" is written for each column.
        columns.prepend(QStringLiteral("zavnom"));
        values.prepend(h.zavnom);
        db::Database::exec(QStringLiteral("insert into shetchik (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), QStringList(columns.size(), "?").join(", ")),
                           values);
    }
}

// A known subscriber gets the meter and its network number; the port, modem
// and controller settings the operator set stay as they are.
void recordSubscriber(const DataFileHeader &h)
{
    const auto found = db::Database::scalar(QStringLiteral("select count(*) from abonent where name=? and adress=?"),
                                            {h.name, h.adress});
    if (found && found->toInt() > 0)
        db::Database::exec(QStringLiteral("update abonent set zavnom=?, nomer=? where name=? and adress=?"),
                           {h.zavnom, h.nomer, h.name, h.adress});
    else
        db::Database::exec(QStringLiteral("insert into abonent (name, adress, zavnom, nomer, port, modem, kc, nomerks) "
                                          "values (?, ?, ?, ?, 'COM1', ?, ?, 0)"),
                           {h.name, h.adress, h.zavnom, h.nomer, false, false});
}

} // namespace

ImportOutcome ImportDataFile(const QString &path, const QDate &today)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(describe({QStringLiteral("Не удалось прочитать файл"), -1}, path));
    const FileLines lines(file.readAll());
    file.close();

    // A file shorter than twelve lines gives fewer lines here, and readHeader refuses it.
    const HeaderResult header = readHeader(lines.first(kFirstSectionLine));
    if (!header.header)
        return refused(describe(header.problem, path));
    const DataFileHeader &h = *header.header;
    const WalkResult walk = walkSections(lines, h);
    if (walk.problem)
        return refused(describe(*walk.problem, path));

    // The ownership query can already throw, so it sits inside the try together with the writes.
    try {
        if (const auto conflict = ownershipConflict(h))
            return refused(*conflict);
        // Each skipped group's message, confirmed before anything is written.
        for (const GroupMessage &m : walk.messages) {
            // Each message is shown before the transaction opens, and events are processed after
            // each one.
            Messages::inform(groupMessageText(m));
            processPendingEvents();
        }
        db::Transaction tx;
        recordMeter(h);
        recordSubscriber(h);
        const db::TableDef def = archiveDefForFileVersion(h.version);
        // The table is created with the same column set that the merge uses next; an existing
        // archive is left as it is.
        TDataModule1::createArchiveIfMissing(h.zavnom, def);
        if (!walk.rows.isEmpty())
            MergeRowsIntoArchive(walk.rows, def, h.zavnom, today);
        tx.commit();
    } catch (const db::DbError &e) {
        const QString text = Messages::failureText(e, QStringLiteral("Чтение файла данных ") + path);
        // When the database is unavailable, its own text is shown without the file wrapping.
        if (e.unavailable())
            return refused(text);
        return refused(describe(
            {QStringLiteral("Ошибка записи параметров теплоснабжения \n  в базу данных  \n") + text, -1}, path));
    }
    const int rows = int(walk.rows.size());
    // A file that held no row still records the meter and the subscriber, and reports Empty.
    return {rows > 0 ? ImportStatus::Written : ImportStatus::Empty, {}, rows, walk.skipped, walk.firstSkippedLine};
}

} // namespace datafile
