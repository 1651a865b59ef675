#include "excelstatements.h"

#include "office/exceles.h"
#include "reports/excelstatement.h"
#include "views/archivecommands.h"

void registerExcelStatements()
{
    archiveCommands().excelStatement = [](const ArchiveSelection &selection, int heatVariant,
                                          ArchiveCommandHost &host) {
        runExcelStatement(selection, heatVariant, host, [] { return std::make_unique<exceles>(); });
    };
}
