/*
 * Supplies the default volume source, whose two callables each build a fresh KorrectMV for the
 * call. volumeSource keeps one function-local static copy that callers may overwrite, and
 * resetVolumeSource assigns the default back to it.
 */
#include "volumesource.h"

#include "compute/korrectmv.h"

namespace {
VolumeSource defaultSource()
{
    VolumeSource s;
    s.fillTable = [](int generation, const QString &serial, const QDate &from, const QDate &to, bool daily) {
        KorrectMV converter(generation, serial);
        return converter.FillVolumeTable(from, to, daily);
    };
    s.sumVolumes = [](int generation, const QString &serial, const QDate &date, double &v1, double &v2) {
        KorrectMV converter(generation, serial);
        return converter.SumVolumes(date, v1, v2);
    };
    return s;
}
} // namespace

VolumeSource &volumeSource()
{
    static VolumeSource source = defaultSource();
    return source;
}

void resetVolumeSource() { volumeSource() = defaultSource(); }
