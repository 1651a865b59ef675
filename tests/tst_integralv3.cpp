// Integral values of meters of version 3.0 and later into "S" + factory number.

#include "exchangehoststub.h"
#include "fakeexchange.h"
#include "integralrows.h"
#include "link/integralv3.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "pollscenario.h"
#include "testsupport.h"
#include "tools/meterimage_gen3.h"

#include <QTest>

namespace {
// Every helper below and each test read rows back from this one table, so its digits must stay
// equal to the first field passed in request().
const QString kTable = QStringLiteral("S12345678");

// The shared register set; tests that need a variant copy it and change single fields
// (nearTwentyMillion, nothingWritten) before building a Rig from the copy.
IntegralsV3 scenario() { return pollscenario::integrals(); }

// Always addresses network number 5, the Rig's default, so a Rig built with another number
// (silentMeter) stays silent. The fourth field is kc, which withoutEcho flips. The last field is
// what the stored row holds in "nar".
IntegralRequest request(int version) { return {"12345678", 5, false, version, "012345"}; }

// The default date is the day every successful read in these tests stores its row under.
QVariantMap storedRow(const QDate &date = QDate(2023, 5, 17)) { return integralRow(kTable, date); }

int rowCount() { return integralRowCount(kTable); }

// A meter holding the scenario's registers, a fresh database and a host.
struct Rig {
    // Members are built in declaration order, so memory exists before link takes it and the
    // temporary folder exists before anything touches the database. The registers are written
    // after link is built, into the same memory it answers from.
    explicit Rig(const IntegralsV3 &values = scenario(), int nomer = 5) : link(memory, nomer)
    {
        writeIntegralsV3(memory, values);
    }
    // One full read through the rig's link and host; true only when the row was stored.
    bool read(int version) { return readAndStore(ReadIntegralValuesV3(link, host, request(version))); }
    TempDataFolder folder;
    RecordingMessages messages;
    MeterMemory memory;
    FakeMeterExchange link;
    ExchangeHostStub host;
};
} // namespace

class tst_IntegralV3 : public QObject {
    Q_OBJECT
private slots:
    // A successful read leaves the short date format at dd.mm.yyyy, while a failed one leaves it
    // at yyyy.mm.dd, so every test must start from the program defaults for those checks to mean
    // anything.
    void init() { Formats::resetToProgramDefaults(); }

    void readAndStored_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("requests");
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        // Version 3.9 reads the millions counters as well, two requests more than 3.5. With 3
        // millions for M1, 1234.5 becomes 3001234.5.
        QTest::newRow("3.9 with millions") << 39 << 13 << 3001234.5 << 1001200.75;
        QTest::newRow("3.5 without") << 35 << 11 << 1234.5 << 1200.75;
    }
    void readAndStored()
    {
        QFETCH(int, version);
        QFETCH(int, requests);
        QFETCH(double, m1);
        QFETCH(double, m2);
        Rig rig;
        QVERIFY(rig.read(version));
        QCOMPARE(rig.link.requests.size(), requests);
        QCOMPARE(rig.link.requests.value(2), QStringLiteral(" @050029K"));
        // A 3.5 read makes only 11 requests, indices 0 to 10, so value(11) yields an empty string.
        // From 3.7 on, index 11 holds this J request.
        QCOMPARE(rig.link.requests.value(11), version >= 37 ? QStringLiteral(" @0500F4J") : QString());
        // One host step per request sent.
        QCOMPARE(rig.host.steps, requests);
        const QVariantMap row = storedRow();
        QCOMPARE(row["nar"].toString(), QStringLiteral("012345"));
        QCOMPARE(row["Q1"].toDouble(), 456.25);
        QCOMPARE(row["M1"].toDouble(), m1);
        QCOMPARE(row["Q2"].toDouble(), 300.5);
        QCOMPARE(row["M2"].toDouble(), m2);
        QCOMPARE(row["V"].toDouble(), 100.0);
        // Month and two-digit year of the read date 2023-05-17.
        QCOMPARE(row["mes"].toString(), QStringLiteral("05.23"));
        QVERIFY(rig.messages.texts.isEmpty());
        QCOMPARE(Formats::shortDateFormat(), QStringLiteral("dd.mm.yyyy"));
    }

    void nearTwentyMillion()
    {
        IntegralsV3 v = scenario();
        v.M1 = 12345.678f;
        v.millionsM1 = 20;
        Rig rig(v);
        QVERIFY(rig.read(39));
        // 20,000,000 + 12345.678 is 20,012,345.678. In single precision, values near twenty
        // million come in steps of 2, and the nearest one is 20012346.
        QCOMPARE(storedRow()["M1"].toDouble(), 20012346.0);
    }

    // A value not read is null in the row, never a number; a mass without
    // its millions counter is not known either.
    void valueNotRead_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("column");
        QTest::newRow("M1") << 0x29 << "M1";
        QTest::newRow("Q2") << 0x2C << "Q2";
        // 0xF6 is read for M2's millions; spoiling only it must still leave M2 null.
        QTest::newRow("millions of M2") << 0xF6 << "M2";
    }
    void valueNotRead()
    {
        QFETCH(int, address);
        QFETCH(QString, column);
        Rig rig;
        // The fake meter spoils its reply at these addresses, so the value there is not read.
        rig.link.garble({address});
        QVERIFY(rig.read(39));
        const QVariantMap row = storedRow();
        QVERIFY(row[column].isNull());
        QCOMPARE(row["Q1"].toDouble(), 456.25);
        // Twelve steps, one fewer than the thirteen of a clean 3.9 read.
        QCOMPARE(rig.host.steps, 12);
    }

    void nothingWritten_data()
    {
        QTest::addColumn<QList<int>>("skipped");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        const QString dateMessage = "Ощибка при чтении текущей даты из прибора!!";
        const QString volumeMessage = "Интегральные параметры не записались, объём отрицательный!!!";
        QTest::newRow("volume not read") << QList<int>{0x2D} << QDate(2023, 5, 17) << volumeMessage;
        QTest::newRow("date not read") << QList<int>{0x31} << QDate(2023, 5, 17) << dateMessage;
        // With both spoiled, only the date message appears, so the date is checked first.
        QTest::newRow("both: the date first") << QList<int>{0x31, 0x2D} << QDate(2023, 5, 17) << dateMessage;
        // Nothing is spoiled here; the invalid date alone still refuses the row.
        QTest::newRow("no date in the meter") << QList<int>{} << QDate() << dateMessage;
    }
    void nothingWritten()
    {
        QFETCH(QList<int>, skipped);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        IntegralsV3 v = scenario();
        v.date = date; // an invalid date leaves day 00, month 00
        Rig rig(v);
        rig.link.garble(skipped);
        QVERIFY(!rig.read(39));
        QCOMPARE(rig.messages.texts, QStringList{message});
        // A refused read must not even create the table.
        QVERIFY(!db::Database::tableExists(kTable));
        QCOMPARE(Formats::shortDateFormat(), QStringLiteral("yyyy.mm.dd"));
    }

    void rowOfTheDayReplaced()
    {
        Rig rig;
        QVERIFY(rig.read(39));
        db::Database::exec("insert into " + db::quoted(kTable) + " (tdate, M1) values (?, 1)", {QDate(2023, 5, 16)});
        db::Database::exec("insert into " + db::quoted(kTable) + " (tdate, M1) values (?, 1)", {QDate(2023, 5, 17)});
        QVERIFY(rig.read(39));
        // One row for the 16th plus one for the 17th. Both earlier rows of the 17th, the first
        // read's own and the inserted one, were replaced by the new row.
        QCOMPARE(rowCount(), 2);
        QCOMPARE(storedRow()["M1"].toDouble(), 3001234.5);
        // A failing insert keeps the day's earlier row.
        db::Database::exec("create trigger refuse before insert on " + db::quoted(kTable) +
                           " begin select raise(abort, 'refused'); end");
        // The trigger aborts every insert into the table, so this read cannot store its row.
        QVERIFY(!rig.read(39));
        QCOMPARE(rig.messages.texts,
                 QStringList{"Интегральные параметры не записались  в базу данных, прочитайте ещё раз !!!!"});
        QCOMPARE(rowCount(), 2);
        QCOMPARE(storedRow()["M1"].toDouble(), 3001234.5);
    }

    void silentMeter()
    {
        // The meter answers only to number 6 while each request addresses 5.
        Rig rig(scenario(), 6); // another network number: no answer
        // The first "repeat?" question is answered yes, so the poll retries once, and two
        // identical messages are recorded.
        rig.messages.answers = {true};
        QVERIFY(!rig.read(39));
        QCOMPARE(rig.link.requests.size(), 13);
        QCOMPARE(rig.link.requests.last(), QStringLiteral(" @050018K"));
        QCOMPARE(rig.messages.texts, QStringList(2, "Ошибка в обмене с РК52 с номером 5 !\r\r    Повторить ? "));
        QVERIFY(!db::Database::tableExists(kTable));
    }

    void withoutEcho()
    {
        Rig rig;
        IntegralRequest r = request(39);
        r.kc = true;
        // Same read as Rig::read but with the changed request.
        QVERIFY(readAndStore(ReadIntegralValuesV3(rig.link, rig.host, r)));
        QCOMPARE(storedRow()["Q1"].toDouble(), 456.25);
    }
};

// A core application only; nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_IntegralV3)
#include "tst_integralv3.moc"
