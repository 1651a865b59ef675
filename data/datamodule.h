#pragma once
// The data module: the definitions of every table of the program, the
// current-subscriber cursor, and the creation of tables when missing.
// Statements run through db::Database (bound values only).

#include "data/subscribercursor.h"
#include "platform/database.h"

#include <QString>

class TDataModule1 {
public:
    TDataModule1();
    ~TDataModule1();

    // Table layouts, columns in their order.
    static db::TableDef abonentDef();    // ExistAbonent: 19 columns
    static db::TableDef shetchikDef();   // ExistSchetchik: 9 columns
    static db::TableDef archiveOldDef(); // CreateTableOld: generations 1 and 2
    static db::TableDef archiveNewDef(); // CreateTableNew: generation 3
    static db::TableDef integralDef();   // SZTable: "S"+serial
    static db::TableDef tempDef();       // TableTemp: dbTemp
    static db::TableDef kerboDef();      // KerboTemp: kerbo
    // Where the design temperatures of the analysis are kept apart from the
    // settings window's imbalance switch (both once shared TP and TV).
    static db::TableDef designDef();
    // The archive layout for a meter version (two digits, 39 for 3.9).
    static db::TableDef archiveDefForVersion(int version) { return version >= 30 ? archiveNewDef() : archiveOldDef(); }

    // Creating when missing; true when the table was created now.
    bool ensureAbonent();
    bool ensureShetchik();
    bool ensureTemp();
    bool ensureKerbo();
    bool ensureDesign();
    bool ensureIntegral(const QString &zavnom);
    static bool ensureArchive(const QString &zavnom, int version);
    void dropArchive(const QString &zavnom);

    // Archive tables "rk"+serial carry an index on (type, tdate, thour),
    // through which the merges of a poll and of an import find a row: the
    // tables grow by some 9 000 rows a year. The columns stay as they are.
    // Creates the table with its index when missing (true when created
    // now) and gives an existing one its index. Throws db::DbError.
    static bool createArchiveIfMissing(const QString &zavnom, const db::TableDef &def);
    // Gives the archive table its index when it has none.
    static void indexArchive(const QString &table);
    // At start-up: indexes every archive table made before the index
    // existed. Only speed depends on it, so a table that cannot be indexed
    // (a read-only file, say) is left as it is.
    static void indexArchives();

    // The current subscriber of the whole program.
    SubscriberCursor *QueryTable1;

    static constexpr const char *kAbonent = "abonent";
    static constexpr const char *kShetchik = "shetchik";
    static constexpr const char *kTemp = "dbTemp";
    static constexpr const char *kKerbo = "kerbo";
    static constexpr const char *kDesign = "design";
};

extern TDataModule1 *DataModule1;
