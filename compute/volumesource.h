#pragma once
// Where the statements and the certificates get their volumes: the volume
// table `temp` of a period and the volumes summed up to a date. By default
// the mass-to-volume class does both, one object per call; tests put rows
// into `temp` themselves or give fixed sums through this seam.

#include <QDate>
#include <QString>
#include <functional>

struct VolumeSource {
    // Rebuilds `temp` for the period and kind; true when it was filled.
    std::function<bool(int generation, const QString &serial, const QDate &from, const QDate &to, bool daily)>
        fillTable;
    // Volumes of the daily rows up to the date; false when there is none.
    std::function<bool(int generation, const QString &serial, const QDate &date, double &volume1, double &volume2)>
        sumVolumes;
};

// The source in use.
VolumeSource &volumeSource();
// Back to the mass-to-volume class.
void resetVolumeSource();
