// Merge speed: a month of daily and hourly rows from the poll's scratch
// table into the archive of a meter that already holds ten years of daily
// and hourly rows (version 3.7 layout). Prints the time of the merge of new
// rows and of the same month once more (every row found, nothing written);
// with "unindexed", also of the new month into the archive without its
// index, for comparison (that one takes seconds).
//
//   bench_merge [years] [unindexed]        (default 10 years)

#include "archive/archiverow.h"
#include "archive/archivestore.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
const QString kSerial = QStringLiteral("12345678");
const QString kTable = QStringLiteral("rk12345678");

class QuietHost final : public MergeHost {
public:
    void showStatus(const QString &) override {}
    void setProgress(int, int) override {}
};

ArchiveRow row(const QDate &d, int hour, const QString &type)
{
    ArchiveRow r;
    r.tdate = d;
    r.thour = hour;
    r.Q1 = 0.5 + hour;
    r.M1 = 50.0 + d.day();
    r.T1 = 70.3;
    r.P1 = 0.45;
    r.Q2 = 0.25;
    r.M2 = 49.0 + d.day();
    r.T2 = 45.1;
    r.P2 = 0.31;
    r.err = "00000000";
    r.type = type;
    r.Qk = 10.25;
    r.V = 12.3;
    return r;
}

// The archive of the years before `first`: a daily row and 24 hourly rows
// a day, written as the merge would have written them.
int fillArchive(const QDate &first, int years)
{
    db::Transaction tx;
    db::Statement insert("insert into rk12345678 (tdate,thour,Q1,M1,T1,P1,Q2,M2,T2,P2,err,type,Qk,V) "
                         "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    int rows = 0;
    for (QDate d = first.addYears(-years); d < first; d = d.addDays(1)) {
        for (int h = 0; h <= 24; ++h) {
            const ArchiveRow r = row(d, h == 0 ? 24 : h, h == 0 ? "D" : "H");
            insert.run({r.tdate, *r.thour, r.Q1, r.M1, r.T1, r.P1, r.Q2, r.M2, r.T2, r.P2, r.err, r.type, *r.Qk, *r.V});
            ++rows;
        }
    }
    tx.commit();
    return rows;
}

struct Timing {
    double ms, cpuMs;
};

// Fills the scratch table with the month and times its merge.
Timing mergeMonth(const QDate &first)
{
    AtmpTable::prepare(37);
    AtmpTable scratch;
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
        scratch.insert(row(d, 24, "D"));
        for (int h = 1; h <= 24; ++h)
            scratch.insert(row(d, h, "H"));
    }
    QuietHost host;
    QElapsedTimer t;
    t.start();
    const double cpu = processCpuMs();
    StoreArchiveV3(kTable, host);
    const Timing timing{t.nsecsElapsed() / 1e6, processCpuMs() - cpu};
    AtmpTable::drop();
    return timing;
}

int count() { return db::Database::scalar("select count(*) from rk12345678")->toInt(); }
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int years = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 30) : 10;
    TempDataFolder folder;
    TDataModule1::createArchiveIfMissing(kSerial, TDataModule1::archiveNewDef());
    const QDate month(2025, 1, 1);
    const int before = fillArchive(month, years);
    std::printf("archive: %d rows (%d years of daily and hourly rows)\n", before, years);

    const Timing fresh = mergeMonth(month);
    std::printf("a new month merged (%d rows added): %.1f ms (processor %.1f ms)\n", count() - before, fresh.ms,
                fresh.cpuMs);
    const Timing again = mergeMonth(month);
    std::printf("the same month again (every row found): %.1f ms (processor %.1f ms)\n", again.ms, again.cpuMs);

    if (argc < 3 || QByteArray(argv[2]) != "unindexed")
        return 0;
    db::Database::exec("delete from rk12345678 where tdate>=?", {month});
    db::Database::exec("drop index \"rk12345678_key\"");
    const Timing unindexed = mergeMonth(month);
    std::printf("a new month without the index: %.1f ms (processor %.1f ms)\n", unindexed.ms, unindexed.cpuMs);
    return 0;
}
