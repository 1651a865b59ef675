// Imports a data file of a year of daily and hourly records (a meter of
// generation 3) into a fresh data folder, then once more into the filled
// archive, and prints records per second for each.
#include "data/datamodule.h"
#include "import/datafileimport.h"
#include "platform/cp1251.h"
#include "platform/database.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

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
        std::printf("%d records %s: %.3f s (processor %.3f s), %.0f records/s\n", records, pass, seconds, cpuSeconds,
                    records / seconds);
    }
    return 0;
}
