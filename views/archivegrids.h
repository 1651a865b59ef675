#pragma once
// What the archive and integral grids show, without widgets: their columns,
// the heat unit of their titles (by the meter's flag alone) and the
// selects: every daily or hourly row of the archive, the rows of a period,
// every integral reading. Hourly rows come by date and hour, daily rows and
// integral readings by date. Table names come from a validated factory
// number; dates and the kind are bound. Failures throw db::DbError.

#include "views/queryrowsmodel.h"

#include <QDate>
#include <QSqlQuery>
#include <optional>

class ArchiveGrids {
public:
    // Columns of the archive grid (DBGrid4) and of the integral grid
    // (DBGrid1), with their design titles.
    static QList<QueryColumn> archiveColumns();
    static QList<QueryColumn> integralColumns();
    // Grid columns whose titles carry the heat unit.
    static constexpr int kArchiveQ1 = 2, kArchiveQ2 = 6, kArchiveQk = 10;
    static constexpr int kIntegralQ1 = 3, kIntegralQ2 = 5;

    // "ГКал" when the meter's flag holds "9C", else "ГДж"; a failing read
    // or a missing meter row counts as no flag.
    static QString heatUnit(const QString &zavnom);

    // "Что в суточном архиве" or "Что в часовом архиве".
    static QString archiveCaption(char kind);
    // The rows of the kind, of the whole archive or of the period.
    static QSqlQuery archiveRows(const QString &zavnom, char kind,
                                 const std::optional<std::pair<QDate, QDate>> &period = std::nullopt);
    static QSqlQuery integralRows(const QString &zavnom);
};
