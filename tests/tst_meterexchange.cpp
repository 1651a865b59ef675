/*
 * Checks the text of the meter protocol: how requests and channel selections are spelled, how long
 * a reply to each request should be with and without the echo, and which verdict and payload
 * AcceptReply gives a reply. The request " @05002AK" is a space and "@", the number 05, four hex
 * digits of the address and a command letter. Its echo is those 9 characters, which is why each
 * reply length with the echo is 9 more than without.
 */
#include "link/meterexchange.h"

#include <QTest>

class tst_MeterExchange : public QObject {
    Q_OBJECT
private slots:
    void requests()
    {
        QCOMPARE(MeterRequest(5, 0x2A, 'K'), QStringLiteral(" @05002AK"));
        QCOMPARE(MeterRequest(99, 0xFFF0, 'J'), QStringLiteral(" @99FFF0J"));
        // K replies carry 10 hex characters of payload, so 19 with the echo and 10 without.
        QCOMPARE(ExpectedReplyLength(" @05002AK", false), 19);
        QCOMPARE(ExpectedReplyLength(" @05002AK", true), 10);
        // J replies carry 32 hex characters: 41 with the echo, 32 without.
        QCOMPARE(ExpectedReplyLength(" @050100J", false), 41);
        QCOMPARE(ExpectedReplyLength(" @050100J", true), 32);
        // The channel is given as one hex digit of channel − 1: 1 → 0, 10 → 9, 11 → A, 13 → C.
        QCOMPARE(ChannelSelectCommand(1), QStringLiteral("#0A"));
        QCOMPARE(ChannelSelectCommand(10), QStringLiteral("#9A"));
        QCOMPARE(ChannelSelectCommand(11), QStringLiteral("#AA"));
        QCOMPARE(ChannelSelectCommand(13), QStringLiteral("#CA"));
    }

    void acceptance_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("positionTest");
        QTest::addColumn<bool>("lengthFloor");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("payload");
        const int ok = int(ReplyVerdict::Accepted);
        QTest::newRow("echo") << " @05002AK0102030405" << true << true << ok << "0102030405";
        QTest::newRow("no echo") << "0102030405" << true << true << ok << "0102030405";
        QTest::newRow("lower case") << "0a02030405" << false << false << int(ReplyVerdict::NotHex) << "";
        // Here the command letter is the 10th character; the 9 characters after it are taken as
        // payload.
        QTest::newRow("letter at 10") << "x @05002AK010203040" << true << false << ok << "010203040";
        // With the length floor, those 9 characters are too few for a K reply.
        QTest::newRow("letter at 10, floor")
            << "x @05002AK010203040" << true << true << int(ReplyVerdict::TooShort) << "";
        // The letter one place further out is refused by the position test, but accepted without
        // it, with 8 characters of payload.
        QTest::newRow("letter at 11") << "xx @05002AK01020304" << true << false << int(ReplyVerdict::LetterTooFar)
                                      << "";
        QTest::newRow("letter at 11, no position test")
            << "xx @05002AK01020304" << false << false << int(ReplyVerdict::Accepted) << "01020304";
        // A spoiled echo is refused as not hex rather than read past.
        QTest::newRow("garbled echo") << " #05002A?0102030405" << true << true << int(ReplyVerdict::NotHex) << "";
    }
    void acceptance()
    {
        QFETCH(QString, reply);
        QFETCH(bool, positionTest);
        QFETCH(bool, lengthFloor);
        QFETCH(int, verdict);
        QFETCH(QString, payload);
        const ReplyCheck c = AcceptReply(" @05002AK", reply, {positionTest, lengthFloor});
        QCOMPARE(int(c.verdict), verdict);
        QCOMPARE(c.payload, payload);
    }
};

// No application object; only strings are checked.
QTEST_APPLESS_MAIN(tst_MeterExchange)
#include "tst_meterexchange.moc"
