// Imports a data file of a year of daily and hourly records (a meter of
// generation 3) into a fresh data folder, then once more into the filled
// archive, and prints records per second for each and the time over that of
// a bare SQLite bulk insert of as many rows, measured in the same run: one
// prepared statement on SQLite's own interface, one transaction, into an
// empty table of the archive's columns in a file beside the data folder's.
#include "data/datamodule.h"
#include "import/datafileimport.h"
#include "platform/cp1251.h"
#include "platform/database.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {
const QString kRecord = QStringLiteral("0C1748860000208300007A880000788800008403BC023C2834860000D2040001");

QString writeYear(const QString &folder, int &records)
{
    QStringList lines{"Школа №5",
                      "ул. Ленина, 1",
                      "Count RK-52 00033333",
                      "Operating Time 001234",
                      "Variant Heat 01",
                      "Number abonent 07",
                      "Version 3.4",
                      "du1=00",
                      "du2=00",
                      "TCW 05",
                      "flag 9C",
                      "sut. archiv"};
    const QDate first(2025, 1, 1);
    records = 0;
    for (QDate d = first; d.year() == 2025; d = d.addDays(1)) {
        lines << d.toString("dd.MM.yyyy") << kRecord.left(32) << kRecord.mid(32);
        ++records;
    }
    lines << "chas. archiv";
    for (QDate d = first; d.year() == 2025; d = d.addDays(1)) {
        lines << d.toString("dd.MM.yyyy");
        for (int h = 1; h <= 24; ++h) {
            lines << QStringLiteral("час:%1").arg(h, 2, 10, QLatin1Char('0')) << kRecord.left(32) << kRecord.mid(32);
            ++records;
        }
    }
    const QString path = folder + "/year.txt";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(cp1251::encode(lines.join("\r\n") + "\r\n"));
    return path;
}

// Seconds of a bare bulk insert of `rows` archive rows into a fresh file.
double bareInsertSeconds(const QString &folder, int rows, int run)
{
    sqlite3 *access = nullptr;
    const QByteArray file = (folder + QStringLiteral("/bare%1.sqlite").arg(run)).toUtf8();
    if (sqlite3_open(file.constData(), &access) != SQLITE_OK)
        return -1;
    QStringList columns;
    for (const db::Column &c : TDataModule1::archiveNewDef())
        columns << db::quoted(c.name) + QLatin1Char(' ') + db::Database::sqlType(c);
    const QByteArray create = QStringLiteral("create table rk (%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
    sqlite3_exec(access, create.constData(), nullptr, nullptr, nullptr);
    // The rows' dates as the archive stores them, ready before the clock starts.
    std::vector<QByteArray> dates;
    for (int i = 0; i < rows; ++i)
        dates.push_back(QDate(2025, 1, 1).addDays(i / 25).toString(Qt::ISODate).toLatin1());
    QElapsedTimer t;
    t.start();
    sqlite3_exec(access, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(access,
                       "insert into rk (tdate,thour,Q1,M1,T1,P1,Q2,M2,T2,P2,err,type,Qk,V) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_text(insert, 1, dates[i].constData(), int(dates[i].size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, i % 25);
        for (int c = 3; c <= 10; ++c)
            sqlite3_bind_double(insert, c, 100.0 + c + i * 0.01);
        sqlite3_bind_text(insert, 11, "10000000", 8, SQLITE_STATIC);
        sqlite3_bind_text(insert, 12, i % 25 ? "H" : "D", 1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 13, 90.0);
        sqlite3_bind_double(insert, 14, 123.4);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(access, "commit", nullptr, nullptr, nullptr);
    const double seconds = t.nsecsElapsed() / 1e9;
    sqlite3_close(access);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TempDataFolder folder;
    RecordingMessages messages;
    db::Database::createIfMissing("abonent", TDataModule1::abonentDef());
    db::Database::createIfMissing("shetchik", TDataModule1::shetchikDef());
    int records = 0;
    const QString path = writeYear(folder.path(), records);

    // The bare insert's median of three runs.
    std::vector<double> bare;
    for (int run = 0; run < 3; ++run)
        bare.push_back(bareInsertSeconds(folder.path(), records, run));
    std::sort(bare.begin(), bare.end());
    const double bareSeconds = bare.at(1);
    std::printf("bare SQLite insert of %d rows: %.4f s (runs: %.4f, %.4f, %.4f)\n", records, bareSeconds, bare.at(0),
                bare.at(1), bare.at(2));

    for (const char *pass : {"into an empty archive", "into the filled archive"}) {
        QElapsedTimer t;
        t.start();
        const double cpu = processCpuMs();
        const datafile::ImportOutcome out = datafile::ImportDataFile(path);
        const double seconds = t.nsecsElapsed() / 1e9;
        const double cpuSeconds = (processCpuMs() - cpu) / 1e3;
        if (out.status != datafile::ImportStatus::Written) {
            std::printf("import failed: %s\n", qPrintable(out.message));
            return 1;
        }
        std::printf("%d records %s: %.3f s (processor %.3f s), %.0f records/s, %.1f times the bare insert\n", records,
                    pass, seconds, cpuSeconds, records / seconds, seconds / bareSeconds);
    }
    return 0;
}
