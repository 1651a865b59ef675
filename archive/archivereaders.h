#pragma once
// The archive readers of a meter, found by its version (two digits, 37 for
// 3.7): the one table the poll asks, so no caller switches on generations.

#include "archive/archivereading.h"

#include <memory>

struct ArchiveReaders {
    std::unique_ptr<ArchiveFormat> daily;  // null: no daily archive is read
    std::unique_ptr<ArchiveFormat> hourly; // null: no hourly archive is read
};

// du1 and du2 are the flow scale codes some generations need.
ArchiveReaders archiveReadersFor(int version, int du1, int du2);
