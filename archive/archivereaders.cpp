/*
 * Picks both formats by version threshold: 37 gives generation 3, 25 generation 2, 12 generation 1
 * with the flow scale codes; below 10 both stay null.
 */
#include "archivereaders.h"

#include "archive/archivev1.h"
#include "archive/archivev2.h"
#include "archive/archivev3.h"

ArchiveReaders archiveReadersFor(int version, int du1, int du2)
{
    ArchiveReaders r;
    if (version >= 30) {
        r.daily = std::make_unique<DailyFormatV3>();
        r.hourly = std::make_unique<HourlyFormatV3>();
    } else if (version >= 20) {
        r.daily = std::make_unique<DailyFormatV2>();
        r.hourly = std::make_unique<HourlyFormatV2>();
    } else if (version >= 10) {
        r.daily = std::make_unique<DailyFormatV1>(du1, du2);
        r.hourly = std::make_unique<HourlyFormatV1>();
    }
    return r;
}
