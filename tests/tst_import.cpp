// Data-file import: record layouts, header checks, walk, merge.
#include "data/datamodule.h"
#include "import/archivemerge.h"
#include "import/datafileimport.h"
#include "platform/cp1251.h"
#include "platform/database.h"
#include "sqlrows.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlRecord>
#include <QTest>

using namespace datafile;

namespace {

// Folder of the golden files, fixed when the tests are built.
const QString kData = QStringLiteral(KERBO_TEST_DATA);

// An unreadable file gives an empty list, so later indexing into it fails the test.
QStringList fileLines(const QString &name)
{
    QFile f(kData + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return splitLines(cp1251::decode(f.readAll()));
}

// Writes lines as a poll does: code page 1251, CR LF after every line.
QString writeFile(const QString &folder, const QString &name, const QStringList &lines)
{
    // Returns the path even if the file could not be written, letting the import report that case
    // itself.
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(cp1251::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// Returns -1 for a missing table rather than 0, so tests can tell "created but empty" from "never
// created".
int rowCount(const QString &table)
{
    return db::Database::tableExists(table)
               ? db::Database::scalar(QStringLiteral("select count(*) from %1").arg(db::quoted(table)))->toInt()
               : -1;
}

// Creates only the subscriber and meter tables; archive tables are left for the import to create.
void prepareTables()
{
    db::Database::createIfMissing("abonent", TDataModule1::abonentDef());
    db::Database::createIfMissing("shetchik", TDataModule1::shetchikDef());
}

} // namespace

class tst_Import : public QObject {
    Q_OBJECT
private slots:
    // Record layouts, one group at a time.
    void recordV1_data();
    void recordV1();
    void recordV2_data();
    void recordV2();
    void recordV3_data();
    void recordV3();
    void recordV3DateThatIsNoDay_data();
    void recordV3DateThatIsNoDay();
    void errorBitsFollowThePoll();

    // Header values.
    void header_data();
    void header();

    // Whole files.
    void goldenFiles_data();
    void goldenFiles();
    void flowScaleCodes_data();
    void flowScaleCodes();
    void malformedFiles_data();
    void malformedFiles();
    void versionOneFieldNotHex();
    void failedWriteRollsBack();
    void rejectedGroupsAreSkipped();
    void fileBelowVersionOneHasNoRows();
    void ownership();
    void knownSubscriberKeepsConnection();
    void hourlySectionFirst();

    // Merge into prepared archive tables.
    void merge_data();
    void merge();
};

// ---- version 1 -------------------------------------------------------------

void tst_Import::recordV1_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<int>("variant");
    // thour, eight values, error bits, and dQ, the heat difference chosen by the variant.
    QTest::addColumn<QString>("expected"); // thour|Q1|M1|T1|P1|Q2|M2|T2|P2|err|dQ

    // Read low byte first after an unread first byte: Q1 03E8 is 1000 tenths = 100, Q2 0064 = 10,
    // M1 1388 = 500, M2 1387 = 499.9, T1 0384 = 90, T2 02BC = 70, P1 3C = 0.6, P2 28 = 0.4, error
    // byte 01.
    const QString rec = QStringLiteral("0CE8036400881387138403BC023C2801");
    const QString daily = QStringLiteral("   ");
    // Variant 1 takes Q1 − Q2 = 90, variant 3 takes Q2, and an unknown variant gives 0.
    QTest::newRow("daily, variant 1") << rec << daily << 1 << "|100|500|90|0.6|10|499.9|70|0.4|00000001|90";
    QTest::newRow("variant 3 gives Q2") << rec << daily << 3 << "|100|500|90|0.6|10|499.9|70|0.4|00000001|10";
    QTest::newRow("unknown variant gives 0") << rec << daily << 7 << "|100|500|90|0.6|10|499.9|70|0.4|00000001|0";
    // Q2 07D0 is 200, above Q1, so dQ is left null instead of negative.
    QTest::newRow("negative heat is left empty") << QStringLiteral("0CE803D007881387138403BC023C2801") << daily << 1
                                                 << "|100|500|90|0.6|200|499.9|70|0.4|00000001|";
    QTest::newRow("hourly") << rec << QStringLiteral("час:05") << 1 << "5|100|500|90|0.6|10|499.9|70|0.4|00000001|90";
    QTest::newRow("hour 99 has no limit")
        << rec << QStringLiteral("час:99") << 1 << "99|100|500|90|0.6|10|499.9|70|0.4|00000001|90";
    // FFFF tenths is 6553.5 and FF hundredths is 2.55; variant 2 takes Q1 as dQ.
    QTest::newRow("largest values, first byte unread") << QStringLiteral("FFFFFF6400881387138403BC02FF2801") << daily
                                                       << 2 << "|6553.5|500|90|2.55|10|499.9|70|0.4|00000001|6553.5";
}

// Values are printed to 15 significant digits, so 499.9 reads back exactly; a null hour or last
// value prints as an empty field.
static QString rowText(const ImportedRow &r, const QVariant &last)
{
    QStringList c{r.thour.isNull() ? QString() : r.thour.toString()};
    for (double v : {r.Q1, r.M1, r.T1, r.P1, r.Q2, r.M2, r.T2, r.P2})
        c << QString::number(v, 'g', 15);
    c << r.err << (last.isNull() ? QString() : QString::number(last.toDouble(), 'g', 15));
    return c.join(QLatin1Char('|'));
}

void tst_Import::recordV1()
{
    QFETCH(QString, record);
    QFETCH(QString, hour);
    QFETCH(int, variant);
    QFETCH(QString, expected);
    // The row type follows the hour line: "H" when it carries the hour marker, "D" otherwise.
    const RecordResult r = ParseFileRecordV1(record, "05.03.2012", hour.contains("час") ? "H" : "D", hour, variant);
    QCOMPARE(int(r.kind), int(RecordResult::Kind::Row));
    QCOMPARE(r.row.tdate, QDate(2012, 3, 5));
    QCOMPARE(rowText(r.row, r.row.dQ), expected);
}

// ---- version 2 -------------------------------------------------------------

namespace {
// The version-2 record of the golden file: Q1 100, Q2 10, M1 500, M2 496,
// T1 90, T2 70, P1 0.6, P2 0.4, error byte 1, hour byte 23.
const QString kV2 = QStringLiteral("0C48860000208300007A880000788800008403BC023C28011700000000000000");
// Positions count from 1, so position 49 replaces the 49th and 50th characters.
QString withChars(QString record, int position, const QString &chars)
{
    return record.replace(position - 1, chars.size(), chars);
}
} // namespace

void tst_Import::recordV2_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("expected"); // row text, or the rejection message

    const QString daily = QStringLiteral("   ");
    // A daily row takes its hour from the record's hour byte, here 0x17 = 23.
    QTest::newRow("daily") << kV2 << daily << 1 << "23|100|500|90|0.6|10|496|70|0.4|00000001|90";
    // An unreadable hour byte does not matter for an hourly row, which takes its hour from the
    // hour line.
    QTest::newRow("hourly takes the hour line, not the byte")
        << withChars(kV2, 49, "ZZ") << QStringLiteral("час:07") << 4 << "7|100|500|90|0.6|10|496|70|0.4|00000001|90";
    // Hour byte 0A reads as 10; variant 2 takes Q1 = 100 as dQ.
    QTest::newRow("daily hour byte is hexadecimal")
        << withChars(kV2, 49, "0A") << daily << 2 << "10|100|500|90|0.6|10|496|70|0.4|00000001|100";
    QTest::newRow("zero exponent gives 0; variant 3 with Q2 0")
        << withChars(kV2, 11, "FF00FFFF") << daily << 3 << "23|100|500|90|0.6|0|496|70|0.4|00000001|0";
    QTest::newRow("equal heats give 0") << withChars(kV2, 11, "48860000") << daily << 1
                                        << "23|100|500|90|0.6|100|496|70|0.4|00000001|0";
    // As in version 1, a Q2 above Q1 leaves dQ null.
    QTest::newRow("Q2 above Q1") << withChars(kV2, 11, "488A0000") << daily << 1
                                 << "23|100|500|90|0.6|1600|496|70|0.4|00000001|";
    QTest::newRow("sign bit: Q1 rejected")
        << withChars(kV2, 3, "C8860000") << daily << 1 << "Ошибка в расчете Q1 за число 2012.03.05";
    // This message ends with a space, unlike the Q1 and M1 messages.
    QTest::newRow("exponent FF: M2 rejected")
        << withChars(kV2, 27, "00FF0000") << daily << 1 << "Ошибка в расчете M2 за число 2012.03.05 ";
    QTest::newRow("2^32: M1 rejected") << withChars(kV2, 19, "00A00000") << daily << 1
                                       << "Ошибка в расчете M1 за число 2012.03.05";
    // 4294967040 is the largest value accepted below 2^32, which is refused.
    QTest::newRow("just below 2^32 passes")
        << withChars(kV2, 19, "7F9FFFFF") << daily << 2 << "23|100|4294967040|90|0.6|10|496|70|0.4|00000001|100";
    QTest::newRow("unknown variant") << kV2 << daily << 5 << "Не известен вариант расчета тепла";
}

void tst_Import::recordV2()
{
    QFETCH(QString, record);
    QFETCH(QString, hour);
    QFETCH(int, variant);
    QFETCH(QString, expected);
    const RecordResult r = ParseFileRecordV2(record, "05.03.2012", hour.contains("час") ? "H" : "D", hour, variant);
    // A rejected record carries only its message, so the expected text is compared with that
    // instead of with a row.
    if (r.kind == RecordResult::Kind::Rejected)
        QCOMPARE(r.message, expected);
    else
        QCOMPARE(rowText(r.row, r.row.dQ), expected);
}

// ---- version 3 -------------------------------------------------------------

namespace {
// Version 3 records carry the hour byte right after the first byte, Qk and V after the eight
// values, and no variant is passed to the parser.
const QString kV3 = QStringLiteral("0C1748860000208300007A880000788800008403BC023C2834860000D2040001");
}

void tst_Import::recordV3_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("hour");
    // The last value of the row text is Qk here, not dQ.
    QTest::addColumn<QString>("expected"); // thour|Q1|M1|T1|P1|Q2|M2|T2|P2|err|Qk|V, or the rejection

    const QString daily = QStringLiteral("   ");
    QTest::newRow("daily") << kV3 << daily << "23|100|500|90|0.6|10|496|70|0.4|00000001|90|123.4";
    QTest::newRow("hourly ignores the hour byte")
        << withChars(kV3, 3, "ZZ") << QStringLiteral("час:05") << "5|100|500|90|0.6|10|496|70|0.4|00000001|90|123.4";
    // Qk may be negative; V FFFFFF is 16777215 tenths = 1677721.5.
    QTest::newRow("negative Qk accepted, largest V") << withChars(withChars(kV3, 49, "C8860000"), 57, "FFFFFF") << daily
                                                     << "23|100|500|90|0.6|10|496|70|0.4|00000001|-100|1677721.5";
    // The message quotes the field's characters as the parser reads them, which differs from how
    // they stand in the record.
    QTest::newRow("negative Q1 rejected")
        << withChars(kV3, 5, "C8860000") << daily << "Ошибка при преобразование числа(q1)\nстрока: 86C80000";
    QTest::newRow("Q2 of 2^32 rejected") << withChars(kV3, 13, "00A00000") << daily
                                         << "Ошибка в расчете Q2 за   2012.03.05";
    // An exponent byte of 00 gives M1 = 0 rather than a rejection.
    QTest::newRow("exponent 00 gives 0") << withChars(kV3, 21, "FF00FFFF") << daily
                                         << "23|100|0|90|0.6|10|496|70|0.4|00000001|90|123.4";
}

void tst_Import::recordV3()
{
    QFETCH(QString, record);
    QFETCH(QString, hour);
    QFETCH(QString, expected);
    const RecordResult r = ParseFileRecordV3(record, "05.03.2012", hour.contains("час") ? "H" : "D", hour);
    if (r.kind == RecordResult::Kind::Rejected) {
        QCOMPARE(r.message, expected);
    } else {
        QStringList parts = rowText(r.row, r.row.Qk).split('|');
        parts << QString::number(r.row.V.toDouble(), 'g', 15);
        QCOMPARE(parts.join('|'), expected);
    }
}

// A date line that makes no calendar date: the fields are still read and
// checked in order; a range check that would name the day fails with the
// parser's own message, and only a record that passes every check is
// refused for the date.
void tst_Import::recordV3DateThatIsNoDay_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");

    const QString negativeM1 = withChars(kV3, 21, "C8860000");
    // A range error on a day that does not exist gets the general message, not one naming the
    // date.
    QTest::newRow("31.02, negative M1") << negativeM1 << "31.02.2012"
                                        << "Ошибка в расчёте параметров теплоснабжения";
    QTest::newRow("31.02, Q2 of 2^32") << withChars(kV3, 13, "00A00000") << "31.02.2012"
                                       << "Ошибка в расчёте параметров теплоснабжения";
    // Conversion errors quote their characters and are reported the same on any date.
    QTest::newRow("31.02, negative Q1 names its characters") << withChars(kV3, 5, "C8860000") << "31.02.2012"
                                                             << "Ошибка при преобразование числа(q1)\nстрока: 86C80000";
    QTest::newRow("31.02, M1 not hexadecimal") << withChars(kV3, 21, "ZZ") << "31.02.2012"
                                               << "Ошибка при преобразование числа(m1)\nстрока: 88ZZ0000";
    // Only a record whose every field passes is refused for the date itself, with the
    // database-write message.
    QTest::newRow("31.02, every field readable") << kV3 << "31.02.2012"
                                                 << "Ошибка записи параметров теплоснабжения \n  в базу данных  ";
    QTest::newRow("a real day, negative M1") << negativeM1 << "05.03.2012"
                                             << "Ошибка в расчете M1 за   2012.03.05";
}

void tst_Import::recordV3DateThatIsNoDay()
{
    QFETCH(QString, record);
    QFETCH(QString, date);
    QFETCH(QString, message);
    const RecordResult r = ParseFileRecordV3(record, date, "D", "   ");
    QCOMPARE(int(r.kind), int(RecordResult::Kind::Rejected));
    QCOMPARE(r.message, message);
}

void tst_Import::errorBitsFollowThePoll()
{
    // The poll writes the error byte most significant bit first; imported
    // rows must read the same.
    const QString byte80 = withChars(kV3, 63, "80");
    // Error byte 0x80 gives "10000000" and version-1 byte 06 gives "00000110": most significant
    // bit first.
    QCOMPARE(ParseFileRecordV3(byte80, "05.03.2012", "D", "   ").row.err, QStringLiteral("10000000"));
    QCOMPARE(ParseFileRecordV2(withChars(kV2, 47, "00"), "05.03.2012", "D", "   ", 1).row.err,
             QStringLiteral("00000000"));
    QCOMPARE(ParseFileRecordV1("0CE8036400881387138403BC023C2806", "05.03.2012", "D", "   ", 1).row.err,
             QStringLiteral("00000110"));
}

// ---- header ----------------------------------------------------------------

void tst_Import::header_data()
{
    QTest::addColumn<int>("line");     // line of the golden version-2 file to change
    QTest::addColumn<QString>("text"); // its new text
    QTest::addColumn<QString>("tcw");
    QTest::addColumn<int>("recordLines");

    QTest::newRow("as written") << 0 << "Школа №5"
                                << "05" << 2;
    // A three-digit TCW keeps its last two characters; a one-digit one keeps the blank in front.
    QTest::newRow("three-digit TCW gives its last two") << 9 << "TCW 105"
                                                        << "05" << 2;
    QTest::newRow("one-digit TCW keeps the blank") << 9 << "TCW 5"
                                                   << " 5" << 2;
    QTest::newRow("variant 2: no TCW") << 4 << "Variant Heat 02"
                                       << "XX" << 2;
    QTest::newRow("variant 3: no TCW") << 4 << "Variant Heat 03"
                                       << "XX" << 2;
    QTest::newRow("no du2 still reads") << 8 << ""
                                        << "05" << 2;
    // Versions 1.x read one record line per group, 2.x and 3.x two, and versions below 1 none.
    QTest::newRow("version 1.9: one record line") << 6 << "Version 1.9"
                                                  << "05" << 1;
    QTest::newRow("version 3.1: two") << 6 << "Version 3.1"
                                      << "05" << 2;
    QTest::newRow("version 0.5: none") << 6 << "Version 0.5"
                                       << "05" << 0;
}

void tst_Import::header()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, tcw);
    QFETCH(int, recordLines);
    // Only one line changes, so the remaining header values must read as in the golden file.
    QStringList lines = fileLines("rk52m_gen2.txt");
    lines[line] = text;
    const HeaderResult r = readHeader(lines);
    QVERIFY2(r.header, qPrintable(r.problem.message));
    QCOMPARE(r.header->tcw, tcw);
    QCOMPARE(recordLinesPerGroup(r.header->version), recordLines);
    QCOMPARE(r.header->zavnom, QStringLiteral("00022222"));
    QCOMPARE(r.header->nomer, 7);
    QCOMPARE(r.header->name, QStringLiteral("Школа №5"));
    QCOMPARE(int(r.header->firstSection), int(Section::Daily));
}

// ---- whole files -----------------------------------------------------------

void tst_Import::goldenFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("zavnom");
    QTest::addColumn<QString>("nvers");
    // Date, hour, eight values, error bits, type, dQ, then V for version 3; the trailing bar is an
    // empty last column.
    QTest::addColumn<QStringList>("rows"); // tdate|thour|Q1|M1|T1|P1|Q2|M2|T2|P2|err|type|...

    QTest::newRow("generation 1") << "rk52m_gen1.txt"
                                  << "00011111"
                                  << "1.5"
                                  << QStringList{"2012-03-05||100|500|90|0.6|10|499.9|70|0.4|00000001|D|90|",
                                                 "2012-03-05|5|100|500|90|0.6|10|499.9|70|0.4|00000001|H|90|",
                                                 "2012-03-05|6|100|500|90|0.6|10|499.9|70|0.4|00000001|H|90|"};
    QTest::newRow("generation 2") << "rk52m_gen2.txt"
                                  << "00022222"
                                  << "2.1"
                                  << QStringList{"2012-03-05|23|100|500|90|0.6|10|496|70|0.4|00000001|D|90|",
                                                 "2012-03-05|5|100|500|90|0.6|10|496|70|0.4|00000001|H|90|",
                                                 "2012-03-05|6|100|500|90|0.6|10|496|70|0.4|00000001|H|90|"};
    QTest::newRow("generation 3") << "rk52m_gen3.txt"
                                  << "00033333"
                                  << "3.4"
                                  << QStringList{"2012-03-05|23|100|500|90|0.6|10|496|70|0.4|00000001|D|90|123.4|",
                                                 "2012-03-05|5|100|500|90|0.6|10|496|70|0.4|00000001|H|90|123.4|",
                                                 "2012-03-05|6|100|500|90|0.6|10|496|70|0.4|00000001|H|90|123.4|"};
}

void tst_Import::goldenFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, zavnom);
    QFETCH(QString, nvers);
    QFETCH(QStringList, rows);
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();

    // The fixed today lies after every day in the files, so none of their rows counts as today's
    // when merging.
    const ImportOutcome out = ImportDataFile(kData + QLatin1Char('/') + file, QDate(2026, 1, 1));
    QCOMPARE(out.message, QString());
    QCOMPARE(int(out.status), int(ImportStatus::Written));
    QCOMPARE(out.rows, 3);
    QCOMPARE(tableRowTexts("rk" + zavnom), rows);
    // The import's working table must not be left behind.
    QVERIFY(!db::Database::tableExists("tmp"));
    QVERIFY(messages.texts.isEmpty());

    // Meter and subscriber; the name and address come from code page 1251.
    {
        QSqlQuery m = db::Database::exec("select zavnom, vnar, variant, nvers, TCW, flag from shetchik");
        QVERIFY(m.next());
        QCOMPARE(QStringList({m.value(0).toString(), m.value(1).toString(), m.value(2).toString(),
                              m.value(3).toString(), m.value(4).toString(), m.value(5).toString()}),
                 QStringList({zavnom, "001234", "01", nvers, "05", "9C"}));
        QVERIFY(!m.next());
        QSqlQuery a = db::Database::exec("select name, adress, zavnom, nomer, port, modem, kc, nomerks from abonent");
        QVERIFY(a.next());
        QCOMPARE(a.value(0).toString(), QStringLiteral("Школа №5"));
        QCOMPARE(a.value(1).toString(), QStringLiteral("ул. Ленина, 1"));
        QCOMPARE(a.value(2).toString(), zavnom);
        QCOMPARE(a.value(3).toInt(), 7);
        // A new subscriber gets COM1, no modem, no collector and collector number 0.
        QCOMPARE(a.value(4).toString(), QStringLiteral("COM1"));
        QVERIFY(!db::asBool(a.value(5)) && !db::asBool(a.value(6)));
        QCOMPARE(a.value(7).toInt(), 0);
    }

    // The same file again adds nothing.
    const ImportOutcome again = ImportDataFile(kData + QLatin1Char('/') + file, QDate(2026, 1, 1));
    QCOMPARE(again.message, QString());
    QCOMPARE(int(again.status), int(ImportStatus::Written));
    QCOMPARE(tableRowTexts("rk" + zavnom), rows);
    QCOMPARE(rowCount("abonent"), 1);
}

void tst_Import::flowScaleCodes_data()
{
    QTest::addColumn<QString>("du1"); // lines 7 and 8 of the golden version-1 file
    QTest::addColumn<QString>("du2");
    // Q1|M1|Q2|M2|dQ of the daily row.
    QTest::addColumn<QString>("daily"); // Q1|M1|Q2|M2|dQ of the daily row
    QTest::addColumn<QString>("codes"); // du1|du2 of the meter row, stored before as 7|9

    // The record holds the counts Q1 1000, M1 5000, Q2 100, M2 4999.
    QTest::newRow("earlier installation: tenths, codes kept") << "du1=00"
                                                              << "du2=00"
                                                              << "100|500|10|499.9|90"
                                                              << "7|9";
    // Code 0x32 puts channel 1 in tenths (1000 gives 100) and 0x14 puts channel 2 in hundredths:
    // 100 gives 1 and 4999 gives 49.99, so dQ = 99.
    QTest::newRow("codes 50 and 20: tenths and hundredths") << "du1=0x32"
                                                            << "du2=0x14"
                                                            << "100|500|1|49.99|99"
                                                            << "50|20";
    // Code 0x51 gives units on channel 1 (1000 and 5000) and 0x64 tenths on channel 2, so dQ =
    // 1000 − 10 = 990.
    QTest::newRow("codes 81 and 100: units and tenths") << "du1=0x51"
                                                        << "du2=0x64"
                                                        << "1000|5000|10|499.9|990"
                                                        << "81|100";
    // 0x14 scales only channel 1 to 10 and 50; the bare du2=00 keeps channel 2 in tenths and the
    // stored code 9, and equal heats give dQ 0.
    QTest::newRow("a code for channel 1 only") << "du1=0x14"
                                               << "du2=00"
                                               << "10|50|10|499.9|0"
                                               << "20|9";
    // Unlike the bare "00", "0x00" is a code: channel 1 gets hundredths and 0 is stored, while the
    // missing du2 line keeps the stored 9.
    QTest::newRow("no du2 line") << "du1=0x00"
                                 << ""
                                 << "10|50|10|499.9|0"
                                 << "0|9";
}

// The poll writes the meter's codes as "0x" and two hex digits; the daily
// rows of such a file are scaled as the poll scales them, the hourly rows
// stay in tenths. The bare "du1=00" of earlier installations reads as ever.
void tst_Import::flowScaleCodes()
{
    QFETCH(QString, du1);
    QFETCH(QString, du2);
    QFETCH(QString, daily);
    QFETCH(QString, codes);
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    // A meter row with codes 7 and 9 already exists, so the test can see which codes the import
    // overwrites and which it keeps.
    db::Database::exec("insert into shetchik (zavnom, du1, du2) values ('00011111', 7, 9)");
    QStringList lines = fileLines("rk52m_gen1.txt");
    lines[7] = du1;
    lines[8] = du2;
    const ImportOutcome out = ImportDataFile(writeFile(folder.path(), "f.txt", lines), QDate(2026, 1, 1));
    QCOMPARE(out.message, QString());
    // Only the daily row depends on the codes; both hourly rows stay in tenths.
    QCOMPARE(tableRowTexts("rk00011111"),
             (QStringList{QStringLiteral("2012-03-05||%1|90|0.6|%2|70|0.4|00000001|D|%3|")
                              .arg(daily.section('|', 0, 1), daily.section('|', 2, 3), daily.section('|', 4, 4)),
                          "2012-03-05|5|100|500|90|0.6|10|499.9|70|0.4|00000001|H|90|",
                          "2012-03-05|6|100|500|90|0.6|10|499.9|70|0.4|00000001|H|90|"}));
    QSqlQuery m = db::Database::exec("select du1, du2 from shetchik");
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toString() + '|' + m.value(1).toString(), codes);
}

void tst_Import::malformedFiles_data()
{
    QTest::addColumn<int>("line");        // line of the golden version-2 file to change (from 0)
    QTest::addColumn<QString>("text");    // its new text; "<cut>" ends the file before it
    QTest::addColumn<QString>("message"); // what the operator reads, before the file and line
    QTest::addColumn<int>("reported");    // line named in the message, from 1

    QTest::newRow("too few lines") << 9 << "<cut>"
                                   << "Нет необходимых записей в файле" << 10;
    QTest::newRow("no factory number") << 2 << "Count 00022222"
                                       << "Не обнаружен заводской номер" << 3;
    QTest::newRow("7-digit factory number") << 2 << "Count RK-52 0022222"
                                            << "Неверный заводской номер:  0022222" << 3;
    // A factory number is refused unless it is eight digits, so a path-like value never names a
    // table.
    QTest::newRow("factory number as a path") << 2 << "Count RK-52 ../../x1"
                                              << "Неверный заводской номер: ../../x1" << 3;
    QTest::newRow("no network number") << 5 << "abonent 07"
                                       << "Не обнаружен № абонента" << 6;
    QTest::newRow("network number -1") << 5 << "Number abonent -1"
                                       << "файл поврежден" << 6;
    QTest::newRow("no operating time") << 3 << "Time 001234"
                                       << "Не обнаружено время наработки" << 4;
    QTest::newRow("variant not a number") << 4 << "Variant Heat x1"
                                          << "Файл поврежден" << 5;
    QTest::newRow("no version") << 6 << "2.1"
                                << "Не обнаружен номер версии прибора" << 7;
    QTest::newRow("version not a number") << 6 << "Version 2,x"
                                          << "Ошибочный номер версии прибора" << 7;
    QTest::newRow("no du1") << 7 << "du=00"
                            << "Не извнстен du1" << 8;
    QTest::newRow("du1 not hex") << 7 << "du1=0G"
                                 << "Ошибочный du1" << 8;
    QTest::newRow("du2 not hex") << 8 << "du2=G0"
                                 << "Ошибочный du2" << 9;
    QTest::newRow("no TCW") << 9 << "T 05"
                            << "Ошибка в файле" << 10;
    QTest::newRow("no flag") << 10 << "9C"
                             << "Ошибка в файле" << 11;
    QTest::newRow("no section marker") << 11 << "archiv"
                                       << "Не известен тип архива" << 12;
    QTest::newRow("version nan") << 6 << "Version nan"
                                 << "Ошибочный номер версии прибора" << 7;
    QTest::newRow("version inf") << 6 << "Version inf"
                                 << "Ошибочный номер версии прибора" << 7;
    QTest::newRow("no calendar date") << 12 << "32.13.2012"
                                      << "Неверная дата: 32.13.2012" << 13;
    QTest::newRow("year not four digits") << 16 << "05.03.-012"
                                          << "Неверная дата: 05.03.-012" << 18;
}

void tst_Import::malformedFiles()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, reported);
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();

    QStringList lines = fileLines("rk52m_gen2.txt");
    // The golden file's 23 lines bound the indices used by the rows.
    QCOMPARE(lines.size(), 23);
    if (text == QLatin1String("<cut>"))
        lines = lines.mid(0, line);
    else
        lines[line] = text;
    const QString path = writeFile(folder.path(), "bad.txt", lines);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file's bytes are kept so the test can check that a refused import leaves the file
    // unchanged.
    const QByteArray before = f.readAll();
    f.close();

    const ImportOutcome out = ImportDataFile(path);
    QCOMPARE(int(out.status), int(ImportStatus::Refused));
    // The message is followed by the file path and the 1-based line number.
    QCOMPARE(out.message, message + "\nФайл: " + path + "\nСтрока: " + QString::number(reported));
    // Nothing changed.
    QCOMPARE(rowCount("abonent"), 0);
    QCOMPARE(rowCount("shetchik"), 0);
    QCOMPARE(rowCount("rk00022222"), -1);
    QCOMPARE(rowCount("tmp"), -1);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // A refusal reaches the caller through the outcome only; nothing is shown on screen.
    QVERIFY(messages.texts.isEmpty());
}

// In version 1 a field that is not hexadecimal refuses the whole file.
void tst_Import::versionOneFieldNotHex()
{
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    QStringList lines = fileLines("rk52m_gen1.txt");
    lines[19] = withChars(lines[19], 19, "G0");
    const QString path = writeFile(folder.path(), "bad.txt", lines);
    const ImportOutcome out = ImportDataFile(path);
    QCOMPARE(int(out.status), int(ImportStatus::Refused));
    QCOMPARE(out.message, "Ошибка при преобразование числа(t1)\nстрока: 03G0\nФайл: " + path + "\nСтрока: 20");
    QCOMPARE(rowCount("shetchik"), 0);
    QCOMPARE(rowCount("rk00011111"), -1);
    QVERIFY(messages.texts.isEmpty());
}

void tst_Import::failedWriteRollsBack()
{
    TempDataFolder folder;
    RecordingMessages messages;
    db::Database::createIfMissing("shetchik", TDataModule1::shetchikDef());
    // A subscriber table without the network number: the insert fails after
    // the meter row was written.
    db::Database::exec("create table abonent (name varchar(40), adress varchar(40), zavnom varchar(10))");
    const ImportOutcome out = ImportDataFile(kData + "/rk52m_gen2.txt");
    QCOMPARE(int(out.status), int(ImportStatus::Refused));
    QVERIFY(out.message.startsWith("Ошибка записи параметров теплоснабжения \n  в базу данных  \n"));
    QVERIFY(out.message.contains("rk52m_gen2.txt"));
    // The meter row written before the failing insert is gone, so the meter and the subscriber are
    // written in one transaction.
    QCOMPARE(rowCount("shetchik"), 0);
    QCOMPARE(rowCount("abonent"), 0);
    QCOMPARE(rowCount("rk00022222"), -1);
}

void tst_Import::rejectedGroupsAreSkipped()
{
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    QStringList lines = fileLines("rk52m_gen2.txt");
    // A rejected version-2 group is skipped with a shown message while the file is still written,
    // unlike the version-1 case that refuses the whole file.
    lines[18] = withChars(lines[18], 3, "C8860000"); // hour 5: negative Q1
    const ImportOutcome out = ImportDataFile(writeFile(folder.path(), "f.txt", lines));
    QCOMPARE(int(out.status), int(ImportStatus::Written));
    QCOMPARE(messages.texts, QStringList{"Ошибка в расчете Q1 за число 2012.03.05\nСтрока: 19"});
    QCOMPARE(rowCount("rk00022222"), 2);
    // Of the hourly rows only hour 6 is left; the daily row makes the second row.
    QCOMPARE(db::Database::scalar("select thour from rk00022222 where type='H'")->toInt(), 6);
}

void tst_Import::fileBelowVersionOneHasNoRows()
{
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    QStringList lines = fileLines("rk52m_gen1.txt");
    lines[6] = "Version 0.9";
    // A version below 1 has no record lines, so the walk reads nothing; the status is Empty.
    const ImportOutcome out = ImportDataFile(writeFile(folder.path(), "f.txt", lines));
    QCOMPARE(int(out.status), int(ImportStatus::Empty));
    QCOMPARE(rowCount("rk00011111"), 0);
    // Even then the archive table is created with the V column, and the meter row is written.
    QCOMPARE(db::Database::columns("rk00011111").contains("V"), true);
    QCOMPARE(rowCount("shetchik"), 1);
}

void tst_Import::ownership()
{
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    const QString path = kData + "/rk52m_gen2.txt";
    db::Database::exec("insert into abonent (name, adress, zavnom) values (?, ?, ?)",
                       {"Больница", "пр. Мира, 3", "00022222"});
    ImportOutcome out = ImportDataFile(path);
    QCOMPARE(int(out.status), int(ImportStatus::Refused));
    QCOMPARE(out.message,
             QStringLiteral("счётчик с номером : 00022222 записан у абонента Больница\nc адресом пр. Мира, "
                            "3. \nиз файла прочитан абонент  Школа №5 \nадресс ул. Ленина, 1 \n"
                            "Несоответствие данных !!!"));
    // The refused file records no meter either.
    QCOMPARE(rowCount("shetchik"), 0);
    QCOMPARE(rowCount("rk00022222"), -1);

    // A stored name that holds the file's name with more after it passes.
    db::Database::exec("update abonent set name=?, adress=?", {"Школа №5 корпус 2", "ул. Ленина, 1"});
    out = ImportDataFile(path);
    QCOMPARE(int(out.status), int(ImportStatus::Written));
    QCOMPARE(rowCount("abonent"), 2); // the file's subscriber is a new row
}

void tst_Import::knownSubscriberKeepsConnection()
{
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    // A stored subscriber with the file's name and address but no factory number.
    db::Database::exec("insert into abonent (name, adress, zavnom, nomer, port, modem, kc, nomerks, telephone) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {"Школа №5", "ул. Ленина, 1", "", 1, "COM3", true, true, 5, "123"});
    QCOMPARE(int(ImportDataFile(kData + "/rk52m_gen3.txt").status), int(ImportStatus::Written));
    QSqlQuery a = db::Database::exec("select zavnom, nomer, port, modem, kc, nomerks, telephone from abonent");
    QVERIFY(a.next());
    // The import fills in the factory number and network number but keeps the stored port, modem,
    // collector and collector number; it adds no second row.
    QCOMPARE(a.value(0).toString(), QStringLiteral("00033333"));
    QCOMPARE(a.value(1).toInt(), 7);
    QCOMPARE(a.value(2).toString(), QStringLiteral("COM3"));
    QVERIFY(db::asBool(a.value(3)) && db::asBool(a.value(4)));
    QCOMPARE(a.value(5).toInt(), 5);
    QVERIFY(!a.next());
}

void tst_Import::hourlySectionFirst()
{
    TempDataFolder folder;
    RecordingMessages messages;
    prepareTables();
    QStringList lines = fileLines("rk52m_gen3.txt");
    lines = lines.mid(0, 11) + lines.mid(15); // drop the daily section
    // A second group for hour 6, with error byte 02 instead of 01.
    lines << "05.03.2012"
          << "час:06" << withChars(kV3, 63, "02").left(32) << withChars(kV3, 63, "02").mid(32);
    QCOMPARE(int(ImportDataFile(writeFile(folder.path(), "f.txt", lines)).status), int(ImportStatus::Written));
    // Hour 6 came twice: the later group counts.
    QCOMPARE(db::Database::scalar("select err from rk00033333 where thour=6")->toString(), QStringLiteral("00000010"));
    QCOMPARE(rowCount("rk00033333"), 2);
}

// ---- merge ------------------------------------------------------------------

namespace {
// A compact row: "D 05" (daily, day 5 of March 2012), "H 05 3" (hourly, hour 3),
// then "=Q1" for its heat.
struct RowCase {
    QString type;
    QDate date;
    QVariant hour;
    double q1;
};
// "D 05 =1" gives type D on day 5 with no hour and Q1 1; "H 05 3 =2" adds hour 3; a missing "="
// part leaves Q1 at 0.
RowCase rowCase(const QString &s)
{
    const QStringList p = s.split(' ');
    RowCase r{p[0], QDate(2012, 3, p[1].toInt()), {}, 0};
    if (p.size() > 2 && !p[2].startsWith('='))
        r.hour = p[2].toInt();
    r.q1 = p.last().startsWith('=') ? p.last().mid(1).toDouble() : 0;
    return r;
}
// The inverse of rowCase; daily rows print no hour even when one is stored, so stored and merged
// rows compare as text.
QString specText(const QString &type, const QDate &date, const QVariant &hour, double q1)
{
    return QStringLiteral("%1 %2%3 =%4")
        .arg(type, QString::number(date.day()).rightJustified(2, '0'),
             hour.isNull() || type == "D" ? QString() : " " + hour.toString(), QString::number(q1));
}
} // namespace

void tst_Import::merge_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("expected");
    // Today is 10.03.2012 in these cases.
    QTest::newRow("new days") << QStringList{"D 01 =1"} << QStringList{"D 02 =2", "H 02 1 =2"}
                              << QStringList{"D 01 =1", "D 02 =2", "H 02 1 =2"};
    // A day already stored keeps its stored row; only new days come from the file.
    QTest::newRow("overlapping days keep the stored rows")
        << QStringList{"D 01 =1", "D 02 =1"} << QStringList{"D 02 =2", "D 03 =2"}
        << QStringList{"D 01 =1", "D 02 =1", "D 03 =2"};
    // Hourly rows merge by hour: stored hours stay, hours the file adds are inserted.
    QTest::newRow("a partial hourly day gets its missing hours")
        << QStringList{"H 05 1 =1", "H 05 2 =1", "H 05 3 =1"}
        << QStringList{"H 05 1 =2", "H 05 2 =2", "H 05 3 =2", "H 05 4 =2", "H 05 24 =2"}
        << QStringList{"H 05 1 =1", "H 05 2 =1", "H 05 3 =1", "H 05 4 =2", "H 05 24 =2"};
    QTest::newRow("daily day without hourly rows gets them")
        << QStringList{"D 05 =1"} << QStringList{"H 05 7 =2"} << QStringList{"D 05 =1", "H 05 7 =2"};
    // On the day passed as today, the file's rows replace the stored rows at the same hour; stored
    // hours the file does not bring stay.
    QTest::newRow("today's rows are replaced, only those the file brings")
        << QStringList{"D 10 =1", "H 10 1 =1", "H 10 2 =1"} << QStringList{"H 10 2 =2", "H 10 3 =2"}
        << QStringList{"D 10 =1", "H 10 1 =1", "H 10 2 =2", "H 10 3 =2"};
    // Only the row for today is replaced; the stored row for the day before stays.
    QTest::newRow("today's daily row replaced")
        << QStringList{"D 10 =1", "D 09 =1"} << QStringList{"D 10 =2", "D 09 =2"} << QStringList{"D 09 =1", "D 10 =2"};
}

void tst_Import::merge()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, file);
    QFETCH(QStringList, expected);
    TempDataFolder folder;
    const QString zavnom = QStringLiteral("00044444");
    // The archive table uses the old layout; the rows are merged with the definition for file
    // version 2.1.
    db::Database::createTable(db::archiveTableName(zavnom), TDataModule1::archiveOldDef());
    for (const QString &s : stored) {
        const RowCase r = rowCase(s);
        // Every stored row gets Qk1 = 7, so a row the merge writes can be told apart by its null
        // Qk1.
        db::Database::exec("insert into rk00044444 (tdate, thour, type, Q1, Qk1) values (?, ?, ?, ?, 7)",
                           {r.date, r.hour, r.type, r.q1});
    }
    QVector<ImportedRow> rows;
    for (const QString &s : file) {
        const RowCase r = rowCase(s);
        ImportedRow row;
        row.tdate = r.date;
        row.thour = r.hour;
        row.type = r.type;
        row.Q1 = r.q1;
        row.err = "00000000";
        rows << row;
    }
    {
        // The merge runs inside a transaction committed before the table is read back.
        db::Transaction tx;
        MergeRowsIntoArchive(rows, archiveDefForFileVersion(2.1f), zavnom, QDate(2012, 3, 10));
        tx.commit();
    }
    QStringList got;
    // Sorted by type first, so daily rows come before hourly ones, as in the expected lists.
    QSqlQuery q = db::Database::exec("select type, tdate, thour, Q1, Qk1 from rk00044444 order by type, tdate, thour");
    while (q.next()) {
        got << specText(q.value(0).toString(), db::asDate(q.value(1)), q.value(2), q.value(3).toDouble());
        // Rows the file did not replace keep what the heat correction wrote.
        QCOMPARE(q.value(4).isNull(), file.contains(got.last()) && !stored.contains(got.last()));
    }
    QCOMPARE(got, expected);
}

QTEST_MAIN(tst_Import)
#include "tst_import.moc"
