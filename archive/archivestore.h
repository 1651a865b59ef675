#pragma once
// The archive storage: merges the poll's scratch table `atmp` into the
// meter's archive table "rk" + factory number.
//  - a daily row is inserted when the table has no daily row of its date,
//    and rewritten when the stored one differs in Q1, Q2, M1, M2 (compared
//    as 32-bit floats) or the hour;
//  - an hourly row is inserted when the table has no row of its date and
//    hour, and never rewritten.
// The whole merge is one transaction: it stores every row or none, and any
// failure (an insert included) is thrown to the caller as db::DbError.
//
// The rows keep what the readers worked out: the heat of the period (dQ)
// of the older layout, pressures to 0.01 MPa, and no hour where the
// record has none (daily rows of versions 1.x).

#include "platform/database.h"

#include <QString>

// Status text and gauge of the merge.
class MergeHost {
public:
    virtual ~MergeHost() = default;
    // Shows the text and lets pending events through.
    virtual void showStatus(const QString &text) = 0;
    virtual void setProgress(int value, int maximum) = 0;
};

// The target table was made for another meter generation (an archive table
// of the old layout, without Qk and V, for a meter of version 3.0 or later).
class ArchiveLayoutError : public db::DbError {
public:
    using db::DbError::DbError;
};

// Decimals the stored reals keep, per statement. Each real is held as a
// 32-bit float on its way into the table.
struct StoreDecimals {
    int q; // Q1, Q2, M1, M2
    int t; // T1, T2
    int p; // P1, P2
    int qk, v;
    int dq;
};
double storedValue(double value, int decimals);
// The decimals of a new daily or hourly row of a meter of `version` (two
// digits). The data-file import writes its rows with them too, so a record
// is stored alike whether a poll or a file brought it.
StoreDecimals newRowDecimals(int version, bool hourly);

// Meters of versions 1.x and 2.x (version 10..29), old-layout tables.
void StoreArchive(const QString &table, int version, MergeHost &host);
// Meters of version 3.0 and later, tables with Qk and V.
void StoreArchiveV3(const QString &table, MergeHost &host);
