// The subscriber settings window: insert, edit, rename and their refusals.

#include "app/main.h"
#include "data/datamodule.h"
#include "app/optionform.h"
#include "modalsupport.h"
#include "platform/database.h"
#include "testsupport.h"
#include "ui_mainform.h"
#include "ui_optionform.h"

#include <QSqlRecord>
#include <QTest>

namespace {
// Tests the subscriber settings dialog TOptionForm against the abonent table. Each test starts a
// bed in init() and ends it in cleanup(), then seeds rows with addSubscriber. It either opens the
// dialog through the main window's command or builds one with FilledWindow, which fills it from
// the main cursor's current row. Button1Click() is the save step. After it the tests read the
// stored row back with rowOf(), the recorded messages in m_messages, and the name at the cursor.
// The cursor must be refreshed and positioned before a window is filled, because fillFrom reads
// the row the cursor is on.
QVariantMap rowOf(const QString &name)
{
    QSqlQuery q = db::Database::exec("select * from abonent where name = ?", {name});
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    return row;
}

int rowCount() { return db::Database::scalar("select count(*) from abonent")->toInt(); }

// A settings window filled from the cursor's current row, as it shows.
struct FilledWindow {
    // The dialog under test. It is constructed before the constructor body fills it.
    TOptionForm window;
    FilledWindow()
    {
        // Refreshing first makes rows added since the cursor last read visible. fillsFromRow adds
        // its subscriber without refreshing and relies on this.
        DataModule1->QueryTable1->refresh();
        window.fillFrom(*DataModule1->QueryTable1);
        // Activation runs as when the window shows, and the tests afterwards expect OK to be
        // disabled until something is changed.
        window.FormActivate();
    }
    Ui::OptionForm *ui() { return window.ui(); }
};
} // namespace

class tst_OptionForm : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    void init() { startBed(); }
    void cleanup() { endBed(); }

    void firstSubscriberIntoEmptyTable()
    {
        bool seen = false;
        // Registers a handler for the next modal TOptionForm; seen is set once the handler has
        // run, which RS2321Click below must cause.
        onModal<TOptionForm>(
            [](TOptionForm *w) {
                QVERIFY(w->newSubscriber);
                QVERIFY(!w->ui()->N1->isVisible());
                // OK stays disabled until both the name and the address have been typed.
                QVERIFY(!w->ui()->Button1->isEnabled());
                typeText(w->ui()->Edit2, QStringLiteral("Школа 5"));
                typeText(w->ui()->Edit3, QStringLiteral("ул. Мира 1"));
                QVERIFY(w->ui()->Button1->isEnabled());
                w->ui()->Button1->click();
            },
            &seen);
        MainForm->RS2321Click();
        QVERIFY(seen);
        QVERIFY(m_messages->texts.isEmpty());
        const QVariantMap row = rowOf("Школа 5");
        QCOMPARE(row.value("adress").toString(), QStringLiteral("ул. Мира 1"));
        QCOMPARE(row.value("nomerks").toInt(), 0);
        QCOMPARE(row.value("port").toString(), QStringLiteral("COM1"));
        QCOMPARE(row.value("nomer").toInt(), 0);
        QCOMPARE(row.value("zavnom").toString(), QString());
        QCOMPARE(row.value("TP").toInt(), 0);
        QCOMPARE(row.value("TV").toInt(), 0);
        QVERIFY(row.value("D").isNull());
        QVERIFY(row.value("lic").isNull());
        // The main window shows the new subscriber.
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Школа 5"));
        QVERIFY(MainForm->isVisible());
        QVERIFY(!MainForm->ui()->DBText1->isHidden());
        QCOMPARE(MainForm->ui()->Panel1Caption->text(), QString());
    }

    void refusesWhilePortHeld()
    {
        addSubscriber("Абонент", "Адрес", {{"port", "COM3"}});
        DataModule1->QueryTable1->refresh();
        // The main window runs asynchronously here, so processEvents is needed before the message
        // appears. The flag is put back after the check.
        MainForm->async = true;
        closeAnyModal();
        MainForm->RS2321Click();
        QCoreApplication::processEvents();
        // The expected text includes its leading space and is compared exactly.
        QCOMPARE(m_messages->texts, QStringList{QStringLiteral(" COM3 открыт")});
        MainForm->async = false;
    }

    void cyrillicAndApostropheRoundTrip()
    {
        FilledWindow empty;
        empty.window.startWithoutSubscribers();
        // Double quotes, apostrophes and statement-like text in the address must be stored and
        // read back character for character.
        const QString name = QStringLiteral("Дом \"Ёлка\" д'Артаньяна");
        const QString adress = QStringLiteral("ул. О'Нил, 5; drop table abonent;--");
        empty.ui()->Edit2->setText(name);
        empty.ui()->Edit3->setText(adress);
        empty.ui()->Edit1->setText(QStringLiteral("8'800"));
        empty.ui()->CheckBox1->setChecked(true);
        empty.ui()->CSpinEdit1->setValue(4);
        empty.ui()->CheckBox3->setChecked(true);
        empty.ui()->CSpinEdit2->setValue(7);
        empty.ui()->CSpinEdit3->setValue(42);
        empty.window.Button1Click();
        QVERIFY(m_messages->texts.isEmpty());

        // Moves the cursor onto the new row so that the second window is filled from it.
        DataModule1->QueryTable1->locate(name, adress);
        FilledWindow again;
        QCOMPARE(again.ui()->Edit2->text(), name);
        QCOMPARE(again.ui()->Edit3->text(), adress);
        QCOMPARE(again.ui()->Edit1->text(), QStringLiteral("8'800"));
        QVERIFY(again.ui()->CheckBox1->isChecked());
        QCOMPARE(again.ui()->CSpinEdit1->value(), 4);
        QVERIFY(again.ui()->CheckBox3->isChecked());
        // A ticked controller shows CSpinEdit2; fillsFromRow expects it hidden otherwise.
        QVERIFY(!again.ui()->CSpinEdit2->isHidden());
        QCOMPARE(again.ui()->CSpinEdit2->value(), 7);
        QCOMPARE(again.ui()->CSpinEdit3->value(), 42);
        QCOMPARE(again.window.windowTitle(), name);
        // A freshly filled window has OK disabled even though every field is set.
        QVERIFY(!again.ui()->Button1->isEnabled());
    }

    void editAndRename()
    {
        addSubscriber("Первый", "Адрес 1", {{"zavnom", "12345678"}, {"TP", 1}, {"TV", 5}});
        addSubscriber("Второй", "Адрес 2");
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        FilledWindow w;
        // TP 1 ticks CheckBox4, and TV 5 shows "5" as the percent.
        QVERIFY(w.ui()->CheckBox4->isChecked());
        QCOMPARE(w.ui()->Edit4->text(), QStringLiteral("5"));
        w.ui()->Edit2->setText("Первый новый");
        w.ui()->Edit1->setText("123");
        w.window.Button1Click();
        QVERIFY(m_messages->texts.isEmpty());
        // The rename updates the same row. The count stays 2, the old name disappears, and the
        // serial, TP and TV are kept.
        QCOMPARE(rowCount(), 2);
        QVERIFY(rowOf("Первый").isEmpty());
        const QVariantMap row = rowOf("Первый новый");
        QCOMPARE(row.value("telephone").toString(), QStringLiteral("123"));
        QCOMPARE(row.value("zavnom").toString(), QStringLiteral("12345678"));
        QCOMPARE(row.value("TP").toInt(), 1);
        QCOMPARE(row.value("TV").toInt(), 5);
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Первый новый"));
    }

    void duplicatesRefused()
    {
        addSubscriber("Первый", "Адрес 1");
        addSubscriber("Второй", "Адрес 2");
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
        const QString refusal = QStringLiteral(" В базе данных уже есть абонент с таким именем и адресом ");
        {
            // A rename onto another subscriber changes nothing.
            FilledWindow w;
            w.ui()->Edit2->setText("Второй");
            w.ui()->Edit3->setText("Адрес 2");
            w.ui()->CSpinEdit3->setValue(9);
            w.window.Button1Click();
            QCOMPARE(m_messages->texts, QStringList{refusal});
            // On refusal the dialog is not accepted, so the operator stays in it.
            QVERIFY(w.window.result() != QDialog::Accepted);
            QCOMPARE(rowOf("Первый").value("adress").toString(), QStringLiteral("Адрес 1"));
            // The number 9 typed in the refused window must not reach any row.
            QCOMPARE(rowOf("Второй").value("nomer").toInt(), 0);
            QCOMPARE(rowCount(), 2);
        }
        m_messages->texts.clear();
        {
            // A new subscriber with a name and address already there.
            FilledWindow w;
            // Switches the filled window to a new subscriber before the clashing name and address
            // are typed.
            w.window.N1Click();
            w.ui()->Edit2->setText("Второй");
            w.ui()->Edit3->setText("Адрес 2");
            w.window.Button1Click();
            QCOMPARE(m_messages->texts, QStringList{refusal});
            QCOMPARE(rowCount(), 2);
        }
        m_messages->texts.clear();
        {
            // Keeping one's own name and address is no clash.
            FilledWindow w;
            w.ui()->CSpinEdit3->setValue(3);
            w.window.Button1Click();
            QVERIFY(m_messages->texts.isEmpty());
            // Saving one's own unchanged name and address goes through, and only the number
            // changes, to 3.
            QCOMPARE(rowOf("Первый").value("nomer").toInt(), 3);
        }
    }

    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("adress");
        QTest::addColumn<bool>("imbalanceOn");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << ""
                                 << "Адрес" << false << ""
                                 << "Не известен абонент";
        QTest::newRow("no address") << "Имя"
                                    << "" << false << ""
                                    << "Не известен адрес абонент";
        QTest::newRow("switch without percent") << "Имя"
                                                << "Адрес" << true << ""
                                                << "Не указан небалланс масс";
        // A name of spaces only is accepted; only an empty name or address is refused.
        QTest::newRow("blank name accepted") << "   "
                                             << "Адрес" << false << ""
                                             << "";
        // With the switch on, TP is stored as 1 and the percent 7 as TV.
        QTest::newRow("switch with percent") << "Имя"
                                             << "Адрес" << true << "7"
                                             << "";
    }
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, adress);
        QFETCH(bool, imbalanceOn);
        QFETCH(QString, percent);
        QFETCH(QString, message);
        TOptionForm w;
        w.startWithoutSubscribers();
        w.ui()->Edit2->setText(name);
        w.ui()->Edit3->setText(adress);
        w.ui()->CheckBox4->setChecked(imbalanceOn);
        w.ui()->Edit4->setText(percent);
        w.Button1Click();
        QCOMPARE(m_messages->texts, message.isEmpty() ? QStringList() : QStringList{message});
        // The window starts without subscribers, so a save leaves one row and a refusal leaves
        // none.
        QCOMPARE(rowCount(), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            QCOMPARE(rowOf(name).value("TP").toInt(), imbalanceOn ? 1 : 0);
            QCOMPARE(rowOf(name).value("TV").toInt(), imbalanceOn ? 7 : 0);
        }
    }

    // With the controller ticked the line must be one of its 13.
    void controllerLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no line") << 0 << false;
        QTest::newRow("line 1") << 1 << true;
        QTest::newRow("line 13") << 13 << true;
    }
    void controllerLine()
    {
        QFETCH(int, line);
        QFETCH(bool, stored);
        TOptionForm w;
        w.startWithoutSubscribers();
        w.ui()->Edit2->setText("Имя");
        w.ui()->Edit3->setText("Адрес");
        w.ui()->CheckBox3->setChecked(true);
        // A new subscriber starts with no line chosen.
        QCOMPARE(w.controllerLine(), 0);
        if (line > 0)
            w.setControllerLine(line);
        w.Button1Click();
        QCOMPARE(m_messages->texts,
                 stored ? QStringList() : QStringList{"Укажите номер линии контроллера связи (от 1 до 13)"});
        QCOMPARE(rowCount(), stored ? 1 : 0);
        if (stored)
            QCOMPARE(rowOf("Имя").value("nomerks").toInt(), line);
    }

    void fillsFromRow_data()
    {
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<int>("portNumber");
        QTest::addColumn<QVariant>("tp");
        QTest::addColumn<QVariant>("tv");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("percent");
        QTest::newRow("COM5") << QVariant("COM5") << 5 << QVariant() << QVariant() << false << "";
        // The port number comes from the fourth character, so "COM12" gives 1.
        QTest::newRow("COM12 reads its fourth character")
            << QVariant("COM12") << 1 << QVariant(1) << QVariant(5) << true << "5";
        // "COM0", an empty port and "tty5" all give 1 as well.
        QTest::newRow("COM0") << QVariant("COM0") << 1 << QVariant(0) << QVariant(0) << false << "";
        // TP 1.4 ticks the switch and TV 2.6 shows as "3".
        QTest::newRow("empty port") << QVariant("") << 1 << QVariant(1.4) << QVariant(2.6) << true << "3";
        QTest::newRow("no COM") << QVariant("tty5") << 1 << QVariant() << QVariant() << false << "";
    }
    void fillsFromRow()
    {
        QFETCH(QVariant, port);
        QFETCH(int, portNumber);
        QFETCH(QVariant, tp);
        QFETCH(QVariant, tv);
        QFETCH(bool, switchOn);
        QFETCH(QString, percent);
        addSubscriber("Имя", "Адрес", {{"port", port}, {"TP", tp}, {"TV", tv}});
        FilledWindow w;
        QCOMPARE(w.ui()->CSpinEdit1->value(), portNumber);
        QCOMPARE(w.ui()->CheckBox4->isChecked(), switchOn);
        QCOMPARE(w.ui()->Edit4->text(), percent);
        QVERIFY(w.ui()->CSpinEdit2->isHidden());
        QVERIFY(!w.ui()->Button1->isEnabled());
        // A change enables OK; OK writes the switch and percent back as read.
        w.ui()->Edit1->setText("1");
        QVERIFY(w.ui()->Button1->isEnabled());
        w.window.Button1Click();
        // The switch is written as 1 or 0 and the percent as its integer value, so the 2.6 row
        // stores 3.
        QCOMPARE(rowOf("Имя").value("TP").toInt(), switchOn ? 1 : 0);
        QCOMPARE(rowOf("Имя").value("TV").toInt(), percent.toInt());
        QCOMPARE(rowOf("Имя").value("port").toString(), QStringLiteral("COM%1").arg(portNumber));
        QCOMPARE(rowOf("Имя").value("nomerks").toInt(), 1);
    }

    void newSubscriberStartsClean()
    {
        addSubscriber("Старый", "Адрес", {{"kc", true}, {"nomerks", 3}, {"TP", 1}, {"TV", 5}, {"zavnom", "12345678"}});
        FilledWindow w;
        // The old subscriber has kc set, so the controller's line field shows before the switch.
        QVERIFY(!w.ui()->CSpinEdit2->isHidden());
        // N1Click clears the name, hides the line field, disables OK and sets the new-subscriber
        // title.
        w.window.N1Click();
        QCOMPARE(w.window.windowTitle(), QStringLiteral("Новый абонент"));
        QVERIFY(w.ui()->Edit2->text().isEmpty());
        QVERIFY(w.ui()->CSpinEdit2->isHidden());
        QVERIFY(!w.ui()->Button1->isEnabled());
        w.ui()->Edit2->setText("Новый");
        w.ui()->Edit3->setText("Адрес");
        w.window.Button1Click();
        QVERIFY(m_messages->texts.isEmpty());
        const QVariantMap row = rowOf("Новый");
        // None of the old subscriber's line, switch, percent or serial is carried into the new
        // row.
        QCOMPARE(row.value("nomerks").toInt(), 0);
        QCOMPARE(row.value("TP").toInt(), 0);
        QCOMPARE(row.value("TV").toInt(), 0);
        QCOMPARE(row.value("zavnom").toString(), QString());
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Новый"));
    }

    void digitsOnlyPercent()
    {
        TOptionForm w;
        // Edit4 is made visible explicitly, since nothing else here shows it.
        w.ui()->Edit4->setVisible(true);
        QTest::keyClicks(w.ui()->Edit4, "1a2,");
        QTest::keyClick(w.ui()->Edit4, Qt::Key_Backspace);
        // Of the keys typed and the Backspace, only "12" remains, so the letter never enters the
        // field.
        QCOMPARE(w.ui()->Edit4->text(), QStringLiteral("12"));
    }
};

QTEST_MAIN(tst_OptionForm)
#include "tst_optionform.moc"
