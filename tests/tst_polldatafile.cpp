// The poll's text data file: header, encoding, atomic replacement.

#include "archive/polldatafile.h"
#include "platform/datafolder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
DataFileHeader header() { return {"Школа 5", "ул. Мира, 1", "12345678", "012345", "01", 7, "3.7", "30", "XX", 50, 20}; }
} // namespace

class tst_PollDataFile : public QObject {
    Q_OBJECT
private slots:
    void headerAndBytes()
    {
        const QStringList lines = dataFileHeaderLines(header());
        QCOMPARE(lines, (QStringList{"Школа 5", "ул. Мира, 1", "Count RK-52 12345678", "Operating Time 012345",
                                     "Variant Heat 01", "Number abonent 07", "Version 3.7", "du1=0x32", "du2=0x14",
                                     "TCW 30", "flag XX"}));
        QCOMPARE(encodeDataFile({"Школа", "час:01"}), QByteArray("\xD8\xEA\xEE\xEB\xE0\r\n\xF7\xE0\xF1:01\r\n"));
    }

    void savedInTheDataFolder()
    {
        TempDataFolder folder;
        // A data folder that does not exist yet is made.
        const QString sub = folder.path() + "/nested/data";
        qputenv(DataFolder::kEnvVar, sub.toLocal8Bit());
        QVERIFY(savePollDataFile({"first", "poll"}, "12345678"));
        QCOMPARE(pollDataFilePath("12345678"), sub + "/rk52m12345678.txt");
        QCOMPARE(fileBytes(sub + "/rk52m12345678.txt"), QByteArray("first\r\npoll\r\n"));
        QVERIFY(savePollDataFile({"second"}, "12345678"));
        QCOMPARE(fileBytes(sub + "/rk52m12345678.txt"), QByteArray("second\r\n"));
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"rk52m12345678.txt"});
    }

    void refusedWithoutHarm()
    {
        TempDataFolder folder;
        // The file's place taken by a folder: nothing written, nothing left.
        QVERIFY(QDir(folder.path()).mkdir("rk52m87654321.txt"));
        QVERIFY(!savePollDataFile({"x"}, "87654321"));
        QVERIFY(QFileInfo(folder.path() + "/rk52m87654321.txt").isDir());
        // A number that cannot name a file in the data folder.
        QVERIFY(!savePollDataFile({"x"}, "../../x1"));
        QVERIFY(!savePollDataFile({"x"}, ""));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"kerbo52.sqlite"});
    }
};

QTEST_GUILESS_MAIN(tst_PollDataFile)
#include "tst_polldatafile.moc"
