#pragma once
// Daily outdoor air temperatures (table dbTemp, one row per date), as the
// operator types them. The heat-consumption analysis reads them by date.

#include <QDate>
#include <QVariantMap>
#include <QVector>
#include <optional>

class OutdoorTemperatures {
public:
    // Replaces the date's temperature, or adds a row when the date has none.
    static void store(const QDate &date, double temperature);
    // Deletes the rows with this date and this stored temperature.
    static void remove(const QDate &date, double temperature);
    // Every row by date.
    static QVector<QVariantMap> list();
};
