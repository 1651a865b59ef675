// The modem texts: result words read from whole lines, the commands built
// from what the operator typed, the speed tables and the UCS-2 answer.

#include "link/modemdialogue.h"
#include "link/modemtext.h"
#include "link/reckomgsm.h"

#include <QTest>

// Registers DialVerdict with the meta-type system so QTest data columns can carry it and QFETCH
// can read it back; dialReplies and boundedReplies both rely on this.
Q_DECLARE_METATYPE(DialVerdict)

class tst_ModemText : public QObject {
    Q_OBJECT
private slots:
    void dialReplies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DialVerdict>("verdict");
        // The echoed dial command ends in a bare CR, and the result line follows with its own
        // CRLF; text after CONNECT on the same line, here a speed and a suffix, still counts as a
        // connection.
        QTest::newRow("connect with speed") << "ATD5551234\r\r\nCONNECT 9600/RLP\r\n" << DialVerdict::Connected;
        QTest::newRow("bare connect, lower case") << "\r\nconnect\r\n" << DialVerdict::Connected;
        // The verdict is not taken from the first result line: a CONNECT later in the reply
        // outranks a NO CARRIER before it.
        QTest::newRow("connect wins over an earlier NO CARRIER") << "\r\nNO CARRIER\r\n\r\nCONNECT 2400\r\n"
                                                                 << DialVerdict::Connected;
        QTest::newRow("busy") << "\r\nBUSY\r\n" << DialVerdict::Busy;
        // NO CARRIER, NO ANSWER and NO DIALTONE all fold into the single NoAnswer verdict, while
        // BUSY keeps a verdict of its own.
        QTest::newRow("no carrier") << "\r\nNO CARRIER\r\n" << DialVerdict::NoAnswer;
        QTest::newRow("no answer") << "\r\nNO ANSWER\r\n" << DialVerdict::NoAnswer;
        QTest::newRow("no dialtone") << "\r\nNO DIALTONE\r\n" << DialVerdict::NoAnswer;
        // Words inside an echo or an unfinished line decide nothing.
        QTest::newRow("echo of a number holding 1200") << "ATD81200\r" << DialVerdict::Waiting;
        QTest::newRow("echo holding NO") << "ATDNO5\r" << DialVerdict::Waiting;
        QTest::newRow("connect still arriving") << "\r\nCONN" << DialVerdict::Waiting;
        QTest::newRow("connect without its line end") << "\r\nCONNECT 9600" << DialVerdict::Waiting;
        // The word must stand alone on its line, so CONNECT followed by more letters is not
        // matched and the reply stays Waiting.
        QTest::newRow("CONNECTED is another word") << "\r\nCONNECTED\r\n" << DialVerdict::Waiting;
        // OK and ERROR are not dial results, so a reply holding only one of them decides nothing.
        QTest::newRow("only OK") << "\r\nOK\r\n" << DialVerdict::Waiting;
        QTest::newRow("ERROR") << "\r\nERROR\r\n" << DialVerdict::Waiting;
    }
    void dialReplies()
    {
        QFETCH(QString, text);
        QFETCH(DialVerdict, verdict);
        QCOMPARE(ClassifyDialReply(text), verdict);
    }

    void dialCommands_data()
    {
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QByteArray>("command"); // empty: refused
        // Digits, the plus sign, blanks, parentheses, hyphens, W and the comma all pass through
        // unchanged between ATD and the closing CR.
        QTest::newRow("plain") << "89123456789" << QByteArray("ATD89123456789\r");
        QTest::newRow("international, grouped") << "+7 (912) 345-67-89" << QByteArray("ATD+7 (912) 345-67-89\r");
        QTest::newRow("wait for tone, pause") << "8W,123" << QByteArray("ATD8W,123\r");
        // Unlike UssdCommand, an empty number is not refused here: it yields a bare ATD with its
        // CR.
        QTest::newRow("empty") << "" << QByteArray("ATD\r");
        // A character outside the accepted set refuses the whole number rather than being
        // stripped, so a CR or semicolon never puts a second command on the line; lower-case
        // letters and Cyrillic are refused the same way.
        QTest::newRow("carriage return") << "123\rATH" << QByteArray();
        QTest::newRow("semicolon") << "123;+CUSD=1" << QByteArray();
        QTest::newRow("double quote") << "12\"3" << QByteArray();
        QTest::newRow("letter") << "12a3" << QByteArray();
        QTest::newRow("cyrillic") << QStringLiteral("нет") << QByteArray();
    }
    void dialCommands()
    {
        QFETCH(QString, telephone);
        QFETCH(QByteArray, command);
        // value_or turns a refusal into an empty array, so one column holds both built commands
        // and refusals.
        QCOMPARE(DialCommand(telephone).value_or(QByteArray()), command);
    }

    void ussdCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("command");
        // The code goes between double quotes after at+cusd=1, in lower case, and the command ends
        // with CR.
        QTest::newRow("default") << "*100#" << QByteArray("at+cusd=1,\"*100#\"\r");
        QTest::newRow("with a menu item") << "*102*1#" << QByteArray("at+cusd=1,\"*102*1#\"\r");
        // An empty code is refused, and so is a code with a quote, CR, semicolon or blank, any of
        // which would end or extend the quoted argument.
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("quote ends the code") << "*100#\",15" << QByteArray();
        QTest::newRow("carriage return") << "*100#\rATH" << QByteArray();
        QTest::newRow("semicolon") << "*100#;" << QByteArray();
        QTest::newRow("blank") << "*100 #" << QByteArray();
    }
    void ussdCodes()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, command);
        QCOMPARE(UssdCommand(code), command);
        // UssdCodeIsValid must agree with UssdCommand: a code is valid exactly when a command was
        // built from it.
        QCOMPARE(UssdCodeIsValid(code), !command.isEmpty());
    }

    void speeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dialSpeed");
        QTest::addColumn<int>("gsmBaud");
        // Only 1200, 9600 and 115200 are dial speeds; any other text, including a real serial rate
        // such as 2400, falls back to 1200 for dialing.
        QTest::newRow("9600") << "9600"
                              << "9600" << 9600;
        QTest::newRow("1200") << "1200"
                              << "1200" << 1200;
        QTest::newRow("115200") << "115200"
                                << "115200" << 115200;
        // For these rows the GSM line takes 4800 instead, so 2400 is refused even though a serial
        // port could run at it.
        QTest::newRow("2400 is not a modem speed") << "2400"
                                                   << "1200" << 4800;
        QTest::newRow("110") << "110"
                             << "1200" << 4800;
        QTest::newRow("empty") << ""
                               << "1200" << 4800;
        QTest::newRow("Custom") << "Custom"
                                << "1200" << 4800;
    }
    void speeds()
    {
        QFETCH(QString, text);
        QFETCH(QString, dialSpeed);
        QFETCH(int, gsmBaud);
        QCOMPARE(ModemDialogue::DialSpeedText(text), dialSpeed);
        // Where ModemLineSpeed yields zero the fallback constant stands in, so the column holds
        // the rate the GSM side would end up with.
        QCOMPARE(ModemLineSpeed(text) ? ModemLineSpeed(text) : RecKomGSM::kFallbackBaud, gsmBaud);
    }

    // The reply kept within its bound: a line longer than the bound never
    // ends in a result word of its own, however its tail arrives.
    void boundedReplies_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<DialVerdict>("verdict");
        QTest::addColumn<QString>("kept");
        // Forty characters are more than twice the bound of 16 used below, so the first chunk
        // alone already forces a cut.
        const QString noise(40, QLatin1Char('x'));
        QTest::newRow("long line still arriving")
            << QStringList{noise, "xxBU"} << DialVerdict::Waiting << QStringLiteral("…xxxxxxxxxxxxxBU");
        QTest::newRow("long line ending in BUSY")
            << QStringList{noise, "BUSY\r\n"} << DialVerdict::Waiting << QStringLiteral("\n");
        QTest::newRow("long line, its tail in pieces")
            << QStringList{noise, "xxBU", "SY", "\r\n"} << DialVerdict::Waiting << QStringLiteral("\n");
        QTest::newRow("long line, then a BUSY line")
            << QStringList{noise, "\r\nBUSY\r\n"} << DialVerdict::Busy << QStringLiteral("\nBUSY\r\n");
        QTest::newRow("long line, then a line that pushes it out")
            << QStringList{noise, "yy\r\nNO CARRIER\r\n"} << DialVerdict::NoAnswer
            << QStringLiteral("\nNO CARRIER\r\n");
        // Short lines are dropped too once the reply would pass 16 characters; only the line feed
        // before CONNECT survives, 1 plus 14 characters making 15.
        QTest::newRow("short lines pushed out at a line end")
            << QStringList{"RING\r\nRING\r\nRING\r\n", "CONNECT 9600\r\n"} << DialVerdict::Connected
            << QStringLiteral("\nCONNECT 9600\r\n");
    }
    void boundedReplies()
    {
        QFETCH(QStringList, chunks);
        QFETCH(DialVerdict, verdict);
        QFETCH(QString, kept);
        QString reply;
        for (const QString &chunk : chunks) {
            AppendBounded(reply, chunk, 16);
            // Checked after every chunk, not only at the end, so no intermediate reply may pass
            // the bound either.
            QVERIFY(reply.size() <= 16);
        }
        QCOMPARE(ClassifyDialReply(reply), verdict);
        QCOMPARE(reply, kept);
    }

    void gsmReplies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("answer"); // "-": none yet
        // The answer is the quoted hex on the +CUSD line after the OK; the quoted code inside an
        // echo before the OK is skipped, as the next row shows.
        QTest::newRow("echo off, answer") << "\r\nOK\r\n\r\n+CUSD: 0,\"0041\",72\r\n" << true << false << "0041";
        QTest::newRow("echo on: the code in the echo is passed by")
            << "at+cusd=1,\"*100#\"\r\r\nOK\r\n\r\n+CUSD: 0,\"0042\",72\r\n"
            << true << false << "0042";
        QTest::newRow("echo on, answer not here yet") << "at+cusd=1,\"*100#\"\r\r\nOK\r\n" << true << false << "-";
        // An answer whose closing quote has not arrived yet is not returned, so the caller keeps
        // waiting.
        QTest::newRow("answer half way") << "\r\nOK\r\n\r\n+CUSD: 0,\"00" << true << false << "-";
        QTest::newRow("a 0 in the echo is no OK") << "at+cusd=1,\"*100#\"\r" << false << false << "-";
        // A numeric result code 0 counts as OK, but only as a whole line; the zeros inside the
        // echoed code do not.
        QTest::newRow("numeric OK") << "0\r" << true << false << "-";
        QTest::newRow("ERROR") << "\r\nERROR\r\n" << false << true << "-";
        // +CME ERROR with its code counts as an error line, while ERROR buried inside a longer
        // word does not.
        QTest::newRow("CME ERROR") << "\r\n+CME ERROR: 30\r\n" << false << true << "-";
        QTest::newRow("ERROR inside a word") << "\r\nNOERRORS\r\n" << false << false << "-";
    }
    void gsmReplies()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, error);
        QFETCH(QString, answer);
        QCOMPARE(HasOkLine(text), ok);
        QCOMPARE(HasErrorLine(text), error);
        QCOMPARE(QuotedAnswerAfterOk(text).value_or(QStringLiteral("-")), answer);
    }

    void ucs2_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("text");
        // Each group of four hex digits makes one UTF-16 code unit, and lower-case digits are
        // accepted as well.
        QTest::newRow("latin") << "004100420043"
                               << "ABC";
        QTest::newRow("cyrillic, lower-case digits")
            << "04110430043b0430043d0441003a00200031003000300440002e" << QStringLiteral("Баланс: 100р.");
        // Trace: 00410042004 splits into 0041, 0042 and a three-digit rest, which is dropped,
        // giving AB.
        QTest::newRow("short last group dropped") << "00410042004"
                                                  << "AB";
        // Trace: the groups are 0041, ZZ41 and 0042; the middle one is not hex and is skipped, so
        // the text is AB.
        QTest::newRow("group that is not hex skipped") << "0041ZZ410042"
                                                       << "AB";
        // Twelve characters make three groups, none of them hex, so the result is an empty string
        // rather than an error.
        QTest::newRow("not hex at all") << "Hello world!"
                                        << "";
    }
    void ucs2()
    {
        QFETCH(QString, hex);
        QFETCH(QString, text);
        QCOMPARE(RecKomGSM::DecodeUcs2Text(hex), text);
    }
};

QTEST_GUILESS_MAIN(tst_ModemText)
#include "tst_modemtext.moc"
