#include "archivereaders.h"

#include "archive/archivev3.h"

ArchiveReaders archiveReadersFor(int version, int, int)
{
    ArchiveReaders r;
    if (version >= 30) {
        r.daily = std::make_unique<DailyFormatV3>();
        r.hourly = std::make_unique<HourlyFormatV3>();
    }
    return r;
}
