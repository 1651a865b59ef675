#include "excelstatements.h"

#include "office/exceles.h"
#include "reports/excelstatement.h"

void runOfficeExcelStatement(const ArchiveSelection &selection, int heatVariant, ProgressHost &host)
{
    runExcelStatement(selection, heatVariant, host, [] { return std::make_unique<exceles>(); });
}
