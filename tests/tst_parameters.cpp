// Outdoor temperatures, design parameters, the report folder and the
// poll's start at the newest stored day.

#include "data/designparameters.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "app/optionform.h"
#include "app/paramform.h"
#include "app/rowsmodel.h"
#include "app/tempform.h"
#include "modalsupport.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "ui_directoryform.h"
#include "ui_mainform.h"
#include "ui_optionform.h"
#include "ui_paramform.h"
#include "ui_tempform.h"
#include "views/directoryform.h"
#include "reports/reportfolder.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {
// Reads every stored outdoor temperature as a date and value pair, sorted by date, so each test
// can compare the whole table against an expected list in date order.
QList<QPair<QDate, double>> temperatures()
{
    QList<QPair<QDate, double>> out;
    for (const QVariantMap &row : db::selectRows("select tdate, Temp from dbTemp order by tdate"))
        out << qMakePair(db::asDate(row.value("tdate")), row.value("temp").toDouble());
    return out;
}

// Makes a settings file unwritable: a folder takes its name.
void blockSettingsFile(IniFile::Kind kind) { QVERIFY(QDir().mkpath(IniFile::fileNameFor(kind))); }

} // namespace

// Each slot gets a fresh bed from startBed and endBed; shown messages are collected in m_messages,
// so an empty list there means the action raised no message at all.
class tst_Parameters : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so no row sees
    // rows or settings left by another.
    void init() { startBed(); }
    void cleanup() { endBed(); }

    // Each row pairs what the operator types with the value the table must hold. Example: -12.35
    // as a 32-bit float is slightly beyond -12.35, so rounding to one decimal gives -12.4, and
    // 3.14159 keeps one decimal as 3.1.
    void temperatureEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("comma typed as point") << "-5,5" << -5.5;
        QTest::newRow("held as a 32-bit float") << "-12.35" << -12.4;
        QTest::newRow("one decimal") << "3.14159" << 3.1;
        QTest::newRow("blanks around") << " 7 " << 7.0;
    }
    // Traces the edit cycle: the form opens read-only on today's date, Button3 enters editing and
    // disables itself, and Button1 saves one row for today and leaves editing again.
    void temperatureEntry()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        DataModule1->ensureTemp();
        TTempForm w;
        w.reload();
        QVERIFY(!w.ui()->Edit1->isEnabled());
        QCOMPARE(w.ui()->DateTimePicker1->date(), QDate::currentDate());
        w.Button3Click();
        QVERIFY(w.ui()->Edit1->isEnabled());
        QVERIFY(!w.ui()->Button3->isEnabled());
        // Key clicks go through the field's own input handling, which the comma row needs; setText
        // would bypass it.
        QTest::keyClicks(w.ui()->Edit1, typed);
        w.Button1Click();
        QVERIFY(m_messages->texts.isEmpty());
        QCOMPARE(temperatures(), (QList<QPair<QDate, double>>{{QDate::currentDate(), stored}}));
        QVERIFY(!w.ui()->Edit1->isEnabled());
        QVERIFY(w.ui()->Button3->isEnabled());
    }

    // Opens the temperature form through the main menu. Saving twice on one day keeps a single row
    // holding the later value, and Button5 deletes the highlighted row and then the one left.
    void temperatureReplaceAndDelete()
    {
        bool seen = false;
        onModal<TTempForm>(
            [](TTempForm *w) {
                // The main window stays hidden while the form is open and is shown again once the
                // form closes (checked after N2Click).
                QVERIFY(MainForm->isHidden());
                const QDate day(2026, 1, 15);
                w->ui()->DateTimePicker1->setDate(day);
                for (const char *typed : {"-20", "-21.5"}) {
                    w->Button3Click();
                    w->ui()->Edit1->setText(typed);
                    w->Button1Click();
                }
                w->ui()->DateTimePicker1->setDate(day.addDays(1));
                w->Button3Click();
                w->ui()->Edit1->setText("-12.4");
                w->Button1Click();
                QCOMPARE(temperatures(), (QList<QPair<QDate, double>>{{day, -21.5}, {day.addDays(1), -12.4}}));
                // The grid shows the stored value as text in column 1, so -12.4 appears without
                // float noise.
                QCOMPARE(w->model()->index(1, 1).data().toString(), QStringLiteral("-12.4"));
                // Delete the second row, then the first.
                w->ui()->DBGrid1->setCurrentIndex(w->model()->index(1, 0));
                w->Button5Click();
                QCOMPARE(temperatures(), (QList<QPair<QDate, double>>{{day, -21.5}}));
                w->Button5Click();
                QVERIFY(temperatures().isEmpty());
                w->Button5Click(); // an empty list: nothing happens
                w->Button2Click();
            },
            &seen);
        // N2Click returns only after the modal form closes, so by then the callback has run and
        // seen proves the form really opened.
        MainForm->N2Click();
        QVERIFY(seen);
        QVERIFY(m_messages->texts.isEmpty());
        QVERIFY(!MainForm->isHidden());
    }

    // Every row must be refused. 1e39 is above the largest 32-bit float, about 3.4e38, so it is
    // refused like inf rather than stored.
    void temperatureNotANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "минус 5";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("infinity") << "inf";
        QTest::newRow("beyond a 32-bit float") << "1e39";
    }
    // A refusal shows exactly one message, stores nothing and leaves the field enabled, so the
    // operator can correct the entry.
    void temperatureNotANumber()
    {
        QFETCH(QString, typed);
        DataModule1->ensureTemp();
        TTempForm w;
        w.Button3Click();
        w.ui()->Edit1->setText(typed);
        w.Button1Click();
        QCOMPARE(m_messages->texts, QStringList{QStringLiteral("Ошибка ввода числа")});
        QVERIFY(temperatures().isEmpty());
        QVERIFY(w.ui()->Edit1->isEnabled()); // still editing
    }

    // A new subscriber loads with all three design values null, and the schedule shows its
    // defaults 95 and 70, read-only until Button3 enters editing.
    void designRoundTrip()
    {
        addSubscriber("Школа", "ул. Мира");
        const auto fresh = DesignParameters::load("Школа", "ул. Мира");
        QVERIFY(fresh);
        QVERIFY(fresh->TP.isNull() && fresh->TV.isNull() && fresh->D.isNull());

        TParamForm w;
        w.setSubscriber("Школа", "ул. Мира");
        w.showValues(*fresh);
        w.showSchedule(DesignTemperatures::t1(), DesignTemperatures::t2());
        QCOMPARE(w.ui()->MaskEdit1->text(), QStringLiteral("95"));
        QCOMPARE(w.ui()->MaskEdit2->text(), QStringLiteral("70"));
        QVERIFY(w.ui()->MaskEdit1->isReadOnly());
        w.Button3Click();
        QVERIFY(w.editing());
        QVERIFY(!w.ui()->MaskEdit1->isReadOnly());
        QVERIFY(w.ui()->Edit1->text().isEmpty());
        QTest::keyClicks(w.ui()->Edit1, "18,5");
        // The comma becomes a point in the field itself while typing, not only when the value is
        // stored.
        QCOMPARE(w.ui()->Edit1->text(), QStringLiteral("18.5"));
        w.ui()->Edit2->setText("-26.25");
        w.ui()->Edit3->setText("0.1234");
        w.ui()->MaskEdit1->setText("5");
        w.Button1Click();
        QVERIFY(m_messages->texts.isEmpty());
        QVERIFY(!w.editing());
        // After saving, the read-only fields show rounded values: room and outdoor temperatures to
        // one decimal (-26.25 becomes -26.3) and the load to three (0.1234 becomes 0.123).
        QCOMPARE(w.ui()->DBEdit1->text(), QStringLiteral("18.5"));
        QCOMPARE(w.ui()->DBEdit2->text(), QStringLiteral("-26.3"));
        QCOMPARE(w.ui()->DBEdit3->text(), QStringLiteral("0.123"));
        QCOMPARE(DesignTemperatures::t1(), 5);
        QCOMPARE(DesignTemperatures::t2(), 70);
        w.showSchedule(DesignTemperatures::t1(), DesignTemperatures::t2());
        // t1 was stored as the integer 5, and the mask shows it padded to two digits.
        QCOMPARE(w.ui()->MaskEdit1->text(), QStringLiteral("05"));

        // "Отмена" after typing stores nothing.
        w.Button3Click();
        w.ui()->Edit1->setText("30");
        w.ui()->MaskEdit2->setText("60");
        // Button4 cancels editing: neither the typed 30 nor the schedule's 60 reaches storage, as
        // the loads below show.
        w.Button4Click();
        const auto stored = DesignParameters::load("Школа", "ул. Мира");
        QCOMPARE(stored->TP.toDouble(), 18.5);
        // The load reads back as 0.123, so rounding happens before storage and not only on screen.
        QCOMPARE(stored->D.toDouble(), 0.123);
        QCOMPARE(DesignTemperatures::t2(), 70);
    }

    // The abonent columns TP and TV hold the imbalance switch and percent from the settings
    // window. Design temperatures are stored apart, so neither write overwrites the other.
    void designKeptApartFromImbalance()
    {
        addSubscriber("Школа", "ул. Мира");
        // The query must be refreshed to see the subscriber just added before fillFrom copies its
        // row into the settings window.
        DataModule1->QueryTable1->refresh();
        {
            // The settings window stores the imbalance switch and percent.
            TOptionForm settings;
            settings.fillFrom(*DataModule1->QueryTable1);
            settings.ui()->CheckBox4->setChecked(true);
            settings.ui()->Edit4->setText("5");
            settings.Button1Click();
        }
        DesignParameters::store("Школа", "ул. Мира", 20, -26, 0.5);
        // After storing design values 20 and -26, the abonent row still holds the switch as 1 and
        // the percent as 5.
        QVariantMap row = db::selectRows("select TP, TV, D from abonent").first();
        QCOMPARE(row.value("tp").toInt(), 1);
        QCOMPARE(row.value("tv").toInt(), 5);
        {
            // A later save and a rename in the settings window keep the design
            // temperatures with their subscriber.
            DataModule1->QueryTable1->refresh();
            TOptionForm settings;
            settings.fillFrom(*DataModule1->QueryTable1);
            QVERIFY(settings.ui()->CheckBox4->isChecked());
            QCOMPARE(settings.ui()->Edit4->text(), QStringLiteral("5"));
            settings.ui()->Edit2->setText("Школа № 1");
            settings.Button1Click();
        }
        QVERIFY(m_messages->texts.isEmpty());
        // Loading under the new name finds the values, so the rename in the settings window
        // carried the design row along with it.
        const auto design = DesignParameters::load("Школа № 1", "ул. Мира");
        QCOMPARE(design->TP.toDouble(), 20.0);
        QCOMPARE(design->TV.toDouble(), -26.0);
        QCOMPARE(design->D.toDouble(), 0.5);
        row = db::selectRows("select TP, TV from abonent").first();
        QCOMPARE(row.value("tp").toInt(), 1);
        QCOMPARE(row.value("tv").toInt(), 5);
    }

    // Fields are checked in the order TP, TV, D, and only the first failure is reported. In the
    // first row TV is also bad, yet only the room temperature message appears.
    void designRefusals_data()
    {
        QTest::addColumn<QStringList>("typed"); // TP, TV, D
        QTest::addColumn<QString>("message");
        QTest::newRow("room temperature")
            << QStringList{"", "x", ""} << "Ошибка в установке температуры воздуха в помещении";
        QTest::newRow("outdoor temperature")
            << QStringList{"20", "", "x"} << "Ошибка в установке расчётной температуры наружного воздуха";
        QTest::newRow("load") << QStringList{"20", "-26", "много"} << "Ошибка в установке отопительной нагрузки";
    }
    // A refused entry keeps the form editing and writes nothing: no design table is created and
    // the Registry settings file that holds the schedule is never written.
    void designRefusals()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        addSubscriber("Школа", "ул. Мира");
        TParamForm w;
        w.setSubscriber("Школа", "ул. Мира");
        w.Button3Click();
        w.ui()->Edit1->setText(typed[0]);
        w.ui()->Edit2->setText(typed[1]);
        w.ui()->Edit3->setText(typed[2]);
        w.Button1Click();
        QCOMPARE(m_messages->texts, QStringList{message});
        QVERIFY(w.editing());
        QVERIFY(!db::Database::tableExists("design"));
        QVERIFY(!QFile::exists(IniFile::fileNameFor(IniFile::Kind::Registry)));
    }

    // With the Registry settings file blocked by a folder, saving shows one caught-exception
    // message without asking the application to end. The form stays editing and the design load
    // stays null.
    void scheduleWriteFailure()
    {
        addSubscriber("Школа", "ул. Мира");
        blockSettingsFile(IniFile::Kind::Registry);
        TParamForm w;
        w.setSubscriber("Школа", "ул. Мира");
        w.Button3Click();
        w.ui()->Edit1->setText("20");
        w.ui()->Edit2->setText("-26");
        w.ui()->Edit3->setText("0.5");
        w.Button1Click();
        QCOMPARE(m_messages->texts.size(), 1);
        QVERIFY(m_messages->texts.first().startsWith(QStringLiteral("Поймано исключение")));
        QCOMPARE(m_messages->endRequests, 0);
        QVERIFY(w.editing());
        QVERIFY(DesignParameters::load("Школа", "ул. Мира")->D.isNull());
    }

    // N3 opens the design window from the settings window, but only for a subscriber already
    // stored and with no unsaved changes. Each refusal adds one message.
    void designWindowOpening()
    {
        addSubscriber("Школа", "ул. Мира");
        DataModule1->QueryTable1->refresh();
        TOptionForm settings;
        settings.fillFrom(*DataModule1->QueryTable1);
        settings.FormActivate();
        // Unsaved changes first.
        settings.ui()->Edit1->setText("1");
        settings.N3Click();
        QCOMPARE(m_messages->texts.last(), QStringLiteral("Сохраните настройки абонента"));
        // A new subscriber not yet stored.
        settings.N1Click();
        settings.N3Click();
        QCOMPARE(m_messages->texts.last(), QStringLiteral("Абонент не найден в базе данных"));
        // A stored one opens the window over the hidden settings window.
        settings.fillFrom(*DataModule1->QueryTable1);
        settings.FormActivate();
        settings.show();
        bool seen = false;
        onModal<TParamForm>(
            [&settings](TParamForm *w) {
                // The window shown is the global ParamForm made at start-up, not a new instance.
                QCOMPARE(ParamForm, w);
                QVERIFY(settings.isHidden());
                QCOMPARE(w->ui()->MaskEdit2->text(), QStringLiteral("70"));
                w->Button2Click();
            },
            &seen);
        settings.N3Click();
        QVERIFY(seen);
        QVERIFY(settings.isVisible());
        // Still two messages: the successful opening added none.
        QCOMPARE(m_messages->texts.size(), 2);
        QVERIFY(ParamForm != nullptr); // the start-up instance again
    }

    // Настройки -> Настройка абонента -> "Дополнительные настройки" ->
    // "Выход": the settings window comes back, modal as before, and once it
    // closes the main window's menu answers again.
    void designWindowThroughTheMenus()
    {
        addSubscriber("Школа", "ул. Мира");
        DataModule1->QueryTable1->refresh();
        MainForm->show();
        bool paramSeen = false, settingsBack = false, settingsClosed = false;
        // A zero timer runs inside whichever modal loop is current when it fires. This one runs
        // inside the settings window's loop opened by RS2321, and the one it queues runs inside
        // the design window's loop opened by N3.
        QTimer::singleShot(0, this, [&] {
            auto *settings = qobject_cast<TOptionForm *>(QApplication::activeModalWidget());
            QVERIFY(settings);
            QTimer::singleShot(0, this, [&, settings] {
                auto *design = qobject_cast<TParamForm *>(QApplication::activeModalWidget());
                paramSeen = design != nullptr;
                QVERIFY(settings->isHidden());
                if (design)
                    design->ui()->Button2->click();
            });
            // trigger returns only once the design window has closed, so the line after it sees
            // the state that follows.
            settings->ui()->N3->trigger();
            // The design window has closed: the settings window is back.
            settingsBack = settings->isVisible() && QApplication::activeModalWidget() == settings;
            // Queued from inside the settings window's loop, this closes that window once control
            // returns to it.
            QTimer::singleShot(0, this, [&] {
                settingsClosed = true;
                if (auto *w = qobject_cast<TOptionForm *>(QApplication::activeModalWidget()))
                    w->ui()->Button2->click();
            });
        });
        // Blocks until the settings window closes, so all three flags are final when it returns.
        MainForm->ui()->RS2321->trigger();
        QVERIFY(paramSeen);
        QVERIFY(settingsBack);
        QVERIFY(settingsClosed);
        QVERIFY(MainForm->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // A top-level menu opens at a click.
        QMenuBar *bar = MainForm->menuBar();
        QAction *first = bar->actions().first();
        // A mouse click on the first menu-bar entry must open its menu within two seconds, proving
        // the main window takes input again after the chain of modal windows.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(first).center());
        QVERIFY(QTest::qWaitFor([first] { return first->menu() && first->menu()->isVisible(); }, 2000));
        // Closing the menu keeps it from staying open into the next test.
        first->menu()->close();
    }

    // Before any choice the stored value reads as the string "no". The root folder is refused with
    // one message, and a refusal neither stores a folder nor accepts the dialog.
    void reportFolder()
    {
        QCOMPARE(ReportFolder::stored(), QStringLiteral("no"));
        const QString first = DataFolder::path() + "/Отчёты";
        const QString second = DataFolder::path() + "/second";
        QVERIFY(QDir().mkpath(first));
        QVERIFY(QDir().mkpath(second));
        TDirectoryForm w;
        w.setFolder(QDir::rootPath());
        w.Button1Click();
        QCOMPARE(m_messages->texts, QStringList{QStringLiteral("Укажите папку сохранения отчётов")});
        QCOMPARE(ReportFolder::stored(), QStringLiteral("no"));
        QVERIFY(w.result() != QDialog::Accepted);
        w.setFolder(first);
        w.Button1Click();
        QCOMPARE(ReportFolder::stored(), first);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // A second choice replaces the first; "Отмена" stores nothing.
        QCOMPARE(ReportFolder::store(second), ReportFolder::Result::Stored);
        TDirectoryForm cancelled;
        cancelled.setFolder(first);
        cancelled.Button2Click();
        QCOMPARE(ReportFolder::stored(), second);
    }

    // The chooser opens on the folder in force and stores the folder whose
    // row the operator highlights, the one its field shows.
    void reportFolderChooser_data()
    {
        QTest::addColumn<QString>("stored"); // under the data folder; "-": nothing, "gone": removed since
        QTest::addColumn<QString>("input");  // "click NAME" or "double NAME" on a row of the list
        QTest::addColumn<QString>("opened"); // under the data folder; "-": the current folder
        QTest::addColumn<QString>("chosen");
        // With no input, OK stores the folder the chooser opened on.
        QTest::newRow("folder in force kept") << "Отчёты"
                                              << ""
                                              << "Отчёты"
                                              << "Отчёты";
        QTest::newRow("sub-folder highlighted") << "Отчёты"
                                                << "click Мир"
                                                << "Отчёты"
                                                << "Отчёты/Мир";
        QTest::newRow("parent highlighted") << "Отчёты/Мир"
                                            << "click Отчёты"
                                            << "Отчёты/Мир"
                                            << "Отчёты";
        QTest::newRow("sub-folder opened") << "Отчёты"
                                           << "double inner"
                                           << "Отчёты"
                                           << "Отчёты/inner";
        QTest::newRow("nothing stored yet") << "-"
                                            << ""
                                            << "-"
                                            << "-";
        // The stored folder is recorded but never created, so the chooser falls back to the
        // current folder.
        QTest::newRow("stored folder removed") << "gone"
                                               << ""
                                               << "-"
                                               << "-";
    }
    // Every row starts from the same tree under the data folder, with Отчёты holding Мир and
    // inner, and then stores the row's starting folder, if any.
    void reportFolderChooser()
    {
        QFETCH(QString, stored);
        QFETCH(QString, input);
        QFETCH(QString, opened);
        QFETCH(QString, chosen);
        const QString base = DataFolder::path() + "/";
        QVERIFY(QDir().mkpath(base + "Отчёты/Мир"));
        QVERIFY(QDir().mkpath(base + "Отчёты/inner"));
        if (stored == "gone") {
            QCOMPARE(ReportFolder::store(base + "gone"), ReportFolder::Result::Stored);
        } else if (stored != "-") {
            QCOMPARE(ReportFolder::store(base + stored), ReportFolder::Result::Stored);
        }
        // Maps a row's folder name to a full path: "-" stands for the process's current directory,
        // anything else lies under the data folder.
        const auto path = [&](const QString &name) { return name == "-" ? QDir::currentPath() : base + name; };

        TDirectoryForm w;
        w.show();
        // Waiting until the dialog is exposed makes the row geometry valid for the mouse clicks
        // below.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.folder(), path(opened));
        QListWidget *list = w.ui()->DirectoryListBox1;
        if (!input.isEmpty()) {
            // For example, "click Мир" gives the name Мир.
            const QString name = input.section(' ', 1);
            // Matching on the end of the text lets a row carry leading characters before the name;
            // exactly one row must match.
            const auto rows = list->findItems(name, Qt::MatchEndsWith);
            QCOMPARE(rows.size(), 1);
            const QPoint at = list->visualItemRect(rows.first()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // A double action is a single click followed by a double-click at the same point.
            if (input.startsWith("double"))
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        // What the field shows is what "OK" stores.
        QCOMPARE(w.ui()->ChosenFolder->text(), QDir::toNativeSeparators(path(chosen)));
        QTest::mouseClick(w.ui()->Button1, Qt::LeftButton);
        // When the current directory, and hence the chosen folder, is the root, OK is refused just
        // as in reportFolder, and nothing more is checked.
        if (QDir(path(chosen)).isRoot()) {
            QCOMPARE(m_messages->texts, QStringList{QStringLiteral("Укажите папку сохранения отчётов")});
            return;
        }
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(ReportFolder::stored(), QDir::toNativeSeparators(path(chosen)));
    }

    // The list shows the path from the root down to the folder, with the folder itself current,
    // followed by its direct sub-folders in name order, so a comes before b and b/inner is absent.
    void folderList()
    {
        const QString base = DataFolder::path();
        QVERIFY(QDir().mkpath(base + "/b/inner"));
        QVERIFY(QDir().mkpath(base + "/a"));
        TDirectoryForm w;
        w.setFolder(base);
        QListWidget *list = w.ui()->DirectoryListBox1;
        // The path down to the folder, the folder current, then its folders.
        const int current = list->currentRow();
        // Each row keeps its absolute path under Qt::UserRole; the row text is only for display.
        QCOMPARE(list->item(current)->data(Qt::UserRole).toString(), QDir(base).absolutePath());
        QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QDir::rootPath());
        // Exactly two rows, a and b, follow the current folder.
        QCOMPARE(list->count(), current + 3);
        QCOMPARE(list->item(current + 1)->text().trimmed(), QStringLiteral("a"));
        // Activating a row, here by emitting the signal directly, moves the chooser into that
        // folder.
        emit list->itemActivated(list->item(current + 2));
        QCOMPARE(w.folder(), base + "/b");
        QVERIFY(w.ui()->DriveComboBox1->count() >= 1);
    }

    // With the Kerbo settings file blocked by a folder, OK shows one caught-exception message,
    // does not ask the application to end and leaves the dialog not accepted.
    void reportFolderWriteFailure()
    {
        blockSettingsFile(IniFile::Kind::Kerbo);
        TDirectoryForm w;
        w.setFolder(DataFolder::path());
        w.Button1Click();
        QCOMPARE(m_messages->texts.size(), 1);
        QVERIFY(m_messages->texts.first().startsWith(QStringLiteral("Поймано исключение")));
        QCOMPARE(m_messages->endRequests, 0);
        QVERIFY(w.result() != QDialog::Accepted);
    }

    // Button5 moves the first date picker to the newest daily record of the subscriber's meter.
    // Every failure row leaves both pickers alone and shows exactly its message.
    void lastDailyDate_data()
    {
        QTest::addColumn<QString>("zavnom");
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("message");
        // Only this row inserts daily rows, 1 and 5 March. The 6 March hourly row is newer but
        // must be ignored, so the start becomes 5 March.
        QTest::newRow("daily rows") << "12345678" << true << "";
        QTest::newRow("no serial") << "" << false << "Не известен заводской номер прибора";
        // A seven-character number is refused just like an empty one, before any table is looked
        // at.
        QTest::newRow("short serial") << "1234567" << false << "Не известен заводской номер прибора";
        QTest::newRow("hourly rows only") << "12345678" << true << "Нет данных в  суточном архиве";
        QTest::newRow("no archive table") << "12345678" << false << "Нет файла с архивными данными теплосчётчика";
        QTest::newRow("not a table name") << "1234/678" << false << "Нет файла с архивными данными теплосчётчика";
    }
    void lastDailyDate()
    {
        QFETCH(QString, zavnom);
        QFETCH(bool, table);
        QFETCH(QString, message);
        db::Database::exec("insert into abonent(name, adress, zavnom) values('Школа', 'Адрес', ?)", {zavnom});
        DataModule1->QueryTable1->refresh();
        if (table) {
            DataModule1->ensureArchive(zavnom, 39);
            const QString insert =
                QStringLiteral("insert into %1(tdate, thour, type) values(?, ?, ?)").arg(db::quoted("rk" + zavnom));
            if (message.isEmpty()) {
                db::Database::exec(insert, {QDate(2026, 3, 5), 0, "D"});
                db::Database::exec(insert, {QDate(2026, 3, 1), 0, "D"});
            }
            // Every row that has a table also gets this hourly row, so "hourly rows only" finds a
            // table without any daily row.
            db::Database::exec(insert, {QDate(2026, 3, 6), 5, "H"});
        }
        MainForm->DateTimePicker1->setDate(QDate(2026, 2, 1));
        MainForm->DateTimePicker2->setDate(QDate(2026, 3, 31));
        MainForm->Button5->click();
        QCOMPARE(m_messages->texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(MainForm->DateTimePicker1->date(), message.isEmpty() ? QDate(2026, 3, 5) : QDate(2026, 2, 1));
        // The end date is never changed, whether the poll start moved or not.
        QCOMPARE(MainForm->DateTimePicker2->date(), QDate(2026, 3, 31));
    }
};

// Builds the QApplication that the windows need and runs the private slots in declaration order.
QTEST_MAIN(tst_Parameters)
#include "tst_parameters.moc"
