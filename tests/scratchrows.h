#pragma once
// Scratch-table helpers for tests of the archive readers.

#include "archive/archiverow.h"
#include "platform/database.h"

#include <QVariantMap>

// A scratch table that refuses every insert.
class FailingRows final : public ScratchRows {
public:
    void insert(const ArchiveRow &) override { throw db::DbError("disk full"); }
};

// The one row of `atmp`; empty when it holds none or more than one.
inline QVariantMap onlyRow()
{
    const auto rows = AtmpTable::rows();
    return rows.size() == 1 ? rows.first() : QVariantMap();
}
