/*
 * Checks the cp1251 conversions both ways: all 256 byte values survive decode then encode
 * unchanged, Cyrillic text maps to one byte per character and decodes back, and a character
 * outside the code page encodes as '?'.
 */
#include "platform/cp1251.h"

#include <QTest>

class tst_Cp1251 : public QObject {
    Q_OBJECT
private slots:
    void allBytesRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(cp1251::encode(cp1251::decode(all)), all);
    }
    void cyrillic()
    {
        const QString text = QStringLiteral("Школа №5, ул. Ленина ёЁ");
        const QByteArray bytes = cp1251::encode(text);
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(uchar(bytes.at(0)), uchar(0xD8)); // Ш
        QCOMPARE(uchar(bytes.at(6)), uchar(0xB9)); // №
        QCOMPARE(cp1251::decode(bytes), text);
        QCOMPARE(cp1251::encode(QStringLiteral("€漢")), QByteArray("\x88?"));
    }
};

QTEST_APPLESS_MAIN(tst_Cp1251)
#include "tst_cp1251.moc"
