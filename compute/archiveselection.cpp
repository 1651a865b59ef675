/*
 * Keeps one ArchiveCommands for the program, built on the first call.
 */
#include "archiveselection.h"

ArchiveCommands &archiveCommands()
{
    static ArchiveCommands commands;
    return commands;
}
