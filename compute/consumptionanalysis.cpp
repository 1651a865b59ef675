/*
 * Runs the heat consumption analysis over a meter's daily archive. It first checks the
 * subscriber's design values and the meter's heat variant. It then fills the scratch table kerbo
 * with one row per day that has an outdoor temperature, calls the report and drops the table.
 * AnalyseDay works out each day's design temperatures and heat from the outdoor temperature and
 * the day's mass. DesignFlow gives the flow that is stored back into the subscriber's row.
 */
#include "consumptionanalysis.h"

#include "data/datamodule.h"
#include "data/designparameters.h"
#include "data/subscriberkey.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "platform/settings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Multiplies mass by temperature difference in AnalyseDay, and multiplies D in DesignFlow when
// gcal is false. As design.k it divides Qr back out.
constexpr double kHeatCapacity = 4.186;

// A value as the analysis stores it: cut to its decimals (all of them for
// -1), NULL when it is no number.
QVariant stored(float value, int decimals)
{
    if (!Formats::isNumber(value))
        return QVariant(QMetaType(QMetaType::Double));
    // Qf and the subscriber's DR use -1, which keeps the float's full value.
    return decimals < 0 ? double(value) : Formats::fixedValue(double(value), decimals);
}

bool isCurrent(const ArchiveSelection &s) { return s.window == ArchiveSelection::Window::Current; }

// The meter's heat of the day by the heat-calculation variant. The current
// window marks a missing value with -1, the older one reads it as 0.
float meterHeat(const QVariantMap &row, int variant, bool current)
{
    const auto column = [&](const char *name) -> float {
        const QVariant v = row.value(name);
        // In the current window a NULL column yields -1, which AnalyseDay treats as no meter heat,
        // so that day's EcQ equals Qr.
        if (v.isNull())
            return current ? -1.0f : 0.0f;
        return float(v.toDouble());
    };
    switch (variant) {
    case 2:
        return column("q1");
    case 3:
        return column("q2");
    default: // 1 and 4
        if (current)
            return column("qk");
        // The older window takes variants 1 and 4 as q1 minus q2, each read through db::asFloat.
        return float(db::asFloat(row.value("q1"))) - float(db::asFloat(row.value("q2")));
    }
}

} // namespace

std::optional<AnalysisDay> AnalyseDay(const AnalysisDesign &d, float Tn, float M1, float Qf)
{
    const double TP = d.TP, TV = d.TV, t1 = d.t1, t2 = d.t2;
    if (TP == TV)
        return std::nullopt;
    // Example: TP 20, TV -32 and Tn -6 give r = 26/52 = 0.5. An outdoor temperature above TP makes
    // r negative, and the day is refused.
    const float r = float((TP - Tn) / (TP - TV));
    if (!(r >= 0))
        return std::nullopt; // no real power of a negative load
    AnalysisDay day;
    // Continuing with t1 95 and t2 70: 0.5^0.8 = 0.574 times 62.5, plus 6.25 + 20, gives Tp1 of
    // about 62.1. Tp2 is then 62.1 - 25*0.5 = 49.6.
    day.Tp1 =
        float(std::pow(double(r), 0.8) * ((t1 + t2 - 2 * TP) * 0.5) + ((t1 - t2) * 0.5 * (TP - Tn) / (TP - TV) + TP));
    day.Tp2 = float(double(day.Tp1) - (t1 - t2) * (TP - Tn) / (TP - TV));
    // With M1 100 and k 1 this is 100*4.186*12.5/1000, about 5.23; a k of 4.186 divides it to
    // 1.25.
    day.Qr = float(double(M1) * kHeatCapacity * (double(day.Tp1) - double(day.Tp2)) / (double(d.k) * 1000));
    // A negative Qf marks a missing meter heat, so the design heat itself is kept.
    day.EcQ = Qf >= 0 ? float(double(day.Qr) - double(Qf)) : day.Qr;
    return day;
}

float DesignFlow(float D, bool gcal)
{
    // Example: D 0.5 gives 0.5*4.186*40, about 83.7, or 0.5*40 = 20 when gcal is true.
    const float dPrime = gcal ? D : float(double(D) * kHeatCapacity);
    return float(double(dPrime) * 1000 * 0.04);
}

void RunConsumptionAnalysis(const ArchiveSelection &selection, ProgressHost &host, const std::function<void()> &report)
{
    const bool current = isCurrent(selection);
    host.setProgress(0);
    try {
        AnalysisDesign design;
        design.t1 = float(DesignTemperatures::t1());
        design.t2 = float(DesignTemperatures::t2());

        const auto values = DesignParameters::load(selection.name, selection.adress);
        if (!values || values->TP.isNull()) {
            Messages::inform(QStringLiteral("Установите температуру воздуха в помещении"));
            return;
        }
        design.TP = float(values->TP.toDouble());
        if (values->D.isNull()) {
            Messages::inform(current ? QStringLiteral("Установите среднечасовую отопительную нагрузку")
                                     : QStringLiteral("Установите расчётный расход теплоносителя"));
            return;
        }
        const float D = float(values->D.toDouble());
        design.TV = values->TV.isNull() ? -32.0f : float(values->TV.toDouble());

        bool isNumber = false;
        // The variant is the meter row's text, trimmed. Text that is not an integer fails the same
        // way as a number outside 1..4.
        const int variant = db::asText(selection.meter.value("variant")).trimmed().toInt(&isNumber);
        // A variant outside 1..4 names no heat of the meter.
        if (!isNumber || variant < 1 || variant > 4) {
            Messages::inform(QStringLiteral("Не известен вариант расчёта тепла"));
            return;
        }
        // Equal design temperatures leave the relative load undefined (the
        // settings window once kept its imbalance switch in the same fields).
        if (design.TP == design.TV) {
            Messages::inform(QStringLiteral("Расчётная температура наружного воздуха не должна быть равна "
                                            "температуре воздуха в помещении"));
            return;
        }

        db::Database::createIfMissing(TDataModule1::kKerbo, TDataModule1::kerboDef());
        // Emptying kerbo first keeps rows of an earlier run out of this run's days.
        db::Database::exec(QStringLiteral("delete from kerbo where 1=1"));

        const QString table = db::quoted(db::archiveTableName(selection.zavnom));
        // Outdoor temperatures never entered: no table dbTemp, so no day of
        // the period has one.
        const auto days = db::Database::tableExists(TDataModule1::kTemp)
                              ? db::selectRows(QStringLiteral("select r.*, t.Temp as temp_ from %1 r, dbTemp t "
                                                              "where r.tdate=t.tdate and t.tdate between ? and ? "
                                                              "and r.type='D' order by r.tdate")
                                                   .arg(table),
                                               {selection.archiveFrom, selection.archiveTo})
                              : QVector<QVariantMap>();
        // Only days that have both an archive row of type D and an outdoor temperature within the
        // period reach the loop, in date order.
        if (days.isEmpty()) {
            Messages::inform(QStringLiteral("Нет записей за исходный период времени. \n"
                                            "Возможно нет данных по температуре наружного воздуха"));
            return;
        }

        const auto meters =
            db::selectRows(QStringLiteral("select * from shetchik where zavnom = ?"), {selection.zavnom});
        // Either zero or several rows for the factory number stop the run.
        if (meters.size() != 1) {
            Messages::inform(current ? QStringLiteral("Ошибка в базе данных") : QStringLiteral("Ошибка вбазе данных"));
            return;
        }
        // In the current window the flag alone decides gcal. The older window also needs a version
        // of at least 2.0, and an unreadable version stops the run.
        bool gcal = db::asText(meters.first().value("flag")).contains(QStringLiteral("9C"));
        if (!current && gcal) {
            const auto nvers = Formats::textToFloat(db::asText(meters.first().value("nvers")));
            if (!nvers) {
                Messages::inform(QStringLiteral("Ошибка в обращении к полям базе данных"));
                return;
            }
            gcal = *nvers >= 2.0;
        }
        // k divides Qr in AnalyseDay, so with gcal the design heat comes out 4.186 times smaller.
        design.k = gcal ? float(kHeatCapacity) : 1.0f;

        // Rows that got a value that is no number (an overflow): stored as
        // NULL, named once at the end.
        QStringList blank;
        const float DR = DesignFlow(D, gcal);
        if (!Formats::isNumber(DR))
            blank << QStringLiteral("расчётный расход DR абонента");
        // DR goes back into the subscriber's row, as NULL when it is no number, and the open
        // subscriber query is refreshed.
        db::Database::exec(QStringLiteral("update abonent set DR = ? where ") + kBySubscriber,
                           {stored(DR, -1), selection.name, selection.adress});
        if (DataModule1 && DataModule1->QueryTable1->isOpen())
            DataModule1->QueryTable1->refresh();

        const QString insert = QStringLiteral("insert into kerbo(tdate,Tp1,Tp2,D,Qr,Tf1,Tf2,Qf,EcQ,Tn) "
                                              "values(?,?,?,?,?,?,?,?,?,?)");
        QStringList warmDays;
        int written = 0;
        for (const QVariantMap &row : days) {
            const QDate date = db::asDate(row.value("tdate"));
            const float Tn = float(db::asFloat(row.value("temp_")));
            const float Tf1 = float(db::asFloat(row.value("t1")));
            const float Tf2 = float(db::asFloat(row.value("t2")));
            const float M1 = float(db::asFloat(row.value("m1")));
            const float Qf = meterHeat(row, variant, current);
            // A day whose outdoor temperature is no number has no design values.
            constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
            // A day without a numeric outdoor temperature still gets a row. Its design values are
            // NaN, so they are stored as NULL and the day is named in the blank list.
            const auto day =
                Formats::isNumber(Tn) ? AnalyseDay(design, Tn, M1, Qf) : AnalysisDay{kNone, kNone, kNone, kNone};
            // Days that AnalyseDay refuses are listed as warm days and are not stored.
            if (!day) {
                warmDays << Formats::ddmmyyyy(date);
                continue;
            }
            const QVariantList values{
                date,           stored(day->Tp1, 1), stored(day->Tp2, 1), stored(M1, 2),       stored(day->Qr, 2),
                stored(Tf1, 1), stored(Tf2, 1),      stored(Qf, -1),      stored(day->EcQ, 2), stored(Tn, 1)};
            // The date at index 0 is skipped; any other NULL names the day once in the blank list.
            if (std::any_of(values.cbegin() + 1, values.cend(), [](const QVariant &v) { return v.isNull(); }))
                blank << QStringLiteral("день ") + Formats::ddmmyyyy(date);
            try {
                db::Database::exec(insert, values);
                ++written;
                // Progress counts only the days actually stored: the 3rd of 8 gives 37, so a
                // failed insert leaves the gauge short of 100.
                host.setProgress(written * 100 / int(days.size()));
            } catch (const db::DbError &) {
                // The day is missing from the analysis.
            }
        }
        if (!blank.isEmpty())
            Messages::inform(QStringLiteral("Значения, которые не являются числом, записаны пустыми: ") +
                             blank.join(QStringLiteral("; ")));
        if (!warmDays.isEmpty())
            Messages::inform(QStringLiteral("Не проанализированы дни, когда температура наружного воздуха выше "
                                            "температуры воздуха в помещении: ") +
                             warmDays.join(QStringLiteral(", ")));

        // The report runs while kerbo still holds the rows; the table is dropped only after the
        // report returns.
        if (report)
            report();
        host.setProgress(0);
        db::Database::dropTable(TDataModule1::kKerbo);
    } catch (const db::DbError &e) {
        host.setProgress(0);
        Messages::informCaught(e, QStringLiteral("Анализ потребления ТЭ"));
    }
}
