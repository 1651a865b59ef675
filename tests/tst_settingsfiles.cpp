// The settings files as files: what another program or an operator finds
// in them, and what the program reads from files written by others.
#include "platform/cp1251.h"
#include "platform/serialdevice.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

namespace {
// Writes the bytes exactly as given, so each test sets its own line endings and code page. QFile
// closes when it is destroyed, so the file is complete before the caller reads it. A failed open
// is recorded by QVERIFY, which returns only from this helper and not from the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Section name with a blank in it, used to see how that blank is written and read back.
const QString kProgram = QStringLiteral("path file");
} // namespace

class tst_SettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void sectionWithABlankIsWrittenAsItStands()
    {
        TempDataFolder folder;
        // The exact bytes show the section name stays unencoded, each line ends in a single LF,
        // and the Cyrillic folder is written as UTF-8 without quotes.
        QVERIFY(IniFile(IniFile::Kind::Program).write(kProgram, "path", "/home/operator/Данные 2023"));
        const QByteArray bytes = fileBytes(IniFile::fileNameFor(IniFile::Kind::Program));
        QCOMPARE(bytes, QByteArray("[path file]\npath=/home/operator/Данные 2023\n"));
        QCOMPARE(IniFile(IniFile::Kind::Program).read(kProgram, "path").toString(),
                 QStringLiteral("/home/operator/Данные 2023"));
    }

    void readsEitherSpellingOfTheSection_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("folder");
        // Each row is a file another writer could leave: CRLF lines, a percent-encoded section, a
        // quoted value, and blanks with a ';' comment line. The C++ literal \\\\x puts two
        // backslashes in the file, and they read back as one; the unquoted value loses its outer
        // blanks.
        QTest::newRow("as it stands") << QByteArray("[path file]\r\npath=/data/in\r\n") << "/data/in";
        QTest::newRow("percent-encoded") << QByteArray("[path%20file]\npath=/data/in\n") << "/data/in";
        QTest::newRow("quoted by the first versions")
            << QByteArray("[path%20file]\npath=\"/data/in, 2023 \\\\x\"\n") << "/data/in, 2023 \\x";
        QTest::newRow("blanks and a comment")
            << QByteArray("; folder of the import\n[ path file ]\n path = /data/in, 2023 \n") << "/data/in, 2023";
    }
    void readsEitherSpellingOfTheSection()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, folder);
        TempDataFolder folderOfData;
        writeFile(IniFile::fileNameFor(IniFile::Kind::Program), file);
        // The default "no" comes back only if neither spelling of the section is found.
        QCOMPARE(IniFile(IniFile::Kind::Program).read(kProgram, "path", "no").toString(), folder);
        // The next write puts the section right and keeps one of it.
        QVERIFY(IniFile(IniFile::Kind::Program).write(kProgram, "path", "/data/out"));
        // The comment line and the CRLF endings of the input are not kept in the rewritten file.
        QCOMPARE(fileBytes(IniFile::fileNameFor(IniFile::Kind::Program)), QByteArray("[path file]\npath=/data/out\n"));
    }

    // A file of an earlier installation in code page 1251 reads with its
    // Cyrillic folder and is written back in 1251; a UTF-8 file stays UTF-8.
    void codePageOfTheFileIsKept_data()
    {
        QTest::addColumn<bool>("codePage");
        QTest::newRow("code page 1251") << true;
        QTest::newRow("UTF-8") << false;
    }
    void codePageOfTheFileIsKept()
    {
        QFETCH(bool, codePage);
        TempDataFolder folder;
        // Encodes the expected text the way the file was written, so one expectation serves both
        // rows.
        const auto bytes = [codePage](const QString &text) { return codePage ? cp1251::encode(text) : text.toUtf8(); };
        const QString file = IniFile::fileNameFor(IniFile::Kind::Kerbo);
        writeFile(file, bytes(QStringLiteral("[Excel]\r\nFolder=C:\\Отчёты\\Школа №5\r\n")));
        QCOMPARE(IniFile(IniFile::Kind::Kerbo).read("Excel", "Folder").toString(),
                 QStringLiteral("C:\\Отчёты\\Школа №5"));
        QVERIFY(IniFile(IniFile::Kind::Kerbo).write("Excel", "Password", QStringLiteral("пароль")));
        // The rewrite turns CRLF into LF and appends the new key after Folder in the same section,
        // in the code page the file came in.
        QCOMPARE(fileBytes(file), bytes(QStringLiteral("[Excel]\nFolder=C:\\Отчёты\\Школа №5\nPassword=пароль\n")));
    }

    void otherSectionsAndKeysStay()
    {
        TempDataFolder folder;
        writeFile(IniFile::fileNameFor(IniFile::Kind::Rk52), "[GSM]\nV=9600\n[Ports]\nCOM1=/dev/ttyUSB0\n");
        // The key is written as COM2 although the name came in lower case; COM1 and the GSM
        // section are kept.
        QVERIFY(mapSerialPortName("com2", "/dev/pts/4"));
        QCOMPARE(fileBytes(IniFile::fileNameFor(IniFile::Kind::Rk52)),
                 QByteArray("[GSM]\nV=9600\n\n[Ports]\nCOM1=/dev/ttyUSB0\nCOM2=/dev/pts/4\n"));
        QCOMPARE(resolveSerialPortName("COM2"), QStringLiteral("/dev/pts/4"));
        QCOMPARE(resolveSerialPortName("COM1"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(GsmModemSpeed::text(), QStringLiteral("9600"));
        QString why;
        // A device path in place of a COMn name is refused, and the reason is left in why.
        QVERIFY(!mapSerialPortName("/dev/ttyS0", "/dev/pts/4", &why));
        QVERIFY(!why.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_SettingsFiles)
#include "tst_settingsfiles.moc"
