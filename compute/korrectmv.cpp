#include "korrectmv.h"

#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "platform/pump.h"

#include <array>
#include <optional>

namespace {

struct DensityPoint {
    double t;   // °C
    double rho; // t/m3
};

constexpr std::array<DensityPoint, 18> kDensity{{
    {0, 1.0004},
    {10, 1.0001},
    {20, 0.9986},
    {30, 0.99602},
    {40, 0.99256},
    {50, 0.98844},
    {60, 0.98367},
    {70, 0.97828},
    {80, 0.97229},
    {90, 0.96581},
    {100, 0.95877},
    {110, 0.95138},
    {120, 0.94357},
    {130, 0.93519},
    {140, 0.92644},
    {150, 0.91726},
    {160, 0.90761},
    {170, 0.89762},
}};

// Outside the table: the reciprocal of 1.00029.
constexpr double kOutsideFactor = 0.999710084075618169;

// Switches the window's controls off for the length of a loop and back on
// again, also when the loop leaves by an exception.
class ControlsOff {
public:
    ControlsOff() { invert(); }
    ~ControlsOff() { invert(); }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    static void invert()
    {
        if (volumeWindowHooks().invertControls)
            volumeWindowHooks().invertControls();
    }
};

// A column read into a 32-bit number, NULL as 0.
float single(const QVariantMap &row, const char *column) { return float(db::asFloat(row.value(column))); }

// The value as the statement's formatted text would store it.
double rounded(float value, int decimals) { return Formats::fixedValue(double(value), decimals); }

// Qk and V of the current layout: NULL for older meters, for NULL and for
// negative values.
QVariant nonNegative(const QVariantMap &row, const char *column, int decimals, bool currentLayout)
{
    const QVariant v = row.value(column);
    if (!currentLayout || v.isNull())
        return QVariant();
    const float f = float(v.toDouble());
    if (f < 0)
        return QVariant();
    return rounded(f, decimals);
}

} // namespace

VolumeWindowHooks &volumeWindowHooks()
{
    static VolumeWindowHooks hooks;
    return hooks;
}

double MassToVolume(double t, double m)
{
    int segment = -1;
    for (int i = 0; i + 1 < int(kDensity.size()); ++i) {
        if (kDensity[i].t <= t && t <= kDensity[i + 1].t)
            segment = i; // the last match wins: a table point takes the segment above it
    }
    if (segment < 0)
        return m * kOutsideFactor;
    const DensityPoint &a = kDensity[segment];
    const DensityPoint &b = kDensity[segment + 1];
    const double rho = a.rho + (t - a.t) * (b.rho - a.rho) / (b.t - a.t);
    return m / rho;
}

KorrectMV::KorrectMV(int generation, const QString &serial)
    : m_generation(generation), m_serial(serial), tableName(QStringLiteral("rk") + serial)
{
}

bool KorrectMV::FillVolumeTable(const QDate &start, const QDate &end, bool daily)
{
    const QString letter = daily ? QStringLiteral("D") : QStringLiteral("H");
    const QString kindText = daily ? QStringLiteral("в суточном архиве") : QStringLiteral("в часовом архиве");

    QVector<QVariantMap> rows;
    try {
        rows = db::selectRows(QStringLiteral("select * from %1 where tdate between ? and ? and type=? "
                                             "order by tdate, thour")
                                  .arg(db::quoted(db::archiveTableName(m_serial))),
                              {start, end, letter});
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Пересчёт масс в объёмы"));
        return false;
    }
    if (rows.isEmpty()) {
        // " c " with a Latin c, as the operators know the message.
        Messages::inform(QStringLiteral("Нет данных ") + kindText + QStringLiteral(" c ") + Formats::ddmmyyyy(start) +
                         QStringLiteral(" по ") + Formats::ddmmyyyy(end));
        return false;
    }

    try {
        db::Database::dropTable(kVolumeTable);
        db::Database::createTable(kVolumeTable, TDataModule1::archiveNewDef());
    } catch (const db::DbError &) {
        Messages::inform(QStringLiteral("Ошибка при формировании временной таблицы."));
        return false;
    }

    const bool currentLayout = m_generation >= 30;
    const QString insert = QStringLiteral("insert into %1(tdate, thour, Q1, Q2, M1, M2, T1, T2, P1, P2, Qk, V, "
                                          "Qk1, err, type) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                               .arg(db::quoted(kVolumeTable));
    ControlsOff off;
    // One transaction for the whole fill keeps a month of hours quick; a
    // failing insert only loses its own row.
    std::optional<db::Transaction> tx;
    try {
        tx.emplace();
    } catch (const db::DbError &) {
    }
    for (const QVariantMap &row : rows) {
        const float t1 = single(row, "t1"), t2 = single(row, "t2");
        const float v1 = float(MassToVolume(t1, single(row, "m1")));
        const float v2 = float(MassToVolume(t2, single(row, "m2")));
        const QVariant thour = row.value("thour").isNull() ? QVariant() : QVariant(row.value("thour").toInt());
        // Qk1 is a heat, not a mass: it goes over as it stands, so that a
        // statement in volumes keeps the heat correction.
        const QVariant qk1 = row.value("qk1").isNull() ? QVariant() : QVariant(row.value("qk1").toDouble());
        try {
            db::Database::exec(insert, {
                                           row.value("tdate").toDate(),
                                           thour,
                                           rounded(single(row, "q1"), 2),
                                           rounded(single(row, "q2"), 2),
                                           rounded(v1, 2),
                                           rounded(v2, 2),
                                           rounded(t1, 1),
                                           rounded(t2, 1),
                                           rounded(single(row, "p1"), 1),
                                           rounded(single(row, "p2"), 1),
                                           nonNegative(row, "qk", 2, currentLayout),
                                           nonNegative(row, "v", 1, currentLayout),
                                           qk1,
                                           db::asText(row.value("err")),
                                           letter,
                                       });
        } catch (const db::DbError &) {
            // The row stays out of `temp`.
        }
        processPendingEvents();
    }
    if (tx) {
        try {
            tx->commit();
        } catch (const db::DbError &e) {
            Messages::informCaught(e, QStringLiteral("Пересчёт масс в объёмы"));
            return false;
        }
    }
    return true;
}

bool KorrectMV::SumVolumes(const QDate &date, double &volume1, double &volume2)
{
    volume1 = 0;
    volume2 = 0;
    QVector<QVariantMap> rows;
    try {
        rows = db::selectRows(QStringLiteral("select * from %1 where tdate <= ? and type='D' order by tdate")
                                  .arg(db::quoted(db::archiveTableName(m_serial))),
                              {date});
    } catch (const db::DbError &) {
        return false; // no archive: no volumes, as for an empty one
    }
    if (rows.isEmpty())
        return false;
    ControlsOff off;
    for (const QVariantMap &row : rows) {
        volume1 += MassToVolume(single(row, "t1"), db::asFloat(row.value("m1")));
        volume2 += MassToVolume(single(row, "t2"), db::asFloat(row.value("m2")));
        processPendingEvents();
    }
    return true;
}
