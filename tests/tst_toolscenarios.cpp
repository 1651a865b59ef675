// The scenarios that ship with the test tools, read as the tools read them.
#include "tools/meterscenario.h"
#include "tools/toolmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

class tst_ToolScenarios : public QObject {
    Q_OBJECT
private slots:
    // One data row per .txt scenario in the tools folder. The QVERIFY fails when the folder yields
    // no files, so a wrong path can't pass with zero rows.
    void everyShippedScenarioLoads_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(KERBO_TEST_DATA "/../../tools/scenarios"));
        const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    // Errors are written through a QTextStream and flushed before they are read. A scenario passes
    // only if it loads and nothing at all was written, warnings included.
    void everyShippedScenarioLoads()
    {
        QFETCH(QString, path);
        QString errors;
        QTextStream err(&errors);
        const auto scenario = ToolMain::loadScenario(path, err);
        err.flush();
        QVERIFY2(scenario, qPrintable(errors));
        QVERIFY(errors.isEmpty());
    }

    void aStatementItDoesNotKnowIsNamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nomer 5\ndaily9 2023-05-15\n");
        f.close();
        QString errors;
        QTextStream err(&errors);
        QVERIFY(!ToolMain::loadScenario(path, err));
        err.flush();
        QCOMPARE(errors, path + QStringLiteral(": line 2: unknown statement daily9\n"));
    }
};

// The tools need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ToolScenarios)
#include "tst_toolscenarios.moc"
