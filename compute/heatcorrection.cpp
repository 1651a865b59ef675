/*
 * Corrects the archive's stored heat for the meter's cold-water temperature. RunHeatCorrection
 * reads the meter's TCW and TXW, turns both into enthalpies by linear interpolation over a fixed
 * table, then hands them to CorrectArchiveHeat. CorrectArchiveHeat runs a daily pass and then an
 * hourly pass of runPass over the same table. Each pass writes Qk1 row by row inside one
 * transaction, drives the shared progress gauge and ends with its own messages. Database errors
 * that escape a pass are caught once, in RunHeatCorrection.
 */
#include "heatcorrection.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"

#include <array>

namespace {

struct EnthalpyPoint {
    double t;   // °C
    double rho; // density
    double e;   // numerator: h = e / rho, GJ/t
};

// The row at 31.7 °C once carried 0.0132, a slipped digit that broke the
// rising column: 0.132 lies where its neighbours (0.0892, 0.1768) put it.
constexpr std::array<EnthalpyPoint, 16> kEnthalpy{{
    {0, 1.0, 0.001},
    {10.6, 1.0, 0.0451},
    {21.1, 0.998, 0.0892},
    {31.7, 0.995, 0.132},
    {42.4, 0.992, 0.1768},
    {53.1, 0.987, 0.2201},
    {63.8, 0.982, 0.2629},
    {74.6, 0.976, 0.3051},
    {85.3, 0.969, 0.3468},
    {96.2, 0.962, 0.3883},
    {107.0, 0.953, 0.4283},
    {117.9, 0.945, 0.4682},
    {128.9, 0.936, 0.5074},
    {139.9, 0.927, 0.5457},
    {150.9, 0.916, 0.5831},
    {161.9, 0.906, 0.6198},
}};

double enthalpyAt(int i) { return kEnthalpy[i].e / kEnthalpy[i].rho; }

const QString kNoTemperature = QStringLiteral("Не задана темепература , на которую надо корректировать данные ");
const QString kIntegrity = QStringLiteral("Нарушена целостность базы данных");
const QString kLookupFailed = QStringLiteral("Ошибка в интерполяционном вычислении энтальпии");
const QString kConfirm =
    QStringLiteral("Вы  уверены, что хотите скоррректировать данные для новой  температурной заглушки?");

// The kind and the texts that tell the two passes apart. noRows is shown when the period holds no
// row of the kind; done is shown only when every row was written.
struct Pass {
    bool hourly;
    QString kindText; // "суточном" or "часовом"
    QString noRows;
    QString done;
};

// One pass over the rows of a kind. Returns nothing; shows its messages.
void runPass(const QString &table, const Pass &pass, const CorrectionPeriod &period, float hTCW, float hTXW,
             ProgressHost &host)
{
    // The letter filters the select and also picks the update statement's key below.
    const QString type = pass.hourly ? QStringLiteral("H") : QStringLiteral("D");
    const auto rows = db::selectRows(QStringLiteral("select tdate, thour, M1, M2 from %1 "
                                                    "where tdate between ? and ? and type=?")
                                         .arg(db::quoted(table)),
                                     {period.from, period.to, type});
    // An empty period ends the pass here, before the transaction and without touching the gauge.
    if (rows.isEmpty()) {
        Messages::inform(pass.noRows);
        return;
    }
    // Only the daily pass clears the gauge before its loop; the hourly pass clears it only at its
    // very end.
    if (!pass.hourly)
        host.setProgress(0);
    const QString update = pass.hourly ? QStringLiteral("update %1 set Qk1=? where tdate=? and type='H' and thour=?")
                                       : QStringLiteral("update %1 set Qk1=? where tdate=? and type='D'");
    const QString sql = update.arg(db::quoted(table));
    int written = 0;
    QStringList blank; // rows whose correction is no number: stored as NULL
    {
        db::Transaction tx; // one pass, one commit: a month of hours stays quick
        for (const QVariantMap &row : rows) {
            const QDate date = db::asDate(row.value("tdate"));
            bool hourKnown = true;
            // hourKnown turns false when the stored hour cannot be read as an integer.
            const int hour = row.value("thour").toInt(&hourKnown);
            // An hourly row without an hour would key its update on hour 0
            // and rewrite another row: it keeps its Qk1 and counts as left.
            if (pass.hourly && (row.value("thour").isNull() || !hourKnown))
                continue;
            const float m1 = float(db::asFloat(row.value("m1")));
            const float m2 = float(db::asFloat(row.value("m2")));
            const double qk1 = HeatCorrectionValue(m1, m2, hTCW, hTXW);
            // A correction that is no number is bound as a typed null, so the column receives NULL
            // rather than a value.
            QVariantList values{Formats::isNumber(qk1) ? QVariant(qk1) : QVariant(QMetaType(QMetaType::Double)), date};
            if (pass.hourly)
                values << hour;
            try {
                db::Database::exec(sql, values);
                // A row is named as blank only after its update succeeded, so failed rows never
                // appear in this list.
                if (!Formats::isNumber(qk1))
                    blank << Formats::ddmmyyyy(date) +
                                 (pass.hourly ? QStringLiteral(" час ") + QString::number(hour) : QString());
                ++written;
                // The gauge shows rows written against all selected rows: 30 of 120 gives 25.
                // Skipped and failed rows do not move it.
                host.setProgress(written * 100 / int(rows.size()));
            } catch (const db::DbError &) {
                // This row keeps its Qk1; counted below.
            }
        }
        try {
            tx.commit();
        } catch (const db::DbError &) {
            // With the commit lost, failed becomes the full row count and the blank-row message is
            // suppressed.
            written = 0; // nothing of the pass reached the table
        }
    }
    // failed counts both hourly rows skipped for a missing hour and rows whose update threw.
    const int failed = int(rows.size()) - written;
    if (!pass.hourly)
        host.setProgress(0);
    if (!blank.isEmpty() && written > 0)
        Messages::inform(
            QStringLiteral("Коррекция тепла не является числом и записана пустой в %1 архиве: ").arg(pass.kindText) +
            blank.join(QStringLiteral(", ")));
    if (failed == 0)
        Messages::inform(pass.done);
    else
        Messages::inform(QStringLiteral("Коррекция тепла в %1 архиве проведена не для всех записей: "
                                        "не записано %2 из %3")
                             .arg(pass.kindText)
                             .arg(failed)
                             .arg(rows.size()));
    if (pass.hourly)
        host.setProgress(0);
}

} // namespace

std::optional<double> WaterEnthalpy(double t)
{
    const int last = int(kEnthalpy.size()) - 1;
    // Without a match, the loop falls through to nothing: below 0 °C, above 161.9 °C or NaN.
    for (int i = 0; i <= last; ++i) {
        if (t == kEnthalpy[i].t)
            return enthalpyAt(i);
        // Strictly between two neighbours the value is linear; at t = 5 it is 0.001 + 5 × (0.0451
        // − 0.001) / 10.6 ≈ 0.0218.
        if (i < last && kEnthalpy[i].t < t && t < kEnthalpy[i + 1].t) {
            const double h0 = enthalpyAt(i), h1 = enthalpyAt(i + 1);
            return h0 + (t - kEnthalpy[i].t) * (h1 - h0) / (kEnthalpy[i + 1].t - kEnthalpy[i].t);
        }
    }
    return std::nullopt;
}

double HeatCorrectionValue(float m1, float m2, float hTCW, float hTXW)
{
    // The difference and the product are taken in double, but the product is narrowed to float
    // before rounding. With m1 = 10.5, m2 = 10.0 and d = 0.02, this gives 0.01.
    const double d = double(hTCW) - double(hTXW);
    const float value = float((double(m1) - double(m2)) * d);
    if (!Formats::isNumber(value))
        return double(value); // an overflow stays what it is: the caller stores no number
    return Formats::fixedValue(double(value), 2);
}

void CorrectArchiveHeat(const QString &serial, float hTCW, float hTXW, const CorrectionPeriod &period,
                        ProgressHost &host)
{
    const QString table = db::archiveTableName(serial);
    // The current window's daily message has always begun its third word
    // with a Latin c; operators know it so.
    const bool current = period.window == ArchiveSelection::Window::Current;
    const Pass daily{false, QStringLiteral("суточном"),
                     current ? QStringLiteral("Нет в в cуточном архиве дат за выбранный период")
                             : QStringLiteral("Нет в в суточном архиве дат за выбранный период"),
                     QStringLiteral("Коррекция тепла проведена в суточном архиве")};
    const Pass hourly{true, QStringLiteral("часовом"), QStringLiteral("Нет в в часовом архиве дат за выбранный период"),
                      QStringLiteral("Коррекция тепла проведена в часовом архиве")};
    // The hourly pass runs even when the daily pass found no rows or failed on every row.
    runPass(table, daily, period, hTCW, hTXW, host);
    runPass(table, hourly, period, hTCW, hTXW, host);
}

void RunHeatCorrection(const ArchiveSelection &selection, ProgressHost &host)
{
    // Answering no ends the command silently; the older window is never asked.
    if (selection.window == ArchiveSelection::Window::Current && !Messages::askYesNo(kConfirm))
        return;
    try {
        const QString sql = QStringLiteral("select s.TCW as tcw, s.TXW as txw from abonent a, shetchik s "
                                           "where s.zavnom=a.zavnom and a.zavnom=?");
        const auto rows = db::selectRows(sql, {selection.zavnom});
        // This check comes before the count, so several rows whose first TXW is NULL report a
        // missing temperature, not broken integrity.
        if (rows.isEmpty() || rows.first().value("txw").isNull()) {
            Messages::inform(kNoTemperature);
            return;
        }
        // More than one joined row for the serial means more than one meter record.
        if (rows.size() != 1) {
            Messages::inform(kIntegrity);
            return;
        }
        const QString tcwText = db::asText(rows.first().value("tcw"));
        const auto tcw = Formats::textToFloat(tcwText);
        if (!tcw) {
            // A meter without a programmed plug reports "XX" here.
            Messages::inform(QStringLiteral("Температура заглушки теплосчётчика (TCW) не число: ") + tcwText);
            return;
        }
        const double txw = db::asFloat(rows.first().value("txw"));
        const auto hTXW = WaterEnthalpy(txw);
        // TCW is looked up only after TXW succeeded; either miss gives the same single message.
        const auto hTCW = hTXW ? WaterEnthalpy(*tcw) : std::nullopt;
        if (!hTXW || !hTCW) {
            Messages::inform(kLookupFailed);
            return;
        }
        // Both enthalpies are narrowed to float here, so every row uses the same 32-bit values.
        CorrectArchiveHeat(selection.zavnom, float(*hTCW), float(*hTXW),
                           {selection.window, selection.archiveFrom, selection.archiveTo}, host);
    } catch (const db::DbError &e) {
        // Errors thrown by a pass's select also arrive here, so the gauge is cleared before the
        // message.
        host.setProgress(0);
        Messages::informCaught(e, QStringLiteral("Коррекция данных"));
    }
}
