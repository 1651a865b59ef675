/*
 * Checks that MeterMemory serves 'J' payloads as 16-byte blocks, keeps 'K' registers apart by
 * letter and address, and that parseMeterRequest yields number, hex address and letter but refuses
 * non-hex digits.
 */
#include "tools/metermemory.h"

#include <QTest>

class tst_MeterMemory : public QObject {
    Q_OBJECT
private slots:
    void blocksAndRegisters()
    {
        MeterMemory m;
        m.writeHex(0x1000, "00112233445566778899AABBCCDDEEFF0102");
        QCOMPARE(m.payloadHex(0x1000, 'J').value(), QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        // The 18 bytes written spill two into the next block; its other fourteen bytes read as FF.
        QCOMPARE(m.payloadHex(0x1010, 'J').value(), QStringLiteral("0102FFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
        QVERIFY(!m.payload(0x0C, 'K'));
        m.setRegisterHex('K', 0x0C, "3700000000");
        QCOMPARE(m.payloadHex(0x0C, 'K').value(), QStringLiteral("3700000000"));
        QVERIFY(!m.payload(0x0C, 'L'));
        const auto r = parseMeterRequest(" @05002AK");
        QVERIFY(r);
        QCOMPARE(r->nomer, 5);
        QCOMPARE(r->address, 0x2A);
        QCOMPARE(r->letter, QChar('K'));
        QVERIFY(!parseMeterRequest(" @0500ZZK"));
    }
};

QTEST_APPLESS_MAIN(tst_MeterMemory)
#include "tst_metermemory.moc"
