// Integral values of two-channel meters (versions 2.x) into "S" + factory number.

#include "data/datamodule.h"
#include "exchangehoststub.h"
#include "fakeexchange.h"
#include "integralrows.h"
#include "link/integralv2.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "testsupport.h"
#include "tools/meterimage_gen2.h"

#include <QTest>

namespace {
const QString kTable = QStringLiteral("S12345678");
const QDate kDate(2009, 5, 12);

IntegralsV2 values()
{
    IntegralsV2 v;
    v.M1 = 50000.0f;
    v.fineM1 = 0.123456;
    v.Q1 = 1234.5f;
    v.fineQ1 = 1.0;
    v.M2 = 48000.5f;
    v.fineM2 = 0.25;
    v.Q2 = 300.25f;
    v.fineQ2 = 0.0;
    v.date = kDate;
    return v;
}

QVariantMap storedRow(const QDate &date = kDate) { return integralRow(kTable, date); }

int rowCount() { return integralRowCount(kTable); }

// A meter holding the registers, a fresh database and a host.
struct Rig {
    explicit Rig(const IntegralsV2 &v = values()) : link(memory) { writeIntegralsV2(memory, v); }
    bool read() { return readAndStore(ReadIntegralValuesV2(link, host, {"12345678", 5, false, 25, "012345"})); }
    TempDataFolder folder;
    RecordingMessages messages;
    MeterMemory memory;
    FakeMeterExchange link;
    ExchangeHostStub host;
};
} // namespace

class tst_IntegralV2 : public QObject {
    Q_OBJECT
private slots:
    void init() { Formats::resetToProgramDefaults(); }

    // Every total is its block value plus its fine part, held as a 32-bit
    // float: 50000.0 + 0.123456 is 50000.125.
    void totalsStoredForTheMetersDate()
    {
        Rig rig;
        QVERIFY(rig.read());
        QCOMPARE(rig.link.requests,
                 (QStringList{" @050018K", " @050019K", " @0500E0J", " @05001AK", " @05001BK", " @05002AK"}));
        QCOMPARE(rig.host.steps, 6);
        const QVariantMap row = storedRow();
        QCOMPARE(row["M1"].toDouble(), 50000.125);
        QCOMPARE(row["Q1"].toDouble(), 1235.5);
        QCOMPARE(row["M2"].toDouble(), 48000.75);
        QCOMPARE(row["Q2"].toDouble(), 300.25);
        QCOMPARE(row["nar"].toString(), QStringLiteral("012345"));
        QCOMPARE(row["mes"].toString(), QStringLiteral("05.09"));
        QVERIFY(row["V"].isNull());
        QVERIFY(rig.messages.texts.isEmpty());
        QCOMPARE(Formats::shortDateFormat(), QStringLiteral("dd.mm.yyyy"));
    }

    // The registers as the meter holds them: a fine part of 1.0 is the bytes
    // 42 0F 40, a block value of 1234.5 the bytes 1A 8A 00 50, the date
    // 12 May 2009 the digits 12 05 09 after two unused bytes.
    void registersAsTheMeterHoldsThem()
    {
        IntegralsV2 v;
        v.fineM1 = 1.0;
        v.Q1 = 1234.5f;
        v.date = kDate;
        MeterMemory m;
        writeIntegralsV2(m, v);
        QCOMPARE(m.payloadHex(0x18, 'K').value(), QStringLiteral("420F400000"));
        QCOMPARE(m.payloadHex(0xE0, 'J').value().mid(8, 8), QStringLiteral("1A8A0050"));
        QCOMPARE(m.payloadHex(0x2A, 'K').value(), QStringLiteral("0000120509"));
    }

    void rowOfTheDateReplacedOthersKept()
    {
        Rig rig;
        db::Database::createTable(kTable, TDataModule1::integralDef());
        for (const QDate &d : {kDate, kDate, kDate.addDays(-1)})
            db::Database::exec("insert into " + db::quoted(kTable) + " (tdate,nar,Q1) values (?,?,?)", {d, "old", 1.0});
        QVERIFY(rig.read());
        QCOMPARE(rowCount(), 2);
        QCOMPARE(storedRow()["nar"].toString(), QStringLiteral("012345"));
        QCOMPARE(storedRow(kDate.addDays(-1))["nar"].toString(), QStringLiteral("old"));
    }

    // A fine part that keeps being refused is asked for seven times, then
    // its total is stored as not read, never as the block value alone; a
    // block value that is not read leaves its totals null.
    void unreadParts()
    {
        {
            Rig rig;
            rig.link.garble({0x18, 0x1B});
            QVERIFY(rig.read());
            QCOMPARE(rig.link.requests.count(" @050018K"), 7);
            QCOMPARE(rig.link.requests.size(), 2 * 7 + 4);
            QCOMPARE(rig.host.steps, 4);
            QVERIFY(rig.messages.texts.isEmpty());
            const QVariantMap row = storedRow();
            QVERIFY(row["M1"].isNull());
            QVERIFY(row["Q2"].isNull());
            QCOMPARE(row["Q1"].toDouble(), 1235.5);
            QCOMPARE(row["M2"].toDouble(), 48000.75);
        }
        {
            // No total whole: nothing worth a row.
            Rig rig;
            rig.link.garble({0x18, 0x19, 0x1A, 0x1B});
            QVERIFY(!rig.read());
            QCOMPARE(rig.link.requests.size(), 4 * 7 + 2);
            QCOMPARE(rig.messages.texts,
                     QStringList{"Интегральные параметры не записались, параметры теплопотребления отрицательные !!!"});
            QCOMPARE(rowCount(), 0);
        }
        {
            Rig rig;
            rig.link.garble({0xE0});
            QVERIFY(!rig.read());
            QCOMPARE(rig.messages.texts,
                     QStringList{"Интегральные параметры не записались, параметры теплопотребления отрицательные !!!"});
            QCOMPARE(rowCount(), 0);
        }
    }

    // A fine part refused once (lower-case hex, say) is read again and the
    // total comes out whole.
    void refusedFinePartReadAgain()
    {
        Rig rig;
        rig.link.fault = [&rig](const QString &request, int index) -> std::optional<QString> {
            if (request != QLatin1String(" @050018K") || index != 0)
                return std::nullopt;
            return rig.link.meterReply(request, false).toLower();
        };
        QVERIFY(rig.read());
        QCOMPARE(rig.link.requests.mid(0, 3), (QStringList{" @050018K", " @050018K", " @050019K"}));
        QCOMPARE(storedRow()["M1"].toDouble(), 50000.125);
        QCOMPARE(rig.host.steps, 6);
    }

    void negativeTotalRefused()
    {
        IntegralsV2 v = values();
        v.Q2 = -2.5f;
        Rig rig(v);
        db::Database::createTable(kTable, TDataModule1::integralDef());
        db::Database::exec("insert into " + db::quoted(kTable) + " (tdate,nar) values (?,?)", {kDate, "old"});
        QVERIFY(!rig.read());
        QCOMPARE(rig.messages.texts,
                 QStringList{"Интегральные параметры не записались, параметры теплопотребления отрицательные !!!"});
        QCOMPARE(rowCount(), 1);
        QCOMPARE(storedRow()["nar"].toString(), QStringLiteral("old"));
        // Nothing was written, so dates still read year first.
        QCOMPARE(Formats::shortDateFormat(), QStringLiteral("yyyy.mm.dd"));
    }

    void dateMessages_data()
    {
        QTest::addColumn<QString>("dateRegister");
        QTest::addColumn<QString>("message");
        const QString again = "Интегральные параметры не записались, повторите ещё раз!!!";
        const QString database = "Интегральные параметры не записались  в базу данных, прочитайте ещё раз !!!!";
        QTest::newRow("not read") << QString() << again;
        QTest::newRow("not decimal") << "00001A0509" << again;
        QTest::newRow("day 00") << "0000000509" << database;
        QTest::newRow("month 13") << "0000121309" << database;
    }
    void dateMessages()
    {
        QFETCH(QString, dateRegister);
        QFETCH(QString, message);
        Rig rig;
        if (dateRegister.isEmpty())
            rig.link.garble({0x2A});
        else
            rig.memory.setRegisterHex('K', 0x2A, dateRegister);
        QVERIFY(!rig.read());
        QCOMPARE(rig.messages.texts, QStringList{message});
        QCOMPARE(rowCount(), 0);
    }

    // No answer: the question comes on the 7th failure; No ends the reading
    // before the other registers.
    void operatorGivesUp()
    {
        Rig rig;
        rig.link.fault = [](const QString &, int) -> std::optional<QString> { return QString(); };
        QVERIFY(!rig.read());
        QCOMPARE(rig.link.requests.size(), 7);
        QCOMPARE(rig.messages.texts, QStringList{"Ошибка в обмене с РК52 с номером 5 !\r\r    Повторить ? "});
        QCOMPARE(rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_IntegralV2)
#include "tst_integralv2.moc"
