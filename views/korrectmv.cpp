/*
 * Keeps the meter generation and serial with the table name derived from them; the volume methods
 * fill nothing and report false.
 */
#include "korrectmv.h"

// Placeholder until the conversion lands: converts nothing.
double MassToVolume(double, double m) { return m; }

// For serial "1234" the table name is "rk1234".
KorrectMV::KorrectMV(int generation, const QString &serial)
    : m_generation(generation), m_serial(serial), tableName(QStringLiteral("rk") + serial)
{
}

bool KorrectMV::FillVolumeTable(const QDate &, const QDate &, bool) { return false; }

bool KorrectMV::SumVolumes(const QDate &, double &volume1, double &volume2)
{
    volume1 = volume2 = 0;
    return false;
}
