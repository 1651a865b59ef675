// Daily and hourly archive readers of meters of version 3.0 and later,
// through an in-process meter.

#include "archive/archivev3.h"
#include "fakeexchange.h"
#include "platform/database.h"
#include "readerhoststub.h"
#include "scratchrows.h"
#include "testsupport.h"
#include "tools/meterimage_gen3.h"

#include <QTest>

namespace {
// The record of the daily worked example (15 March 2012).
const QString kDailyExample = QString("12 09 48 83 00 00 14 83 00 00 48 86 00 00 45 86"
                                      " 00 00 20 03 26 02 2D 1E 50 81 00 00 D2 04 00 00")
                                  .remove(' ');
// The record of the hourly worked example (hour 7 of 15 June 2012).
const QString kHourlyExample = QString("62 07 48 83 00 00 10 81 00 00 48 86 00 00 44 86"
                                       " 00 00 BF 02 C3 01 2D 1F 24 83 00 00 7B 00 00 00")
                                   .remove(' ');

// Every reading built here carries 5 and false as the first two members of ReadingContext. Only
// TP, TV and the variant change, and the defaults 0, 0 and 1 are what every test that passes no
// context reads with.
ReadingContext context(int TP = 0, int TV = 0, int variant = 1) { return {5, false, TP, TV, variant}; }
} // namespace

// Each slot starts from the state init() rebuilds, so memory images, host records and scratch rows
// written by one test never reach the next.
class tst_ArchiveReaders : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessages> m_messages;
    // FakeMeterExchange answers from this meter image, so a test must write its records here
    // before it builds the link.
    MeterMemory m_memory;
    // Records what the reader reports: status lines, steps, progress and hourlyDoneCalls. Its
    // first and last fields bound the hours the hourly reader walks. Once its stop flag is set,
    // the reader ends with Stopped and clears the flag again.
    ReaderHostStub m_host;
    // Collects the data-file lines the reader writes: a date line, then an hour line for hourly
    // records, then the record's hex text in two halves of 32 characters.
    QStringList m_buffer;

    // Each call makes a new AtmpTable handle and ArchiveReading. The rows they insert are checked
    // later through the static AtmpTable::rows(), so the rows outlive the local handle.
    ReadOutcome readDaily(FakeMeterExchange &link, const QDate &first, const QDate &last,
                          const ReadingContext &c = context())
    {
        AtmpTable rows;
        return ArchiveReading(link, m_host, rows, c).read(DailyFormatV3(), "D", first, last, m_buffer);
    }
    ReadOutcome readHourly(FakeMeterExchange &link, const QDate &first, const QDate &last,
                           const ReadingContext &c = context())
    {
        AtmpTable rows;
        return ArchiveReading(link, m_host, rows, c).read(HourlyFormatV3(), "H", first, last, m_buffer);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TempDataFolder>();
        m_messages = std::make_unique<RecordingMessages>();
        m_memory = MeterMemory();
        m_host = ReaderHostStub();
        m_buffer.clear();
        // Resets the scratch rows before every test, so the rows seen through AtmpTable::rows()
        // hold only what that test read.
        AtmpTable::prepare(37);
    }
    void cleanup()
    {
        m_messages.reset();
        m_folder.reset();
    }

    void dailyWorkedExample_data()
    {
        QTest::addColumn<int>("TP");
        QTest::addColumn<int>("TV");
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        // With TP 0 the raw M1 100 and M2 98.5 are kept. With TP 1 their gap of 1.5 is 1.5 % of
        // M1, inside the TV of 2, so both become the mean 99.25.
        QTest::newRow("imbalance control off") << 0 << 0 << 100.0 << 98.5;
        QTest::newRow("imbalance within 2 %") << 1 << 2 << 99.25 << 99.25;
    }
    void dailyWorkedExample()
    {
        QFETCH(int, TP);
        QFETCH(int, TV);
        QFETCH(double, m1);
        QFETCH(double, m2);
        const QDate d(2012, 3, 15);
        // The example record goes to the address the reader asks for on this date, as the first
        // expected request shows; the rest of the image stays empty.
        m_memory.writeHex(0x19C0, kDailyExample);
        FakeMeterExchange link(m_memory);
        QCOMPARE(readDaily(link, d, d, context(TP, TV)), ReadOutcome::Completed);
        // A record is fetched as two requests, one for each half, and each half later appears as
        // its own hex line in m_buffer.
        QCOMPARE(link.requests, (QStringList{" @0519C0J", " @0519D0J"}));
        // The date line is written dd.MM.yyyy, while the status below uses yyyy.MM.dd.
        QCOMPARE(m_buffer, (QStringList{"15.03.2012", kDailyExample.left(32), kDailyExample.mid(32)}));
        const QVariantMap row = onlyRow();
        QCOMPARE(row["tdate"].toDate(), d);
        QCOMPARE(row["thour"].toInt(), 9);
        QCOMPARE(row["Q1"].toDouble(), 12.5);
        QCOMPARE(row["M1"].toDouble(), m1);
        QCOMPARE(row["T1"].toDouble(), 80.0);
        QCOMPARE(row["P1"].toDouble(), 0.45);
        QCOMPARE(row["Q2"].toDouble(), 9.25);
        QCOMPARE(row["M2"].toDouble(), m2);
        QCOMPARE(row["T2"].toDouble(), 55.0);
        QCOMPARE(row["P2"].toDouble(), 0.3);
        QCOMPARE(row["err"].toString(), QStringLiteral("00000000"));
        QCOMPARE(row["type"].toString(), QStringLiteral("D"));
        QCOMPARE(row["Qk"].toDouble(), 3.25);
        QCOMPARE(row["V"].toDouble(), 123.4);
        // This reader leaves Qk1 null while it fills Qk.
        QVERIFY(row["Qk1"].isNull());
        QCOMPARE(m_host.statuses, QStringList{"прочитана информация за  2012.03.15."});
        // One step for the one date read, and progress is back at 0 once the reading ends.
        QCOMPARE(m_host.steps, 1);
        QCOMPARE(m_host.progress, 0);
    }

    void hourlyWorkedExample_data()
    {
        QTest::addColumn<int>("TP");
        QTest::addColumn<double>("mass");
        QTest::newRow("imbalance control off") << 0 << 100.0;
        QTest::newRow("imbalance within 3 %") << 1 << 99.0;
    }
    void hourlyWorkedExample()
    {
        QFETCH(int, TP);
        QFETCH(double, mass);
        const QDate d(2012, 6, 15);
        m_memory.writeHex(hourlyAddressV3(15, 7), kHourlyExample);
        // first and last are both 7, so hour 7 is the only hour of the day requested.
        m_host.first = m_host.last = 7;
        FakeMeterExchange link(m_memory);
        QCOMPARE(readHourly(link, d, d, context(TP, 3)), ReadOutcome::Completed);
        QCOMPARE(link.requests, (QStringList{" @05BAC0J", " @05BAD0J"}));
        // Hourly lines put an hour line, with a two-digit hour, between the date line and the two
        // hex halves.
        QCOMPARE(m_buffer, (QStringList{"15.06.2012", "час:07", kHourlyExample.left(32), kHourlyExample.mid(32)}));
        const QVariantMap row = onlyRow();
        QCOMPARE(row["thour"].toInt(), 7);
        QCOMPARE(row["Q1"].toDouble(), 12.5);
        QCOMPARE(row["Q2"].toDouble(), 2.25);
        QCOMPARE(row["M1"].toDouble(), mass);
        // With TP 0, M2 keeps its raw 98. With TP 1 the gap of 2 is 2 % of M1, inside the TV of 3,
        // so both values become 99.
        QCOMPARE(row["M2"].toDouble(), TP ? mass : 98.0);
        QCOMPARE(row["T1"].toDouble(), 70.3);
        QCOMPARE(row["T2"].toDouble(), 45.1);
        QCOMPARE(row["P1"].toDouble(), 0.45);
        QCOMPARE(row["P2"].toDouble(), 0.31);
        QCOMPARE(row["Qk"].toDouble(), 10.25);
        QCOMPARE(row["V"].toDouble(), 12.3);
        QCOMPARE(row["type"].toString(), QStringLiteral("H"));
        QCOMPARE(m_host.statuses, QStringList{"Прочитаны данные за 7 час  2012.06.15 "});
        // hourlyDoneCalls counts one call made when the hour range ends, not one per hour.
        QCOMPARE(m_host.hourlyDoneCalls, 1);
    }

    // Records the daily reader refuses: no row, no lines, the exact text.
    void dailyRefusedRecords_data()
    {
        QTest::addColumn<QByteArray>("head"); // byte 0 of the record
        QTest::addColumn<float>("q1");
        QTest::addColumn<float>("m2");
        QTest::addColumn<QString>("status");
        const QString none = " В RK-52M нет информации за число 2012.03.15.";
        const QString bad = "Ошибочное значение за число 2012.03.15.";
        // Each head is handed to encodeRecordV3 as the first byte. The worked example and the two
        // value rows here start with 0x12; the first three rows change that byte instead.
        QTest::newRow("erased") << QByteArray("\xFF") << 1.0f << 1.0f << none;
        QTest::newRow("year not decimal") << QByteArray("\x1A") << 1.0f << 1.0f << none;
        QTest::newRow("another year") << QByteArray("\x11") << 1.0f << 1.0f << none;
        QTest::newRow("negative Q1") << QByteArray("\x12") << -0.5f << 1.0f << bad;
        // 2^32 is exact in a float, so M2 reaches the reader as exactly that value and is refused
        // just like the negative Q1.
        QTest::newRow("M2 of 2^32") << QByteArray("\x12") << 1.0f << 4294967296.0f << bad;
    }
    void dailyRefusedRecords()
    {
        QFETCH(QByteArray, head);
        QFETCH(float, q1);
        QFETCH(float, m2);
        QFETCH(QString, status);
        const QDate d(2012, 3, 15);
        RecordV3 r;
        r.Q1 = q1;
        r.M2 = m2;
        writeDailyRawV3(m_memory, d, encodeRecordV3(uchar(head[0]), r));
        FakeMeterExchange link(m_memory);
        // A refused record still ends the reading as Completed; only the status text tells the two
        // kinds of refusal apart.
        QCOMPARE(readDaily(link, d, d), ReadOutcome::Completed);
        QCOMPARE(m_host.statuses, QStringList{status});
        QVERIFY(AtmpTable::rows().isEmpty());
        QVERIFY(m_buffer.isEmpty());
    }

    void negativeQkAndHourByteAreKept()
    {
        const QDate d(2012, 2, 29);
        RecordV3 r;
        r.Qk = -3.25f;
        // 0x17 must come back as 23, so the hour byte is read as a plain binary number. Read as
        // two decimal digits it would give 17.
        r.hourByte = 0x17;
        writeDailyV3(m_memory, d, r);
        FakeMeterExchange link(m_memory);
        QCOMPARE(readDaily(link, d, d), ReadOutcome::Completed);
        // The leap day has its own record address, and the first request goes there.
        QCOMPARE(link.requests.first(), QStringLiteral(" @051780J"));
        QCOMPARE(onlyRow()["Qk"].toDouble(), -3.25);
        QCOMPARE(onlyRow()["thour"].toInt(), 23);
    }

    void acrossNewYear()
    {
        RecordV3 r;
        writeDailyV3(m_memory, QDate(2012, 12, 31), r);
        writeDailyV3(m_memory, QDate(2013, 1, 1), r);
        FakeMeterExchange link(m_memory);
        QCOMPARE(readDaily(link, QDate(2012, 12, 31), QDate(2013, 1, 1)), ReadOutcome::Completed);
        // Two requests are sent per date, in date order, and the reader passes from the last day
        // of one year into the next without a gap.
        QCOMPARE(link.requests, (QStringList{" @053FC0J", " @053FD0J", " @051000J", " @051010J"}));
        QCOMPARE(AtmpTable::rows().size(), 2);
    }

    void hourlyRecordTests_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<float>("q1");
        QTest::addColumn<QStringList>("statuses");
        // Heads 0xF2 and 0x6F are skipped with no status at all, unlike the daily reader, which
        // reports an erased record.
        QTest::newRow("F2 erased") << QByteArray("\xF2") << 1.0f << QStringList();
        QTest::newRow("6F erased") << QByteArray("\x6F") << 1.0f << QStringList();
        // A head naming another month gives a no-data status. A negative Q1 under the right head
        // gives an error status instead.
        QTest::newRow("July record in June")
            << QByteArray("\x72") << 1.0f << QStringList{"Нет данных за 7 час  2012.06.15 "};
        QTest::newRow("negative Q1") << QByteArray("\x62") << -0.5f
                                     << QStringList{"ошибочное значение за 7 час  2012.06.15 "};
    }
    void hourlyRecordTests()
    {
        QFETCH(QByteArray, head);
        QFETCH(float, q1);
        QFETCH(QStringList, statuses);
        const QDate d(2012, 6, 15);
        RecordV3 r;
        r.Q1 = q1;
        writeHourlyRawV3(m_memory, d, 7, encodeRecordV3(uchar(head[0]), r));
        m_host.first = m_host.last = 7;
        FakeMeterExchange link(m_memory);
        QCOMPARE(readHourly(link, d, d), ReadOutcome::Completed);
        QCOMPARE(m_host.statuses, statuses);
        QCOMPARE(m_host.steps, 1); // the gauge counts every record that arrived
        QVERIFY(AtmpTable::rows().isEmpty());
        QVERIFY(m_buffer.isEmpty());
    }

    void hourlyDateLineBeforeFirstGoodHour()
    {
        const QDate d(2012, 6, 15);
        // Hour 1 holds another month's record and is refused, so the date line waits for hour 2.
        // The buffer then holds the date, the hour 02 line and two hex halves: four lines.
        writeHourlyRawV3(m_memory, d, 1, encodeRecordV3(0x72, {})); // another month
        writeHourlyV3(m_memory, d, 2, {});
        m_host.first = 1;
        m_host.last = 2;
        FakeMeterExchange link(m_memory);
        QCOMPARE(readHourly(link, d, d), ReadOutcome::Completed);
        QCOMPARE(m_buffer.size(), 4);
        QCOMPARE(m_buffer.mid(0, 2), (QStringList{"15.06.2012", "час:02"}));
    }

    void emptyRanges()
    {
        FakeMeterExchange link(m_memory);
        // progress starts at 5, so the check below shows the reader resets it to 0 even when no
        // date is read.
        m_host.progress = 5;
        QCOMPARE(readDaily(link, QDate(2012, 3, 2), QDate(2012, 3, 1)), ReadOutcome::Completed);
        // The hour range 20 to 5 is empty, as is the daily range whose start follows its end.
        // Neither sends a request, yet hourlyDoneCalls still counts one.
        m_host.first = 20;
        m_host.last = 5;
        QCOMPARE(readHourly(link, QDate(2012, 3, 1), QDate(2012, 3, 2)), ReadOutcome::Completed);
        QVERIFY(link.requests.isEmpty());
        QCOMPARE(m_host.progress, 0);
        QCOMPARE(m_host.hourlyDoneCalls, 1);
    }

    // A bad reply of the second block asks for that block again only; the
    // first block's payload is kept.
    void badSecondBlockIsAskedAgain()
    {
        const QDate d(2012, 3, 15);
        m_memory.writeHex(0x19C0, kDailyExample);
        FakeMeterExchange link(m_memory);
        // The fault hook sees each request with its index from 0. A returned string replaces the
        // meter's reply, and nullopt lets the real reply through. Index 1 gets the correct reply
        // in lower case, which the reader rejects.
        link.fault = [&](const QString &request, int index) -> std::optional<QString> {
            if (index == 1)
                return link.meterReply(request, false).toLower();
            return std::nullopt;
        };
        QCOMPARE(readDaily(link, d, d), ReadOutcome::Completed);
        // Only the second request is repeated. The first half, already received, is kept, so the
        // row and all three lines still appear.
        QCOMPARE(link.requests, (QStringList{" @0519C0J", " @0519D0J", " @0519D0J"}));
        QCOMPARE(m_host.statuses.first(), QStringLiteral("Ошибка в приёме данных "));
        QCOMPARE(AtmpTable::rows().size(), 1);
        QCOMPARE(m_buffer.size(), 3);
    }

    // A block that keeps failing, by silence or by garbage, reaches the
    // retry question on the 7th failure and after every 6 more; No ends the
    // reading with nothing of that date stored.
    void retryQuestion_data()
    {
        QTest::addColumn<bool>("garbage");
        QTest::newRow("silent meter") << false;
        QTest::newRow("garbled replies") << true;
    }
    void retryQuestion()
    {
        QFETCH(bool, garbage);
        const QDate d(2012, 3, 15);
        writeDailyV3(m_memory, d, {});
        FakeMeterExchange link(m_memory);
        link.fault = [&](const QString &request, int index) -> std::optional<QString> {
            if (index == 0)
                return std::nullopt; // the first block arrives
            // Every request after the first fails, either with an empty reply or with the
            // lower-cased one, depending on the data row.
            return garbage ? link.meterReply(request, false).toLower() : QString();
        };
        // One Yes is queued: the first question retries, and the second finds no answer left and
        // ends the reading.
        m_messages->answers = {true};
        QCOMPARE(readDaily(link, d, d), ReadOutcome::Declined);
        // One good request, 7 failures before the first question and 6 more before the second make
        // 14 requests in all.
        QCOMPARE(link.requests.size(), 1 + 13);
        QCOMPARE(m_messages->texts, (QStringList(2, "Ошибка в обмене с RK-52\r\r Повторить ?")));
        QVERIFY(AtmpTable::rows().isEmpty());
        QVERIFY(m_buffer.isEmpty());
    }

    void stopDuringHour()
    {
        const QDate d(2012, 6, 15);
        for (int h = 1; h <= 8; ++h)
            writeHourlyV3(m_memory, d, h, {});
        FakeMeterExchange link(m_memory);
        link.fault = [&](const QString &request, int) -> std::optional<QString> {
            // The stop flag is raised as the reader asks for hour 5. Hour 5 is still finished and
            // stored, giving 5 rows, and hours 6 to 8 are never requested.
            if (request == MeterRequest(5, hourlyAddressV3(15, 5), 'J'))
                m_host.stop = true;
            return std::nullopt;
        };
        QCOMPARE(readHourly(link, d, d), ReadOutcome::Stopped);
        QCOMPARE(AtmpTable::rows().size(), 5);
        // The reader clears stop on leaving and makes no end-of-hours call after a stop.
        QVERIFY(!m_host.stop);
        QCOMPARE(m_host.hourlyDoneCalls, 0);
    }

    void stopBeforeDate()
    {
        writeDailyV3(m_memory, QDate(2012, 3, 1), {});
        FakeMeterExchange link(m_memory);
        // Stop is raised before the reading starts, so no request goes out for any of the three
        // dates, and the flag is cleared again.
        m_host.stop = true;
        QCOMPARE(readDaily(link, QDate(2012, 3, 1), QDate(2012, 3, 3)), ReadOutcome::Stopped);
        QVERIFY(link.requests.isEmpty());
        QVERIFY(!m_host.stop);
    }

    // Smoothing with M1 = 0 keeps the masses and the reading goes on.
    void massBalanceWithZeroM1()
    {
        const QDate d(2012, 3, 15);
        RecordV3 r;
        r.M1 = 0;
        r.M2 = 3;
        writeDailyV3(m_memory, d, r);
        FakeMeterExchange link(m_memory);
        // A TV of 50 would accept any gap, yet with M1 0 the gap cannot be taken as a share of M1,
        // so both values stay as read.
        QCOMPARE(readDaily(link, d, d, context(1, 50)), ReadOutcome::Completed);
        QCOMPARE(onlyRow()["M1"].toDouble(), 0.0);
        QCOMPARE(onlyRow()["M2"].toDouble(), 3.0);
        double m1 = 100, m2 = 98;
        // Variant 2 leaves M1 at 100 even with TP 1 and a 2 % gap inside the limit of 3.
        MassBalanceCheck(m1, m2, context(1, 3, 2));
        QCOMPARE(m1, 100.0); // variant 2: no smoothing
        // Variant 4 smooths: the gap of 2 is 2 % of 100, under 3, so M1 becomes the mean 99.
        MassBalanceCheck(m1, m2, context(1, 3, 4));
        QCOMPARE(m1, 99.0);
        m2 = 96;
        m1 = 100;
        // Variant 1 with M2 96: the gap of 4 is 4 % of 100, over the limit of 3, so M1 stays 100.
        MassBalanceCheck(m1, m2, context(1, 3, 1));
        QCOMPARE(m1, 100.0); // 4 % is over the limit
    }

    // A record that could not be stored leaves no lines in the data file.
    void failedInsertLeavesNoLines()
    {
        const QDate d(2012, 6, 15);
        writeDailyV3(m_memory, d, {});
        writeHourlyV3(m_memory, d, 1, {});
        // The hourly reading below goes no further than hour 1.
        m_host.last = 1;
        FakeMeterExchange link(m_memory);
        // FailingRows is passed where the scratch table goes, and its inserts fail here. Both
        // readers then report an error status for the date or hour, write no lines, and still end
        // as Completed.
        FailingRows rows;
        // One ArchiveReading serves both reads in turn, daily first, so the statuses arrive in
        // that order.
        ArchiveReading reading(link, m_host, rows, context());
        QCOMPARE(reading.read(DailyFormatV3(), "D", d, d, m_buffer), ReadOutcome::Completed);
        QCOMPARE(reading.read(HourlyFormatV3(), "H", d, d, m_buffer), ReadOutcome::Completed);
        QVERIFY(m_buffer.isEmpty());
        QCOMPARE(m_host.statuses,
                 (QStringList{"Ошибочное значение за число 2012.06.15.", "ошибочное значение за 1 час  2012.06.15 "}));
    }

    void withoutEcho()
    {
        const QDate d(2012, 3, 15);
        m_memory.writeHex(0x19C0, kDailyExample);
        FakeMeterExchange link(m_memory);
        ReadingContext c = context();
        // With kc set, the same record still decodes to the same Q1.
        c.kc = true;
        QCOMPARE(readDaily(link, d, d, c), ReadOutcome::Completed);
        QCOMPARE(onlyRow()["Q1"].toDouble(), 12.5);
    }
};

QTEST_GUILESS_MAIN(tst_ArchiveReaders)
#include "tst_archivereaders.moc"
