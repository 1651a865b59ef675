#pragma once
// Mass-to-volume conversion: the density of water at the pipe's
// temperature turns the stored masses (t) into volumes (m3). The statements
// read the volume table `temp` that FillVolumeTable builds; the
// certificates sum the volumes up to a date. Messages go to the operator
// through the message sink. One object per call, as the callers use it.
//
// While a fill or a sum runs, the open archive window's statement button
// and mass-or-volume choice are switched off (through volumeWindowHooks(),
// set by the window) and pending events are let through after every row.
// Each row's insert into `temp` that fails is left out without a message.

#include <QDate>
#include <QString>
#include <functional>

// The volume (m3) of m tonnes of water at t °C.
double MassToVolume(double t, double m);

// What the open archive window lends the conversion: inverting the enabled
// state of its statement button and its mass-or-volume choice (called once
// before the rows and once after them). Empty when no window is open.
struct VolumeWindowHooks {
    std::function<void()> invertControls;
};
VolumeWindowHooks &volumeWindowHooks();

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

    static constexpr const char *kVolumeTable = "temp";

private:
    int m_generation;
    QString m_serial;
    QString tableName; // "rk" + serial
};
