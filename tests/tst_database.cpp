/*
 * Tests the SQL layer and the data module's table definitions, each case inside its own temporary
 * data folder. Tables are built from the definitions and keep the layout they were created with.
 * Archive layouts depend on the meter version. Factory numbers guard per-meter table names. Bound
 * texts, numbers, booleans and dates round-trip and dates sort in calendar order. A transaction
 * left by scope rolls back. Failing statements raise DbError, whose text speaks to the operator
 * and whose detail keeps the engine message and the statement.
 */
#include "data/datamodule.h"
#include "platform/database.h"
#include "testsupport.h"

#include <QSqlRecord>
#include <QTest>

using namespace db;

// QTest data columns carry their values in QVariant, so Column must be a declared metatype for the
// TableDef column, whose elements are Columns, to pass through tables_data.
Q_DECLARE_METATYPE(db::Column)

class tst_Database : public QObject {
    Q_OBJECT
private slots:
    void tables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<TableDef>("def");
        // Per-meter tables are named by a prefix and an eight-character factory number, as
        // archiveTableName builds "rk" plus the number.
        QTest::newRow("abonent") << "abonent" << TDataModule1::abonentDef();
        QTest::newRow("shetchik") << "shetchik" << TDataModule1::shetchikDef();
        QTest::newRow("old archive") << "rk00001234" << TDataModule1::archiveOldDef();
        QTest::newRow("new archive") << "atmp" << TDataModule1::archiveNewDef();
        QTest::newRow("integral") << "S00001234" << TDataModule1::integralDef();
        QTest::newRow("temperatures") << "dbTemp" << TDataModule1::tempDef();
        QTest::newRow("analysis") << "kerbo" << TDataModule1::kerboDef();
    }
    // createIfMissing reports true only when it built the table; columns come back in definition
    // order, and a second call with another definition returns false and changes nothing.
    void tables()
    {
        QFETCH(QString, table);
        QFETCH(TableDef, def);
        QStringList columns;
        for (const Column &c : def)
            columns << c.name;
        TempDataFolder folder;
        QVERIFY(Database::createIfMissing(table, def));
        QCOMPARE(Database::columns(table), columns);
        // A table that exists keeps its layout.
        QVERIFY(!Database::createIfMissing(table, TDataModule1::tempDef()));
        QCOMPARE(Database::columns(table), columns);
    }

    void exactLayouts()
    {
        QCOMPARE(TDataModule1::abonentDef().size(), 19);
        QCOMPARE(TDataModule1::abonentDef().at(0).size, 40);
        QCOMPARE(TDataModule1::abonentDef().at(1).size, 40);
        QCOMPARE(TDataModule1::shetchikDef().last().name, QStringLiteral("TXW"));
        // The archive layout switches between versions 29 and 30: 14 columns ending dQ, Qk1
        // before, and 15 ending Qk, V from 30 on.
        const auto old = TDataModule1::archiveDefForVersion(29);
        const auto cur = TDataModule1::archiveDefForVersion(30);
        QCOMPARE(old.at(12).name, QStringLiteral("dQ"));
        QCOMPARE(old.at(13).name, QStringLiteral("Qk1"));
        QCOMPARE(old.size(), 14);
        QCOMPARE(cur.at(12).name, QStringLiteral("Qk"));
        QCOMPARE(cur.at(13).name, QStringLiteral("V"));
        QCOMPARE(cur.size(), 15);
    }

    // The archive made for version 29 is found by the later call for version 37, which returns
    // false and leaves the old columns: dQ stays and Qk never appears.
    void archiveKeepsLayoutAcrossGenerations()
    {
        TempDataFolder folder;
        TDataModule1 module;
        QVERIFY(module.ensureArchive("12345678", 29));
        QVERIFY(!module.ensureArchive("12345678", 37));
        QVERIFY(Database::columns("rk12345678").contains("dQ"));
        QVERIFY(!Database::columns("rk12345678").contains("Qk"));
    }

    void factoryNumbers_data()
    {
        // A valid number has eight Latin letters or digits in either case; seven or nine
        // characters, a quote, a path part or a Cyrillic letter make it invalid.
        QTest::addColumn<QString>("zavnom");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << "00012345" << true;
        QTest::newRow("letters") << "AB12cd34" << true;
        QTest::newRow("short") << "1234567" << false;
        QTest::newRow("long") << "123456789" << false;
        QTest::newRow("quote") << "1234'678" << false;
        QTest::newRow("path") << "../12345" << false;
        QTest::newRow("cyrillic") << "1234567Ж" << false;
    }
    void factoryNumbers()
    {
        QFETCH(QString, zavnom);
        QFETCH(bool, valid);
        QCOMPARE(isValidFactoryNumber(zavnom), valid);
        // An invalid number never becomes a table name: archiveTableName throws DbError instead of
        // building one.
        if (!valid)
            QVERIFY_THROWS_EXCEPTION(DbError, archiveTableName(zavnom));
        else
            QCOMPARE(archiveTableName(zavnom), "rk" + zavnom);
    }

    void textRoundTrip()
    {
        TempDataFolder folder;
        TDataModule1 module;
        module.ensureAbonent();
        const QString name = QStringLiteral("Школа №5 'Дружба' 100%_");
        // Quotes, percent, underscore and Cyrillic go in as bound values and must come back
        // unchanged through QueryTable1, which reads the abonent table and so sees the one row.
        Database::exec("insert into abonent (name, adress, nomer, kc) values (?, ?, ?, ?)",
                       {name, QStringLiteral("ул. О'Нила, 5"), 7, true});
        module.QueryTable1->open();
        QCOMPARE(module.QueryTable1->recordCount(), 1);
        QCOMPARE(module.QueryTable1->asText("name"), name);
        QCOMPARE(module.QueryTable1->asText("adress"), QStringLiteral("ул. О'Нила, 5"));
        QCOMPARE(module.QueryTable1->asInt("nomer"), 7);
        QVERIFY(module.QueryTable1->asBool("kc"));
        QCOMPARE(module.QueryTable1->asFloat("TP"), 0.0); // null reads as 0
    }

    void datesOrder()
    {
        TempDataFolder folder;
        Database::createTable("dbTemp", TDataModule1::tempDef());
        // Dates go in out of order; the range query must compare them as dates, keeping 2023-12-31
        // and 2024-01-10 in that order and leaving 2024-02-01 out.
        for (const QDate &d : {QDate(2024, 1, 10), QDate(2023, 12, 31), QDate(2024, 2, 1)})
            Database::exec("insert into dbTemp (tdate, Temp) values (?, ?)", {d, 1.0});
        QSqlQuery q = Database::exec("select tdate from dbTemp where tdate between ? and ? order by tdate",
                                     {QDate(2023, 12, 1), QDate(2024, 1, 31)});
        QList<QDate> got;
        while (q.next())
            got << asDate(q.value(0));
        QCOMPARE(got, (QList<QDate>{QDate(2023, 12, 31), QDate(2024, 1, 10)}));
    }

    void transactionRollsBack()
    {
        TempDataFolder folder;
        Database::createTable("dbTemp", TDataModule1::tempDef());
        {
            // No commit is called before the block ends, so the insert is discarded and the count
            // below is 0.
            Transaction tx;
            Database::exec("insert into dbTemp (tdate, Temp) values (?, ?)", {QDate(2024, 1, 1), 1.0});
        }
        QCOMPARE(Database::scalar("select count(*) from dbTemp")->toInt(), 0);
        // A statement on a missing table throws DbError rather than returning a failed query.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::exec("insert into nosuch values (1)"));
    }

    // A failed statement says which table of which meter is missing or
    // damaged; the engine's text and the statement are only its detail.
    void failureWords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("words"); // "{db}": the database file
        QTest::addColumn<QString>("engine");
        QTest::newRow("no archive table")
            << "select * from \"rk00001234\" where type = 'D'"
            << "Таблица архива счётчика 00001234 (rk00001234) отсутствует в базе данных. Опросите счётчик или "
               "прочитайте его файл данных (меню «Файл»)."
            << "no such table: rk00001234";
        QTest::newRow("no integral table")
            << "select * from S00001234"
            << "Таблица интегральных значений счётчика 00001234 (S00001234) отсутствует в базе данных. Опросите "
               "счётчик: опрос записывает его интегральные значения."
            << "no such table: S00001234";
        // The engine names only the alias r; the message must resolve it among the three joined
        // tables to shetchik.
        QTest::newRow("column missing, found among the joined tables")
            << "select r.tdate, t.Temp from abonent a, dbTemp t, shetchik r where r.tdate = t.tdate"
            << "Таблица счётчиков (shetchik) повреждена или создана другой программой: в ней нет столбца tdate. "
               "Восстановите файл базы данных {db} из резервной копии."
            << "no such column: r.tdate";
        QTest::newRow("values for fewer columns")
            << "insert into dbTemp values (?)"
            << "Таблица температур наружного воздуха (dbTemp) повреждена или создана другой программой. "
               "Восстановите файл базы данных {db} из резервной копии."
            << "table dbTemp has 2 columns but 1 values were supplied";
    }
    // All three tables exist so that each statement fails only for the reason its row describes;
    // the {db} mark in the expected words is replaced by the real database path before comparing.
    void failureWords()
    {
        QFETCH(QString, sql);
        QFETCH(QString, words);
        QFETCH(QString, engine);
        TempDataFolder folder;
        Database::createTable("abonent", TDataModule1::abonentDef());
        Database::createTable("shetchik", TDataModule1::shetchikDef());
        Database::createTable("dbTemp", TDataModule1::tempDef());
        try {
            Database::exec(sql, {1});
            QFAIL("the statement ran");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), words.replace("{db}", Database::file()));
            // what() gives the same operator text in UTF-8, so callers catching std::exception
            // show the same words.
            QCOMPARE(QString::fromUtf8(e.what()), e.text());
            QVERIFY2(e.detail().contains(engine), qPrintable(e.detail()));
            QVERIFY(e.detail().contains(sql));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
