// What the operator sees when the database fails: Russian words that name
// the missing or damaged table of the meter and what can be done, never the
// engine's text or a statement. Those go to the log kerbo52.log in the data
// folder. Each case runs the command or the window the operator uses.

#include "app/tempform.h"
#include "archivefixture.h"
#include "import/datafileimport.h"
#include "platform/datafolder.h"
#include "platform/log.h"
#include "reportfixture.h"
#include "ui_tempform.h"
#include "compute/consumptionanalysis.h"
#include "reports/archivereports.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Runs each path on which the operator can meet a database failure: consumption analysis, the
// statement with certificate, the outdoor-temperature window, data-file import, and a caught
// library exception. For each path, prepare() first builds the subscriber's tables, the row's SQL
// then damages them, and the operator's command runs. The test then checks four things: exactly
// one message was shown, its text equals the expected one with the database file and log path
// filled in, it has none of the engine words, and the log holds every expected fragment. Path
// picks the branch in failures(), and logNeverStopsTheWork() checks that a log that cannot be
// written still lets the message through.
enum class Path { Analysis, Statement, TemperatureWindow, Import, LibraryException };

// Expected analysis message when no days can be formed. It is used by the row that drops dbTemp,
// where nothing is logged at all.
const QString kNoDays = QStringLiteral("Нет записей за исходный период времени. \n"
                                       "Возможно нет данных по температуре наружного воздуха");

// Reads the whole log as UTF-8 so that Cyrillic fragments such as the context names can be found
// in it.
QString logText() { return QString::fromUtf8(fileBytes(Log::path())); }

// Words of the engine and of SQL that must never be shown.
bool showsEngineText(const QString &text)
{
    // Any one word found, in any letter case, fails the text, so "select" also catches "SELECT"
    // and "Select".
    for (const char *word :
         {"no such", "has no column", "select", "insert", "update", "Unable", "Невозможно", "refused", "std::", "["})
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// Starts from the report selection and replaces its meter part with a single variant entry, which
// analysis needs.
ArchiveSelection analysisSelection()
{
    ArchiveSelection s = ReportDatabase::selection();
    s.meter = {{"variant", "1"}};
    return s;
}

// The subscriber with its design values, meter, one daily archive row, one
// integral reading and the outdoor-temperature table.
void prepare()
{
    ReportDatabase base;
    // Both tables are created only if absent, so the damage statements can then drop or recreate
    // them with fewer columns.
    db::Database::createIfMissing(TDataModule1::kTemp, TDataModule1::tempDef());
    db::Database::createIfMissing(TDataModule1::kDesign, TDataModule1::designDef());
    addRow(TDataModule1::kDesign, {{"name", "Школа 5"}, {"adress", "ул. Мира, 1"}, {"TP", 20.0}, {"TV", -32.0}});
    // A single daily row on 10 January 2024 and an integral reading on 31 January, which the
    // analysis and statement paths read.
    addRow(ReportDatabase::archive(), archiveRow(QDate(2024, 1, 10), "D", 0, 100, 70, 98, 40));
    addRow(ReportDatabase::integral(), {{"tdate", QDate(2024, 1, 31)}, {"Q1", 1.0}});
}

// Types a temperature into the window and saves it, with the mouse.
void storeTemperature(TTempForm &w)
{
    // Button3, then the text -5.5 in Edit1, then Button1. The steps are done in the order the
    // operator would do them.
    QTest::mouseClick(w.ui()->Button3, Qt::LeftButton);
    QTest::keyClicks(w.ui()->Edit1, QStringLiteral("-5.5"));
    QTest::mouseClick(w.ui()->Button1, Qt::LeftButton);
}
} // namespace
// Lets Path serve as a QTest data column, which both addColumn<Path> and QFETCH need.
Q_DECLARE_METATYPE(Path)

class tst_OperatorMessages : public QObject {
    Q_OBJECT
private slots:
    void failures_data();
    void failures();
    void logNeverStopsTheWork();
};

void tst_OperatorMessages::failures_data()
{
    QTest::addColumn<Path>("path");
    // A single row can, for example, drop a table and recreate it without the columns the code
    // writes: "drop table dbTemp | create table dbTemp (tdate date)".
    QTest::addColumn<QString>("damage"); // SQL run on the prepared tables, " | " between
    QTest::addColumn<QString>("shown");  // "{db}": the database file, "{log}": the log
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("analysis, outdoor temperatures never entered")
        << Path::Analysis << "drop table dbTemp" << kNoDays << QStringList();
    QTest::newRow("analysis, no archive table")
        << Path::Analysis << "drop table rk00001234"
        << "Поймано исключение: Таблица архива счётчика 00001234 (rk00001234) отсутствует в базе данных. "
           "Опросите счётчик или прочитайте его файл данных (меню «Файл»)."
        << QStringList{"Анализ потребления ТЭ", "no such table: rk00001234", "select r.*, t.Temp"};
    QTest::newRow("certificate, damaged integral table")
        << Path::Statement << "drop table S00001234 | create table S00001234 (nar text)"
        << "Поймано исключение : Таблица интегральных значений счётчика 00001234 (S00001234) повреждена или "
           "создана другой программой: в ней нет столбца tdate. Восстановите файл базы данных {db} из резервной "
           "копии."
        << QStringList{"Отчёт", "no such column: tdate", "select * from \"S00001234\" where  tdate = ?"};
    QTest::newRow("statement, no archive table")
        << Path::Statement << "drop table rk00001234"
        << "Поймано исключение : Таблица архива счётчика 00001234 (rk00001234) отсутствует в базе данных. "
           "Опросите счётчик или прочитайте его файл данных (меню «Файл»)."
        << QStringList{"no such table: rk00001234"};
    QTest::newRow("temperature window, damaged table")
        << Path::TemperatureWindow << "drop table dbTemp | create table dbTemp (tdate date)"
        << "Поймано исключение: Таблица температур наружного воздуха (dbTemp) повреждена или создана другой "
           "программой: в ней нет столбца Temp. Восстановите файл базы данных {db} из резервной копии."
        << QStringList{"Температура воздуха: запись", "table dbTemp has no column named Temp",
                       "insert into dbTemp(tdate,Temp) values(?,?)"};
    QTest::newRow("temperature window, refused by the database")
        << Path::TemperatureWindow
        << "create trigger refuse before insert on dbTemp begin select raise(abort, 'refused'); end"
        << "Поймано исключение: Не удалось выполнить действие с базой данных (таблица температур наружного воздуха "
           "(dbTemp)). Подробности записаны в файл {log}"
        << QStringList{"refused", "insert into dbTemp(tdate,Temp) values(?,?)"};
    QTest::newRow("import, damaged meter table")
        << Path::Import << "drop table shetchik | create table shetchik (zavnom text)"
        << "Ошибка записи параметров теплоснабжения \n  в базу данных  \nТаблица счётчиков (shetchik) повреждена "
           "или создана другой программой: в ней нет столбца vnar. Восстановите файл базы данных {db} из "
           "резервной копии.\nФайл: " KERBO_TEST_DATA "/rk52m_gen3.txt"
        << QStringList{"Чтение файла данных", "table shetchik has no column named vnar", "insert into shetchik"};
    QTest::newRow("exception of a library")
        << Path::LibraryException << ""
        << "Поймано исключение: Непредвиденная ошибка программы. Подробности записаны в файл {log}"
        << QStringList{"Запуск программы", "std::bad_alloc"};
}

void tst_OperatorMessages::failures()
{
    QFETCH(Path, path);
    QFETCH(QString, damage);
    QFETCH(QString, shown);
    QFETCH(QStringList, logged);
    TempDataFolder folder;
    RecordingMessages messages;
    prepare();
    // SkipEmptyParts makes the library-exception row, whose damage is empty, run no statement.
    for (const QString &statement : damage.split(QStringLiteral(" | "), Qt::SkipEmptyParts))
        db::Database::exec(statement);

    QStringList texts;
    NoWindowHost host;
    switch (path) {
    case Path::Analysis:
        RunConsumptionAnalysis(analysisSelection(), host, {});
        texts = messages.texts;
        break;
    case Path::Statement: {
        CapturedPreview preview;
        ArchiveSelection sel = ReportDatabase::selection();
        sel.certificate = true;
        runStatement(sel, host);
        texts = messages.texts;
        // A failing statement must not open the preview as well as showing the message.
        QCOMPARE(preview.shown, 0);
        break;
    }
    case Path::TemperatureWindow: {
        TTempForm w;
        w.reload();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        storeTemperature(w);
        texts = messages.texts;
        QVERIFY(w.isVisible()); // the operator may try again
        break;
    }
    case Path::Import:
        // Import returns its message in its result instead of through the message recorder, so
        // that text is appended directly.
        texts << datafile::ImportDataFile(QStringLiteral(KERBO_TEST_DATA "/rk52m_gen3.txt")).message;
        break;
    case Path::LibraryException:
        // The context name passed here must appear in the log next to the exception's name.
        Messages::informCaught(std::bad_alloc(), QStringLiteral("Запуск программы"));
        texts = messages.texts;
        break;
    }

    // Placeholders are filled only now, because the database file and log path lie inside this
    // run's temporary data folder.
    shown.replace(QStringLiteral("{db}"), db::Database::file()).replace(QStringLiteral("{log}"), Log::path());
    // Comparing with a one-element list demands exactly one message, which also makes
    // texts.first() below valid.
    QCOMPARE(texts, QStringList{shown});
    QVERIFY(!showsEngineText(texts.first()));
    const QString log = logText();
    for (const QString &part : logged)
        QVERIFY2(log.contains(part), qPrintable(log));
    // With no expected log fragments, even creating the log file fails the row. The no-days
    // message is such a case.
    if (logged.isEmpty())
        QVERIFY(!QFile::exists(Log::path()));
}

// A log that cannot be written is passed by: the message still comes.
void tst_OperatorMessages::logNeverStopsTheWork()
{
    TempDataFolder folder;
    RecordingMessages messages;
    // A directory at the log's path makes every write to the log fail.
    QVERIFY(QDir().mkpath(Log::path())); // a folder takes the log's name
    // The failing write must return normally, or the analysis below would never run.
    Log::write(QStringLiteral("Проверка"), QStringLiteral("detail"));
    prepare();
    db::Database::exec("drop table rk00001234");
    NoWindowHost host;
    RunConsumptionAnalysis(analysisSelection(), host, {});
    // Exactly one message, the missing-archive one, still reaches the operator.
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().startsWith(QStringLiteral("Поймано исключение: Таблица архива")));
}

QTEST_MAIN(tst_OperatorMessages)
#include "tst_operatormessages.moc"
