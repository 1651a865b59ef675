/*
 * Decides whether and how the archive window opens for the subscriber under the cursor, and
 * computes the date ranges it starts with. prepare() runs its checks in a fixed order and stops at
 * the first refusal, leaving its text in *message: the subscriber name, an 8-character factory
 * number, the shetchik table and row, then a numeric version. After that it picks the window by
 * version and reads the archive and integral periods. Every period lookup goes through the single
 * min/max query in dateRange. The opener callback lives in a function-local static, so
 * registration and lookup share one instance whatever the static initialization order.
 */
#include "archiveopening.h"

#include "data/datamodule.h"
#include "data/subscribercursor.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

namespace {
const QString kNoArchiveTable = QStringLiteral("Нет файла с архивными данными теплосчётчика");
const QString kOpeningContext = QStringLiteral("Открытие архива");

ArchiveWindowOpener &opener()
{
    static ArchiveWindowOpener o;
    return o;
}

// The oldest and newest tdate of the rows of a per-meter table that pass
// the condition; nothing when there are none.
std::optional<std::pair<QDate, QDate>> dateRange(const QString &table, const QString &where, const QVariantList &values)
{
    const auto rows = db::selectRows(
        QStringLiteral("select min(tdate) as oldest, max(tdate) as newest from %1 where ").arg(db::quoted(table)) +
            where,
        values);
    // min and max over no matching rows still return one row of nulls, so a null newest, not an
    // empty result, is what signals that nothing matched.
    if (rows.isEmpty() || rows.first().value(QStringLiteral("newest")).isNull())
        return std::nullopt;
    return std::pair{db::asDate(rows.first().value(QStringLiteral("oldest"))),
                     db::asDate(rows.first().value(QStringLiteral("newest")))};
}

bool archiveExists(const QString &zavnom)
{
    // The factory number is validated before archiveTableName is used for the table lookup.
    return db::isValidFactoryNumber(zavnom) && db::Database::tableExists(db::archiveTableName(zavnom));
}
} // namespace

void setArchiveWindowOpener(ArchiveWindowOpener o) { opener() = std::move(o); }
const ArchiveWindowOpener &archiveWindowOpener() { return opener(); }

std::optional<ArchiveWindowRequest> ArchiveOpening::prepare(const SubscriberCursor &cursor, QString *message,
                                                            const QDate &today)
{
    // Every refusal both fills *message and returns nothing, so message must be non-null whenever
    // prepare can refuse.
    const auto refuse = [message](const QString &text) {
        *message = text;
        return std::nullopt;
    };
    if (cursor.asText(QStringLiteral("name")).isEmpty())
        return refuse(QStringLiteral("Не известен имя абонента"));
    ArchiveWindowRequest request;
    request.zavnom = cursor.asText(QStringLiteral("zavnom"));
    // Only the length is checked here; the content is validated later through archiveExists inside
    // archivePeriod.
    if (request.zavnom.size() != 8)
        return refuse(QStringLiteral("Не известен номер теплосчётчика"));
    if (!db::Database::tableExists(TDataModule1::kShetchik))
        return refuse(QStringLiteral("Нет записей"));
    const auto meter = meterRow(request.zavnom);
    if (!meter)
        return refuse(QStringLiteral("Нет записей"));
    request.meter = *meter;
    const QString nvers = db::asText(request.meter.value(QStringLiteral("nvers")));
    // A non-numeric nvers refuses, quoting the stored text. For example "2.5" parses to 2.5 and
    // leads to the older window.
    const std::optional<double> version = Formats::textToFloat(nvers);
    if (!version)
        return refuse(QStringLiteral("Неверная версия прибора: '") + nvers + QLatin1Char('\''));
    request.version = float(*version);
    // Below 1.0 the request comes back with kind None and no message, and openArchiveWindow opens
    // nothing for None.
    if (request.version < 1.0f)
        return request;
    // Versions from 1.0 to below 3.0 get the older window and 3.0 on the current one. For example,
    // 2.0 is Older with integral controls on, and 1.5 is Older with them off.
    request.kind = request.version < 3.0f ? ArchiveWindowRequest::Kind::Older : ArchiveWindowRequest::Kind::Current;
    request.integralControls = request.version >= 2.0f;
    request.caption =
        cursor.asText(QStringLiteral("name")) + QLatin1Char(' ') + cursor.asText(QStringLiteral("adress"));
    std::optional<std::pair<QDate, QDate>> period;
    try {
        // Only this step's failure is caught here. meterRow, called above outside the try, lets
        // db::DbError through to the caller.
        period = archivePeriod(request.zavnom, today);
    } catch (const db::DbError &e) {
        // Reported; the program goes on without the window.
        return refuse(QStringLiteral("Поймано исключение: ") + Messages::failureText(e, kOpeningContext));
    }
    if (!period)
        return refuse(kNoArchiveTable);
    std::tie(request.archiveFrom, request.archiveTo) = *period;
    // integralPeriod falls back to the archive period, so this must come after archiveFrom and
    // archiveTo are set.
    std::tie(request.integralFrom, request.integralTo) =
        integralPeriod(request.zavnom, request.archiveFrom, request.archiveTo);
    return request;
}

std::optional<QVariantMap> ArchiveOpening::meterRow(const QString &zavnom)
{
    const auto meters =
        db::selectRows(QStringLiteral("select vnar,nvers,variant,du1,du2,tcw,txw,zavnom,flag from shetchik "
                                      "where zavnom = ?"),
                       {zavnom});
    if (meters.isEmpty())
        return std::nullopt;
    return meters.first();
}

std::optional<std::pair<QDate, QDate>> ArchiveOpening::archivePeriod(const QString &zavnom, const QDate &today)
{
    if (!archiveExists(zavnom))
        return std::nullopt;
    const QString table = db::archiveTableName(zavnom);
    // Daily rows win, and hourly rows are used only when there is no daily row at all. An existing
    // table with neither gives today to today rather than nothing.
    if (const auto daily = dateRange(table, QStringLiteral("type = ?"), {QStringLiteral("D")}))
        return daily;
    if (const auto hourly = dateRange(table, QStringLiteral("type = ?"), {QStringLiteral("H")}))
        return hourly;
    return std::pair{today, today};
}

std::pair<QDate, QDate> ArchiveOpening::integralPeriod(const QString &zavnom, const QDate &from, const QDate &to)
{
    if (!db::isValidFactoryNumber(zavnom) || !db::Database::tableExists(db::integralTableName(zavnom)))
        return {from, to};
    try {
        const QString table = db::integralTableName(zavnom);
        // "1 = 1" lets dateRange's where clause match every row.
        const auto all = dateRange(table, QStringLiteral("1 = 1"), {});
        if (!all)
            return {from, to};
        const QDate newest = all->second;
        // The reading before the newest one, when there is one.
        const auto before = dateRange(table, QStringLiteral("tdate < ?"), {newest});
        return {before ? before->second : newest, newest};
    } catch (const db::DbError &) {
        return {from, to};
    }
}

std::optional<QDate> ArchiveOpening::lastDailyDate(const QString &zavnom, QString *message)
{
    if (zavnom.size() != 8) {
        *message = QStringLiteral("Не известен заводской номер прибора");
        return std::nullopt;
    }
    try {
        if (!archiveExists(zavnom)) {
            *message = kNoArchiveTable;
            return std::nullopt;
        }
        const auto daily = dateRange(db::archiveTableName(zavnom), QStringLiteral("type = ?"), {QStringLiteral("D")});
        if (!daily) {
            *message = QStringLiteral("Нет данных в  суточном архиве");
            return std::nullopt;
        }
        return daily->second;
    } catch (const db::DbError &e) {
        const QString text = Messages::failureText(e, QStringLiteral("Последняя запись в архиве"));
        *message = e.unavailable() ? text : kNoArchiveTable;
        return std::nullopt;
    }
}
