// Daily and hourly archive readers of meters of versions 1.x and 2.x,
// through an in-process meter.

#include "archive/archivereaders.h"
#include "archive/archivev1.h"
#include "archive/archivev2.h"
#include "archive/archivev3.h"
#include "fakeexchange.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "readerhoststub.h"
#include "scratchrows.h"
#include "testsupport.h"
#include "tools/meterimage_gen1.h"
#include "tools/meterimage_gen2.h"

#include <QTest>

namespace {
// The record of the daily example of versions 2.x (15 March 2009).
const QString kDailyV2 = QString("09 48 83 00 00 10 81 00 00 7A 87 00 00 78 87 00"
                                 " 00 52 03 D6 01 2D 1F 00 0C 00 00 00 00 00 00 00")
                             .remove(' ');
// The record of the hourly example of versions 2.x (hour 7 of 15 June 2012).
const QString kHourlyV2 = QString("62 48 83 00 00 10 81 00 00 48 86 00 00 44 86 00"
                                  " 00 BF 02 C3 01 2D 1F 00 07 00 00 00 00 00 00 00")
                              .remove(' ');
// The record of the daily example of versions 1.x (du1 = 50, du2 = 20).
const QString kDailyV1 = QString("09 39 01 2A 02 C4 09 B2 04 52 03 D6 01 2D 1F 00").remove(' ');

// Builds a reading context with a fixed leading 5, matching the 05 ahead of the address in every
// expected request, and with heat variant 1 and TP and TV at 0 by default; the worked examples set
// TP to 1 and TV to 3 to switch on the imbalance check with its 3 % threshold.
ReadingContext context(int variant = 1, int TP = 0, int TV = 0) { return {5, false, TP, TV, variant}; }

// A generation-1 record with raw counts in place of Q1, Q2 (bytes 1-4).
QString recordV1(const QString &head, unsigned q1, unsigned q2)
{
    // The eleven bytes after Q1 and Q2 are fixed and match the daily example, so only the head
    // byte and the two counts vary between records.
    const QByteArray rest = QByteArray::fromHex("C409B2045203D6012D1F00");
    QByteArray b = QByteArray::fromHex(head.toLatin1());
    // Each count is written low byte first: 12345, for example, is 0x3039 and goes in as 39 then
    // 30. Only the low 16 bits of a count are kept.
    b += char(q1 & 0xFF);
    b += char(q1 >> 8);
    b += char(q2 & 0xFF);
    b += char(q2 >> 8);
    // Upper-case hex like the example strings; with a one-byte head the record is 16 bytes, the
    // same size as kDailyV1.
    return QString::fromLatin1((b + rest).toHex().toUpper());
}
} // namespace

class tst_OlderArchives : public QObject {
    Q_OBJECT
private:
    // Each test gets a fresh temporary data folder and message recorder; cleanup drops both, the
    // recorder first.
    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<RecordingMessages> m_messages;
    // The in-process meter's memory: tests write records at archive addresses, and
    // FakeMeterExchange answers requests from it.
    MeterMemory m_memory;
    // Stands in for the reading's host: tests set the hour range and the stop flag, then read back
    // statuses, colours, steps and progress.
    ReaderHostStub m_host;
    // Receives the date, the hour label and the raw record halves of each stored record, in the
    // order they were read.
    QStringList m_buffer;

    // Rows are inserted through a local AtmpTable object, yet onlyRow and AtmpTable::rows still
    // see them after the reading returns.
    ReadOutcome read(FakeMeterExchange &link, const ArchiveFormat &format, const QDate &first, const QDate &last,
                     const ReadingContext &c = context())
    {
        AtmpTable rows;
        // The type column is D for daily formats and H for any other kind.
        const QString type = format.kind() == ArchiveFormat::Kind::Daily ? "D" : "H";
        return ArchiveReading(link, m_host, rows, c).read(format, type, first, last, m_buffer);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TempDataFolder>();
        m_messages = std::make_unique<RecordingMessages>();
        // Memory, host and buffer are reset by assignment so nothing one test wrote is seen by the
        // next; formats go back to program defaults and the scratch table is prepared again.
        m_memory = MeterMemory();
        m_host = ReaderHostStub();
        m_buffer.clear();
        Formats::resetToProgramDefaults();
        AtmpTable::prepare(25);
    }
    void cleanup()
    {
        m_messages.reset();
        m_folder.reset();
    }

    void readersByVersion()
    {
        // Versions 10 to 19 get the 1.x readers and 20 to 29 the 2.x readers; only the ends of
        // each range are checked here.
        QVERIFY(dynamic_cast<DailyFormatV1 *>(archiveReadersFor(10, 0, 0).daily.get()));
        QVERIFY(dynamic_cast<HourlyFormatV1 *>(archiveReadersFor(19, 0, 0).hourly.get()));
        QVERIFY(dynamic_cast<DailyFormatV2 *>(archiveReadersFor(20, 0, 0).daily.get()));
        QVERIFY(dynamic_cast<HourlyFormatV2 *>(archiveReadersFor(29, 0, 0).hourly.get()));
        // Below 10 there is no reader, so the daily pointer is null.
        QVERIFY(!archiveReadersFor(9, 0, 0).daily);
    }

    void dailyV2WorkedExample_data()
    {
        QTest::addColumn<int>("TP");
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        // With the check off, the two masses are kept as read, 250 and 248.
        QTest::newRow("imbalance control off") << 0 << 250.0 << 248.0;
        // Trace: 250 and 248 differ by 2, which is 0.8 % of 250 and inside the 3 % passed as TV,
        // so both masses become their mean, 249.
        QTest::newRow("imbalance 0.8 % within 3 %") << 1 << 249.0 << 249.0;
    }
    void dailyV2WorkedExample()
    {
        QFETCH(int, TP);
        QFETCH(double, m1);
        QFETCH(double, m2);
        const QDate d(2009, 3, 15);
        m_memory.writeHex(0x19C0, kDailyV2);
        FakeMeterExchange link(m_memory);
        QCOMPARE(read(link, DailyFormatV2(), d, d, context(1, TP, 3)), ReadOutcome::Completed);
        // The 32-byte record of versions 2.x takes two 16-byte requests, at 0x19C0 and 0x19D0.
        QCOMPARE(link.requests, (QStringList{" @0519C0J", " @0519D0J"}));
        // The buffer keeps the date, then the record as two 32-digit halves, one for each request.
        QCOMPARE(m_buffer, (QStringList{"15.03.2009", kDailyV2.left(32), kDailyV2.mid(32)}));
        const QVariantMap row = onlyRow();
        QCOMPARE(row["tdate"].toDate(), d);
        QCOMPARE(row["thour"].toInt(), 12);
        QCOMPARE(row["Q1"].toDouble(), 12.5);
        QCOMPARE(row["M1"].toDouble(), m1);
        QCOMPARE(row["T1"].toDouble(), 85.0);
        QCOMPARE(row["P1"].toDouble(), 0.45);
        QCOMPARE(row["Q2"].toDouble(), 2.25);
        QCOMPARE(row["M2"].toDouble(), m2);
        QCOMPARE(row["T2"].toDouble(), 47.0);
        QCOMPARE(row["P2"].toDouble(), 0.31);
        QCOMPARE(row["err"].toString(), QStringLiteral("00000000"));
        QCOMPARE(row["type"].toString(), QStringLiteral("D"));
        // Variant 1 makes dQ Q1 minus Q2: 12.5 − 2.25 = 10.25.
        QCOMPARE(row["dQ"].toDouble(), 10.25);
        QCOMPARE(m_host.statuses, QStringList{"прочитана информация за  2009.03.15."});
        QCOMPARE(m_host.progress, 0);
    }

    void hourlyV2WorkedExample_data()
    {
        QTest::addColumn<int>("TP");
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        QTest::newRow("imbalance control off") << 0 << 100.0 << 98.0;
        // Trace: 100 and 98 differ by 2, which is 2 % of 100 and within 3 %, so both masses become
        // 99.
        QTest::newRow("imbalance 2 % within 3 %") << 1 << 99.0 << 99.0;
    }
    void hourlyV2WorkedExample()
    {
        QFETCH(int, TP);
        QFETCH(double, m1);
        QFETCH(double, m2);
        const QDate d(2012, 6, 15);
        m_memory.writeHex(0xBAC0, kHourlyV2);
        // Limiting the host's hour range to hour 7 means only that hour's record is fetched.
        m_host.first = m_host.last = 7;
        FakeMeterExchange link(m_memory);
        QCOMPARE(read(link, HourlyFormatV2(), d, d, context(1, TP, 3)), ReadOutcome::Completed);
        // Hourly records of versions 2.x also take two requests; in the buffer, the hour label
        // sits between the date and the two halves.
        QCOMPARE(link.requests, (QStringList{" @05BAC0J", " @05BAD0J"}));
        QCOMPARE(m_buffer, (QStringList{"15.06.2012", "час:07", kHourlyV2.left(32), kHourlyV2.mid(32)}));
        const QVariantMap row = onlyRow();
        QCOMPARE(row["thour"].toInt(), 7);
        QCOMPARE(row["Q1"].toDouble(), 12.5);
        QCOMPARE(row["Q2"].toDouble(), 2.25);
        QCOMPARE(row["M1"].toDouble(), m1);
        QCOMPARE(row["M2"].toDouble(), m2);
        QCOMPARE(row["T1"].toDouble(), 70.3);
        QCOMPARE(row["T2"].toDouble(), 45.1);
        QCOMPARE(row["type"].toString(), QStringLiteral("H"));
        QCOMPARE(row["dQ"].toDouble(), 10.25);
        QCOMPARE(m_host.statuses, QStringList{"Прочитаны данные за 7 час  2012.06.15 "});
        QCOMPARE(m_host.hourlyDoneCalls, 1);
    }

    void dailyV1WorkedExample()
    {
        const QDate d(2009, 3, 15);
        // Records of versions 1.x are 16 bytes and come in a single request; the request shows
        // that dailyAddressV1(3, 15) is 0x44E0.
        m_memory.writeHex(dailyAddressV1(3, 15), kDailyV1);
        FakeMeterExchange link(m_memory);
        // The codes 50 and 20 select how Q1 and M1 and how Q2 and M2 are scaled; flowScaleCodes
        // covers the whole range.
        QCOMPARE(read(link, DailyFormatV1(50, 20), d, d), ReadOutcome::Completed);
        QCOMPARE(link.requests, QStringList{" @0544E0J"});
        QCOMPARE(m_buffer, (QStringList{"15.03.2009", kDailyV1}));
        const QVariantMap row = onlyRow();
        // Daily records of versions 1.x carry no hour, so thour stays null, where the daily reader
        // of versions 2.x stores 12.
        QVERIFY(row["thour"].isNull());
        QCOMPARE(row["Q1"].toDouble(), 31.3);
        QCOMPARE(row["M1"].toDouble(), 250.0);
        QCOMPARE(row["Q2"].toDouble(), 5.54);
        QCOMPARE(row["M2"].toDouble(), 12.02);
        QCOMPARE(row["T1"].toDouble(), 85.0);
        QCOMPARE(row["P2"].toDouble(), 0.31);
        // Trace: 31.3 − 5.54 = 25.76.
        QCOMPARE(row["dQ"].toDouble(), 25.76);
        QCOMPARE(m_host.statuses, QStringList{"прочитана информация за  2009.03.15."});
    }

    void hourlyV1Values()
    {
        const QDate d(2009, 3, 31);
        RecordV1 r;
        r.Q1 = 98.7;
        r.Q2 = 65.4;
        r.T1 = 70.5;
        r.P1 = 0.55;
        // The record is built from values rather than hex, so the checks below test that the
        // hourly reader reads back what writeHourlyV1 encoded.
        writeHourlyV1(m_memory, d, 24, r);
        m_host.first = 24;
        FakeMeterExchange link(m_memory);
        QCOMPARE(read(link, HourlyFormatV1(), d, d), ReadOutcome::Completed);
        QCOMPARE(link.requests, QStringList{" @053E70J"});
        QCOMPARE(m_buffer.mid(0, 2), (QStringList{"31.03.2009", "час:24"}));
        // Date, hour label and the single 16-byte record make three entries.
        QCOMPARE(m_buffer.size(), 3);
        const QVariantMap row = onlyRow();
        QCOMPARE(row["thour"].toInt(), 24);
        QCOMPARE(row["Q1"].toDouble(), 98.7);
        QCOMPARE(row["Q2"].toDouble(), 65.4);
        QCOMPARE(row["T1"].toDouble(), 70.5);
        QCOMPARE(row["P1"].toDouble(), 0.55);
        // Trace: 98.7 − 65.4 = 33.3.
        QCOMPARE(row["dQ"].toDouble(), 33.3);
        // The hourly area of versions 1.x begins at 0x1000 for hour 1 of day 1.
        QCOMPARE(hourlyAddressV1(1, 1), 0x1000);
    }

    // Heats and masses of a daily record of versions 1.x by the flow scale
    // code of their channel; the hourly reader ignores the codes.
    void flowScaleCodes_data()
    {
        QTest::addColumn<int>("du1");
        QTest::addColumn<int>("du2");
        QTest::addColumn<double>("q1");
        QTest::addColumn<double>("q2");
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        // The raw counts are 12345 and 678 in every row; codes up to 31 divide by 100, giving
        // 123.45 and 6.78.
        QTest::newRow("0 and 31: hundredths") << 0 << 31 << 123.45 << 6.78 << 25.0 << 12.02;
        // Codes 32 to 80, and also 100, divide by ten.
        QTest::newRow("32 and 80: tenths") << 32 << 80 << 1234.5 << 67.8 << 250.0 << 120.2;
        QTest::newRow("100: tenths, 81: whole") << 100 << 81 << 1234.5 << 678.0 << 250.0 << 1202.0;
        QTest::newRow("20 and 50: channels apart") << 20 << 50 << 123.45 << 67.8 << 25.0 << 120.2;
        // Codes 81, 99, 101 and 255 leave the count whole; each channel follows its own code, as
        // the mixed rows show.
        QTest::newRow("99 and 101: whole") << 99 << 101 << 12345.0 << 678.0 << 2500.0 << 1202.0;
        QTest::newRow("255 and 0") << 255 << 0 << 12345.0 << 6.78 << 2500.0 << 12.02;
    }
    void flowScaleCodes()
    {
        QFETCH(int, du1);
        QFETCH(int, du2);
        QFETCH(double, q1);
        QFETCH(double, q2);
        QFETCH(double, m1);
        QFETCH(double, m2);
        const QDate d(2009, 12, 31);
        // The same raw counts are written for every row, so only du1 and du2 change the result.
        m_memory.writeHex(dailyAddressV1(12, 31), recordV1("09", 12345, 678));
        FakeMeterExchange link(m_memory);
        // Variant 2 makes dQ equal to Q1, which the dQ check below relies on.
        QCOMPARE(read(link, DailyFormatV1(du1, du2), d, d, context(2)), ReadOutcome::Completed);
        QCOMPARE(link.requests, QStringList{" @0557E0J"});
        const QVariantMap row = onlyRow();
        QCOMPARE(row["Q1"].toDouble(), q1);
        QCOMPARE(row["Q2"].toDouble(), q2);
        QCOMPARE(row["dQ"].toDouble(), q1);
        // The masses (counts 2500 and 1202) follow their channel's code too.
        QCOMPARE(row["M1"].toDouble(), m1);
        QCOMPARE(row["M2"].toDouble(), m2);
    }

    // The heat of the period by variant; a negative one leaves dQ empty.
    void heatByVariant_data()
    {
        QTest::addColumn<QString>("generation");
        QTest::addColumn<int>("variant");
        QTest::addColumn<double>("q1");
        QTest::addColumn<double>("q2");
        QTest::addColumn<QVariant>("dq");
        for (const char *g : {"2 daily", "2 hourly", "1 daily", "1 hourly"}) {
            // Variant 1 gives Q1 − Q2 = 10.
            QTest::addRow("%s, variant 1", g) << g << 1 << 12.5 << 2.5 << QVariant(10.0);
            // Under variant 4 these values give a negative heat, which leaves dQ null instead of
            // storing it.
            QTest::addRow("%s, variant 4 negative", g) << g << 4 << 2.5 << 12.5 << QVariant();
            // Variant 2 takes Q1, here 2.5, and variant 3 takes Q2, also 2.5; the two rows swap Q1
            // and Q2 so each variant can only pass by picking its own channel.
            QTest::addRow("%s, variant 2", g) << g << 2 << 2.5 << 12.5 << QVariant(2.5);
            QTest::addRow("%s, variant 3", g) << g << 3 << 12.5 << 2.5 << QVariant(2.5);
        }
    }
    void heatByVariant()
    {
        QFETCH(QString, generation);
        QFETCH(int, variant);
        QFETCH(double, q1);
        QFETCH(double, q2);
        QFETCH(QVariant, dq);
        const QDate d(2011, 4, 2);
        // Hour 3 is the only hour read, the same hour the hourly records are written at below.
        m_host.first = m_host.last = 3;
        std::unique_ptr<ArchiveFormat> format;
        if (generation.startsWith('2')) {
            RecordV2 r;
            r.Q1 = float(q1);
            r.Q2 = float(q2);
            if (generation.endsWith("daily")) {
                writeDailyV2(m_memory, d, r);
                format = std::make_unique<DailyFormatV2>();
            } else {
                writeHourlyV2(m_memory, d, 3, r);
                format = std::make_unique<HourlyFormatV2>();
            }
        } else {
            RecordV1 r;
            r.Q1 = q1;
            r.Q2 = q2;
            if (generation.endsWith("daily")) {
                writeDailyV1(m_memory, d, r, 0.1, 0.1);
                // Codes 50 and 50 select tenths for both channels, so 12.5 and 2.5 come back
                // exactly.
                format = std::make_unique<DailyFormatV1>(50, 50);
            } else {
                writeHourlyV1(m_memory, d, 3, r);
                format = std::make_unique<HourlyFormatV1>();
            }
        }
        FakeMeterExchange link(m_memory);
        QCOMPARE(read(link, *format, d, d, context(variant)), ReadOutcome::Completed);
        const QVariantMap row = onlyRow();
        QCOMPARE(row["Q1"].toDouble(), q1);
        QCOMPARE(row["dQ"].isNull(), dq.isNull());
        if (!dq.isNull())
            QCOMPARE(row["dQ"].toDouble(), dq.toDouble());
    }

    // A variant outside 1-4 ends the reading at the first record that gets
    // that far, with the message; what was read before stays.
    void unknownVariantEndsTheReading_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("hourly");
        QTest::newRow("0, daily") << 0 << false;
        QTest::newRow("5, daily") << 5 << false;
        QTest::newRow("5, hourly") << 5 << true;
    }
    void unknownVariantEndsTheReading()
    {
        QFETCH(int, variant);
        QFETCH(bool, hourly);
        const QDate first(2009, 3, 14), last(2009, 3, 16);
        // This row is in the table before the reading starts and must still be there once the
        // reading is refused.
        AtmpTable().insert(ArchiveRow{first, {}, 1, 2, 3, 4, 5, 6, 7, 8, "00000000", "D", {}, {}, 1.0});
        // The first date's record is erased: it is skipped as usual.
        m_memory.writeHex(dailyAddressV3(3, 15), kDailyV2);
        // 15 and 16 March sit at the 2.x addresses, while 14 March's daily record is never
        // written.
        m_memory.writeHex(dailyAddressV3(3, 16), kDailyV2);
        for (int day : {14, 15, 16})
            writeHourlyV2(m_memory, QDate(2009, 3, day), 1, RecordV2{});
        // Sixty-four F digits fill all 32 bytes of the hourly record for 14 March, hour 1, so the
        // hourly reading skips that hour as well.
        m_memory.writeHex(hourlyAddressV3(14, 1), QString(64, 'F'));
        m_host.first = m_host.last = 1;
        FakeMeterExchange link(m_memory);
        const ReadOutcome outcome = hourly ? read(link, HourlyFormatV2(), first, last, context(variant))
                                           : read(link, DailyFormatV2(), first, last, context(variant));
        // Four requests: two for the skipped 14th and two for the 15th, whose record is refused on
        // its variant before anything is stored or buffered.
        QCOMPARE(outcome, ReadOutcome::Refused);
        QCOMPARE(m_messages->texts, QStringList{"Не известен вариант расчета тепла"});
        QCOMPARE(link.requests.size(), 4); // no request for the last date
        QCOMPARE(m_host.statuses.size(), 1);
        QCOMPARE(AtmpTable::rows().size(), 1);
        QVERIFY(m_buffer.isEmpty());
    }

    void dailyRecordTests_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("status");
        // The status names RK-52M for erased heads and RK-52 for the other refused heads, each
        // with a leading blank.
        const QString erased = " В RK-52M нет информации за число 2009.03.15.";
        const QString other = " В RK-52 нет информации за число 2009.03.15.";
        QTest::newRow("2: 0F erased") << 2 << "0F" << erased;
        QTest::newRow("2: F0 erased") << 2 << "F0" << erased;
        QTest::newRow("2: 08 another year") << 2 << "08" << other;
        // Head 0A is refused without any status at all.
        QTest::newRow("2: 0A silent") << 2 << "0A" << QString();
        QTest::newRow("1: 0F erased") << 1 << "0F" << erased;
        QTest::newRow("1: 08 another year") << 1 << "08" << other;
        QTest::newRow("1: A9 another year") << 1 << "A9" << other;
    }
    void dailyRecordTests()
    {
        QFETCH(int, generation);
        QFETCH(QString, head);
        QFETCH(QString, status);
        const QDate d(2009, 3, 15);
        if (generation == 2)
            m_memory.writeHex(dailyAddressV3(3, 15), head + kDailyV2.mid(2));
        else
            m_memory.writeHex(dailyAddressV1(3, 15), head + kDailyV1.mid(2));
        FakeMeterExchange link(m_memory);
        const ReadOutcome outcome =
            generation == 2 ? read(link, DailyFormatV2(), d, d) : read(link, DailyFormatV1(50, 20), d, d);
        QCOMPARE(outcome, ReadOutcome::Completed);
        // A refused head stores nothing and leaves the buffer empty, yet the reading still
        // completes.
        QCOMPARE(m_host.statuses, status.isEmpty() ? QStringList() : QStringList{status});
        QVERIFY(m_buffer.isEmpty());
        QVERIFY(AtmpTable::rows().isEmpty());
    }

    void hourlyRecordTests_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("stored");
        QTest::newRow("2: C3 in 2013") << 2 << "C3" << true;
        QTest::newRow("2: B3 another month") << 2 << "B3" << false;
        QTest::newRow("2: FF erased") << 2 << "FF" << false;
        QTest::newRow("1: C3") << 1 << "C3" << true;
        QTest::newRow("1: C4 another year") << 1 << "C4" << false;
        QTest::newRow("1: FF erased") << 1 << "FF" << false;
    }
    void hourlyRecordTests()
    {
        QFETCH(int, generation);
        QFETCH(QString, head);
        QFETCH(bool, stored);
        const QDate d(2013, 12, 1);
        m_host.first = m_host.last = 2;
        if (generation == 2)
            m_memory.writeHex(hourlyAddressV3(1, 2), head + kHourlyV2.mid(2));
        else
            m_memory.writeHex(hourlyAddressV1(1, 2), head + kDailyV1.mid(2));
        FakeMeterExchange link(m_memory);
        const ReadOutcome outcome =
            generation == 2 ? read(link, HourlyFormatV2(), d, d) : read(link, HourlyFormatV1(), d, d);
        QCOMPARE(outcome, ReadOutcome::Completed);
        QCOMPARE(AtmpTable::rows().size(), stored ? 1 : 0);
        // The two generations report a refused hour differently: no data for 2.x, a wrong value
        // for 1.x.
        const QString refused =
            generation == 2 ? "Нет данных за 2 час  2013.12.01 " : "Ошибочное значение за 2 час  2013.12.01 ";
        QCOMPARE(m_host.statuses, QStringList{stored ? "Прочитаны данные за 2 час  2013.12.01 " : refused});
        // A stored hour buffers the date, the hour label and one half for each request: 4 entries
        // for 2.x and 3 for 1.x.
        QCOMPARE(m_buffer.size(), stored ? 2 + generation : 0);
    }

    // Meter floats below 0 or of 2^32 and more are refused.
    void floatRange_data()
    {
        QTest::addColumn<QString>("q1Bytes"); // B0 B1 B2 B3 of the field
        QTest::addColumn<bool>("stored");
        QTest::newRow("sign bit") << "80800000" << false;
        QTest::newRow("2^32") << "00A00000" << false;
        QTest::newRow("2^127") << "00FF0000" << false;
        QTest::newRow("largest below 2^32") << "7F9FFFFF" << true;
        QTest::newRow("zero exponent") << "7F00FFFF" << true;
    }
    void floatRange()
    {
        QFETCH(QString, q1Bytes);
        QFETCH(bool, stored);
        const QDate d(2009, 3, 15);
        // The two head digits and everything from digit 10 on are kept, so exactly the four Q1
        // bytes are replaced.
        m_memory.writeHex(dailyAddressV3(3, 15), kDailyV2.left(2) + q1Bytes + kDailyV2.mid(10));
        FakeMeterExchange link(m_memory);
        QCOMPARE(read(link, DailyFormatV2(), d, d), ReadOutcome::Completed);
        QCOMPARE(AtmpTable::rows().size(), stored ? 1 : 0);
        if (!stored)
            QCOMPARE(m_host.statuses, QStringList{"Ошибочное значение за число 2009.03.15"});
    }

    // The second stop test of the hourly reader of versions 2.x ends the
    // reading once the hour's record arrived, and unticks the box so the
    // next poll is not ended at its start.
    void hourlyV2StopAfterTheRecordClearsTheBox()
    {
        const QDate d(2012, 6, 15);
        // Hours 1 to 6 are written, more than the reading gets through before it stops.
        for (int h = 1; h <= 6; ++h)
            writeHourlyV2(m_memory, d, h, RecordV2{});
        FakeMeterExchange link(m_memory);
        // The hook injects no fault; it only raises the stop flag when the second-half request of
        // hour 5 is sent, so the stop comes once that hour's record has fully arrived.
        link.fault = [&](const QString &request, int) -> std::optional<QString> {
            if (request == MeterRequest(5, hourlyAddressV3(15, 5) + 16, 'J'))
                m_host.stop = true;
            return std::nullopt;
        };
        QCOMPARE(read(link, HourlyFormatV2(), d, d), ReadOutcome::Stopped);
        // The reader clears the flag itself; left set, it would end the next reading at its start.
        QVERIFY(!m_host.stop);
        QCOMPARE(AtmpTable::rows().size(), 4);
        QCOMPARE(m_host.steps, 4);
    }

    // A failed insert of the hourly reader of versions 2.x is reported and
    // the reading goes on with the next hour.
    void hourlyV2FailedInsertIsGuarded()
    {
        const QDate d(2012, 6, 15);
        for (int h = 1; h <= 2; ++h)
            writeHourlyV2(m_memory, d, h, RecordV2{});
        // Only the last hour is set; the first stays at the stub's default.
        m_host.last = 2;
        FakeMeterExchange link(m_memory);
        FailingRows rows;
        // FailingRows makes the inserts fail, so each hour gets a wrong-value status instead of a
        // row.
        QCOMPARE(ArchiveReading(link, m_host, rows, context()).read(HourlyFormatV2(), "H", d, d, m_buffer),
                 ReadOutcome::Completed);
        QCOMPARE(m_host.statuses,
                 (QStringList{"Ошибочное значение за 1 час  2012.06.15 ", "Ошибочное значение за 2 час  2012.06.15 "}));
        // Two requests for each of the two hours show that the failed insert of hour 1 did not end
        // the reading.
        QCOMPARE(link.requests.size(), 4);
    }

    // Readers of versions 2.x turn the gauge black on a failed exchange; the
    // daily one turns it red again on a good one.
    void gaugeColours()
    {
        const QDate d(2009, 3, 15);
        m_memory.writeHex(0x19C0, kDailyV2);
        writeHourlyV2(m_memory, d, 1, RecordV2{});
        m_host.first = m_host.last = 1;
        FakeMeterExchange link(m_memory);
        // The hook blanks the reply of every exchange whose index is a multiple of three and
        // leaves the others alone.
        link.fault = [](const QString &, int index) -> std::optional<QString> {
            return index % 3 == 0 ? std::optional<QString>(QString()) : std::nullopt;
        };
        read(link, DailyFormatV2(), d, d);
        // The daily reader of versions 2.x turns the gauge black on the blanked reply and red on
        // each good one after it.
        QCOMPARE(m_host.colours, QStringList({"black", "red", "red"}));
        m_host.colours.clear();
        read(link, HourlyFormatV2(), d, d);
        // The hourly reader of versions 2.x sets only the black, never red.
        QCOMPARE(m_host.colours, QStringList({"black"}));
        m_host.colours.clear();
        read(link, DailyFormatV1(50, 20), d, d);
        // The daily reader of versions 1.x sets no colour at all.
        QVERIFY(m_host.colours.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_OlderArchives)
#include "tst_olderarchives.moc"
