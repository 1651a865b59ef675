#pragma once
// One archive row as the readers produce it and the scratch table `atmp`
// keeps it: a day ("D") or an hour ("H") of a meter's archive. Optional
// columns stay null when a reader of a generation does not set them.

#include <QDate>
#include <QString>
#include <optional>

struct ArchiveRow {
    QDate tdate;
    std::optional<int> thour;
    double Q1 = 0, M1 = 0, T1 = 0, P1 = 0;
    double Q2 = 0, M2 = 0, T2 = 0, P2 = 0;
    QString err;
    QString type;
    std::optional<double> Qk, V; // generation 3
    std::optional<double> dQ;    // generations 1 and 2, only when not negative
};

// Where the readers put their rows. insert() throws db::DbError on failure.
class ScratchRows {
public:
    virtual ~ScratchRows() = default;
    virtual void insert(const ArchiveRow &row) = 0;
};

// The poll's scratch table `atmp`: a temporary table of the database
// connection, so that its rows never wait for the disk; only the merge into
// the archive reaches the file.
class AtmpTable final : public ScratchRows {
public:
    static constexpr const char *kName = "atmp";
    void insert(const ArchiveRow &row) override;
    // Creates the table, empty, in the layout of the version.
    static void prepare(int version);
    // Drops it, and a scratch table an earlier version left in the file.
    static void drop();
    // Every row, columns by name (for the grid).
    static QList<QVariantMap> rows();
};
