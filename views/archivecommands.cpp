#include "archivecommands.h"

ArchiveCommands &archiveCommands()
{
    static ArchiveCommands commands;
    return commands;
}
