#pragma once
// Mass-to-volume conversion: the density of water at the pipe's
// temperature turns the stored masses (t) into volumes (m3). The statements
// read the volume table `temp` that FillVolumeTable builds; the
// certificates sum the volumes up to a date. Messages go to the operator
// through the message sink. One object per call, as the callers use it.

#include <QDate>
#include <QString>

// The volume (m3) of m tonnes of water at t °C.
double MassToVolume(double t, double m);

class KorrectMV {
public:
    // generation: the meter version times ten (31 from the current window,
    // 24 from the older window's certificate, nvers x 10 from its statement).
    KorrectMV(int generation, const QString &serial);

    // Rebuilds `temp` from the rows of the period and kind; true when
    // `temp` was filled.
    bool FillVolumeTable(const QDate &start, const QDate &end, bool daily);
    // The supply and return volumes of all daily rows up to and including
    // the date; false (both 0) when there is no such row.
    bool SumVolumes(const QDate &date, double &volume1, double &volume2);

private:
    int m_generation;
    QString m_serial;
    QString tableName; // "rk" + serial
};
