#pragma once
// Design parameters of a subscriber's heating system for the heat-
// consumption analysis: the design room and outdoor air temperatures (table
// design, apart from abonent's TP and TV, which hold the poll's mass-
// imbalance switch and percent), the mean hourly heating load (abonent.D),
// and for all subscribers the schedule's supply and return temperatures
// t1 and t2 (settings file, defaults 95 and 70).

#include <QString>
#include <QVariant>
#include <optional>

struct DesignValues {
    QVariant TP; // design room air temperature, °C; null when never stored
    QVariant TV; // design outdoor air temperature, °C
    QVariant D;  // mean hourly heating load, Gcal/h
};

class DesignParameters {
public:
    // The subscriber's values; nothing when no abonent row has this name
    // and address.
    static std::optional<DesignValues> load(const QString &name, const QString &adress);
    // Stores TP, TV and D of the subscriber, in one transaction.
    static void store(const QString &name, const QString &adress, double tp, double tv, double d);
};
