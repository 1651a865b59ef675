#include "app/main.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "testsupport.h"
#include "ui_mainform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

class tst_MainForm : public QObject {
    Q_OBJECT
private slots:
    void freshStartThenSecondStart()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        {
            FormsFixture forms;
            MainForm->FormActivate();
            QVERIFY(db::Database::tableExists("abonent"));
            QCOMPARE(db::Database::columns("abonent").size(), 19);
            QCOMPARE(db::Database::columns("abonent").first(), QStringLiteral("name"));
            QCOMPARE(db::Database::columns("abonent").last(), QStringLiteral("KQ2"));
            QCOMPARE(MainForm->ui()->Panel1Caption->text(), QStringLiteral("Нет абонентов в базе данных"));
            QVERIFY(MainForm->ui()->DBNavigator1->isHidden());
            QVERIFY(MainForm->ui()->DBText1->isHidden());
            addSubscriber("Первый", "Адрес 1");
            addSubscriber("Второй", "Адрес 2");
        }
        folder.reopen();
        FormsFixture forms;
        MainForm->FormActivate();
        QCOMPARE(MainForm->ui()->Panel1Caption->text(), QStringLiteral(" "));
        QCOMPARE(MainForm->ui()->DBText1->text(), QStringLiteral("Первый"));
        QCOMPARE(MainForm->ui()->DBText2->text(), QStringLiteral("Адрес 1"));
        QVERIFY(!MainForm->ui()->DBNavigator1->isHidden());
        MainForm->ui()->NavNext->click();
        QCOMPARE(MainForm->ui()->DBText1->text(), QStringLiteral("Второй"));
        // A later activation resets the dates but does not move the cursor.
        MainForm->DateTimePicker1->setDate(QDate(2000, 1, 1));
        MainForm->FormActivate();
        QCOMPARE(MainForm->DateTimePicker1->date(), QDate::currentDate().addDays(-1));
        QCOMPARE(MainForm->DateTimePicker2->date(), QDate::currentDate());
        QCOMPARE(MainForm->ui()->DBText1->text(), QStringLiteral("Второй"));
        QVERIFY(messages.texts.isEmpty());
    }

    void activationResetsFormats()
    {
        TempDataFolder folder;
        FormsFixture forms;
        Formats::setShortDateFormat("dd.mm.yyyy");
        MainForm->FormActivate();
        QCOMPARE(Formats::shortDateFormat(), QStringLiteral("yyyy.mm.dd"));
    }

    void readingModes()
    {
        TempDataFolder folder;
        FormsFixture forms;
        QVERIFY(MainForm->ui()->N4->isChecked());
        MainForm->ui()->N11->trigger();
        QVERIFY(!MainForm->Button2->isEnabled());
        QVERIFY(!MainForm->ui()->N4->isChecked());
        QVERIFY(MainForm->collectorMode());
        MainForm->ui()->N4->trigger();
        QVERIFY(MainForm->Button2->isEnabled());
        QVERIFY(!MainForm->ui()->N11->isChecked());
        QVERIFY(!MainForm->collectorMode());
    }

    void closeGuard_data()
    {
        QTest::addColumn<bool>("pollRunning");
        QTest::addColumn<bool>("modemsConnected");
        QTest::addColumn<bool>("closes");
        QTest::newRow("idle") << false << false << true;
        QTest::newRow("polling") << true << false << false;
        QTest::newRow("modems connected") << false << true << false;
    }
    void closeGuard()
    {
        QFETCH(bool, pollRunning);
        QFETCH(bool, modemsConnected);
        QFETCH(bool, closes);
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        MainForm->FormActivate();
        MainForm->show();
        MainForm->Button1->setEnabled(!pollRunning);
        MainForm->SpeedButton1->setEnabled(!modemsConnected);
        MainForm->ui()->N15->trigger();
        QCOMPARE(MainForm->isVisible(), !closes);
        QCOMPARE(messages.texts, closes ? QStringList() : QStringList{QStringLiteral("COM-порт не закрыт!!!")});
    }

    void designGrid()
    {
        TempDataFolder folder;
        FormsFixture forms;
        auto *model = MainForm->DBGrid4->model();
        QCOMPARE(model->columnCount(), 14);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Дата"));
        QCOMPARE(model->headerData(13, Qt::Horizontal).toString(), QStringLiteral("День(D)/Час(H)"));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Программа обмена с RK-52 (версия 5.5)"));
    }
};

QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
