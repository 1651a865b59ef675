// The archive windows: the window a stored version opens, the periods it
// opens with, the commands handed to their hooks, deleting rows, the
// cold-water temperature and the archive and integral grids. With
// KERBO_SHOTS naming a folder, each window is saved there as a PNG to be
// looked at.

#include "app/tableform.h"
#include "archivefixture.h"
#include "modalsupport.h"
#include "platform/formats.h"
#include "ui_formaarch.h"
#include "ui_formaint.h"
#include "ui_formtxv.h"
#include "ui_showform.h"
#include "ui_showformold.h"
#include "views/archivedeletion.h"
#include "views/archivegrids.h"
#include "views/coldwatertemperature.h"
#include "views/formaarch.h"
#include "views/formaint.h"
#include "views/formtxv.h"
#include "compute/korrectmv.h"
#include "views/reportpreview.h"
#include "views/queryrowsmodel.h"
#include "views/showform.h"
#include "views/showformold.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

namespace {
// Five consecutive days. Tests name them directly, and several checks rest on their order.
const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3), d4(2026, 3, 4), d5(2026, 3, 5);

// The first two pickers hold the archive period and the last two the integral period, as
// periodsWhenOpened expects.
QList<QDate> pickers(const ArchiveWindow *w)
{
    const ArchiveControls &c = w->controls();
    return {c.DateTimePicker1->date(), c.DateTimePicker2->date(), c.DateTimePicker3->date(), c.DateTimePicker4->date()};
}

// Opens the current subscriber's archive window as the subscriber table
// does and runs `action` on it while it is shown.
void openArchive(const std::function<void(ArchiveWindow *)> &action, bool *seen = nullptr)
{
    // The action is armed before the click because the window opens modally and the click returns
    // only once it closes, which is why the action closes it. If no window of that class appears,
    // seen stays false.
    onModal<ArchiveWindow>(
        [action](ArchiveWindow *w) {
            action(w);
            w->close();
        },
        seen);
    TTableForm table;
    table.SpeedButton1Click();
}

// The open window of either class, made as the opener makes it.
template <typename W> std::unique_ptr<W> windowFor(const ArchiveFixture &)
{
    // The opener's message is dropped and the request is dereferenced without a check, so the
    // fixture must hold a subscriber row the opener accepts.
    QString message;
    const auto request = ArchiveOpening::prepare(*DataModule1->QueryTable1, &message);
    auto w = std::make_unique<W>();
    w->prepare(*request);
    return w;
}

void saveShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("KERBO_SHOTS");
    // Without KERBO_SHOTS nothing is saved and the test runs as usual.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Pending events run first so the grab shows a painted window.
    QCoreApplication::processEvents();
    w->grab().save(folder + "/" + name + ".png");
}

QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList out;
    // rowCount() counts only the rows fetched so far, so a model that fetches in batches yields
    // just its first batch here.
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}
} // namespace

class tst_ArchiveWindows : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    void init() { startBed(); }
    void cleanup()
    {
        // Hooks set by a test are cleared before the bed ends, so none of them reach the next
        // test.
        archiveCommands() = {};
        endBed();
    }

    void windowByVersion_data()
    {
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<QString>("window"); // class name, empty: none
        QTest::addColumn<bool>("integralControls");
        // The version string alone picks the class: 3.0 gets the newer window, 2.9 and 2.0 the
        // older one, 1.5 the older one without integral controls, and 0.9 none.
        QTest::newRow("3.0") << "3.0"
                             << "TShowForm" << true;
        QTest::newRow("2.9") << "2.9"
                             << "TShowFormOld" << true;
        QTest::newRow("2.0") << "2.0"
                             << "TShowFormOld" << true;
        QTest::newRow("1.5") << "1.5"
                             << "TShowFormOld" << false;
        QTest::newRow("0.9") << "0.9" << QString() << false;
    }
    void windowByVersion()
    {
        QFETCH(QString, nvers);
        QFETCH(QString, window);
        QFETCH(bool, integralControls);
        ArchiveFixture meter(nvers);
        meter.row(d1, "D");
        QString shown;
        bool seen = false;
        openArchive(
            [&](ArchiveWindow *w) {
                shown = QString::fromLatin1(w->metaObject()->className());
                // The title joins the subscriber's name and address.
                QCOMPARE(w->windowTitle(), QStringLiteral("Школа ул. Мира 1"));
                QCOMPARE(w->controls().DBEdit1->text(), nvers);
                QCOMPARE(w->controls().DBEdit2->text(), QStringLiteral("001234"));
                QCOMPARE(w->controls().DBEdit5->text(), QStringLiteral("3"));
                QCOMPARE(w->controls().CheckBox2->isChecked(), integralControls);
                QCOMPARE(w->controls().CheckBox2->isEnabled(), integralControls);
                QCOMPARE(w->controls().Button6->isEnabled(), integralControls);
                // Only the open window's global is set.
                QCOMPARE(ShowForm != nullptr, window == "TShowForm");
                QCOMPARE(ShowFormOld != nullptr, window == "TShowFormOld");
                QCOMPARE(w->controls().CheckBox3 != nullptr, window == "TShowForm");
                saveShot(w, window + "_" + nvers);
                // Every field is named for the operator's screen reader.
                const ArchiveControls &c = w->controls();
                for (QWidget *field : std::initializer_list<QWidget *>{
                         c.DBEdit1, c.DBEdit2, c.DBEdit3, c.DBEdit4, c.DBEdit5, c.DBEdit6, c.DBEdit7, c.DateTimePicker1,
                         c.DateTimePicker2, c.DateTimePicker3, c.DateTimePicker4, c.CGauge1})
                    QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
            },
            &seen);
        // With no window the action never runs, and shown stays empty.
        QCOMPARE(seen, !window.isEmpty());
        QCOMPARE(shown, window);
        QVERIFY(m_messages->texts.isEmpty());
        // Both globals are cleared once the window closes.
        QCOMPARE(ShowForm, nullptr);
        QCOMPARE(ShowFormOld, nullptr);
        if (window.isEmpty())
            QCoreApplication::processEvents(); // the guard timer finds no window
    }

    void periodsWhenOpened_data()
    {
        QTest::addColumn<QList<QDate>>("daily");
        QTest::addColumn<QList<QDate>>("hourly");
        QTest::addColumn<QList<QDate>>("integral"); // empty and no table when "integralTable" is false
        QTest::addColumn<bool>("integralTable");
        QTest::addColumn<QList<QDate>>("expected");
        const QDate today = QDate::currentDate();
        // The archive period runs from the earliest to the latest daily row, or else the hourly
        // rows, or else today. With no integral readings, the integral period copies the archive
        // period.
        QTest::newRow("daily rows only") << QList<QDate>{d4, d2} << QList<QDate>{} << QList<QDate>{} << false
                                         << QList<QDate>{d2, d4, d2, d4};
        QTest::newRow("hourly rows only")
            << QList<QDate>{} << QList<QDate>{d5, d3} << QList<QDate>{} << false << QList<QDate>{d3, d5, d3, d5};
        QTest::newRow("no rows") << QList<QDate>{} << QList<QDate>{} << QList<QDate>{} << false
                                 << QList<QDate>{today, today, today, today};
        QTest::newRow("empty integral table")
            << QList<QDate>{d1, d2} << QList<QDate>{} << QList<QDate>{} << true << QList<QDate>{d1, d2, d1, d2};
        // One reading opens an integral period of that day alone.
        QTest::newRow("one integral reading")
            << QList<QDate>{d1, d2} << QList<QDate>{} << QList<QDate>{d4} << true << QList<QDate>{d1, d2, d4, d4};
        // With readings d5, d1 and d3, the integral period runs from d3 to d5 and does not reach
        // back to the earliest, d1.
        QTest::newRow("three integral readings") << QList<QDate>{d1, d2} << QList<QDate>{} << QList<QDate>{d5, d1, d3}
                                                 << true << QList<QDate>{d1, d2, d3, d5};
    }
    void periodsWhenOpened()
    {
        QFETCH(QList<QDate>, daily);
        QFETCH(QList<QDate>, hourly);
        QFETCH(QList<QDate>, integral);
        QFETCH(bool, integralTable);
        QFETCH(QList<QDate>, expected);
        ArchiveFixture meter("3.9");
        for (const QDate &d : daily)
            meter.row(d, "D");
        for (const QDate &d : hourly)
            meter.row(d, "H", 7);
        if (integralTable)
            DataModule1->ensureIntegral(meter.zavnom);
        for (const QDate &d : integral)
            meter.integral(d);
        QList<QDate> seen;
        openArchive([&](ArchiveWindow *w) { seen = pickers(w); });
        QCOMPARE(seen, expected);
    }

    // A failure while the period is preset is reported and the program
    // goes on; no window opens.
    void presetFailureKeepsProgram()
    {
        ArchiveFixture meter("3.9");
        // The archive table is replaced by one holding only column x, so presetting the period
        // fails.
        db::Database::dropTable(meter.archive());
        db::Database::exec(QStringLiteral("create table %1 (x integer)").arg(db::quoted(meter.archive())));
        bool seen = false;
        openArchive([](ArchiveWindow *) {}, &seen);
        QVERIFY(!seen);
        QCOMPARE(m_messages->texts.size(), 1);
        QVERIFY(m_messages->texts.first().startsWith(QStringLiteral("Поймано исключение: ")));
        // The failure is shown as one message, and the program is not asked to end.
        QCOMPARE(m_messages->endRequests, 0);
        QCoreApplication::processEvents();
    }

    // The mass-to-volume loops rest the statement button and the
    // mass-or-volume choice of the open window, and reach no closed one.
    void volumeConversionRestsTheStatement()
    {
        ArchiveFixture meter("3.5");
        meter.row(d1, "D", 0, {{"M1", 100.0}, {"T1", 70.0}, {"M2", 98.0}, {"T2", 40.0}});
        auto w = windowFor<TShowForm>(meter);
        QVERIFY(volumeWindowHooks().invertControls);
        bool restedWhileFilling = false;
        const auto inner = volumeWindowHooks().invertControls;
        // The wrapper runs the window's own hook, then notes whether the statement button and the
        // mass-or-volume choice were both disabled at that moment.
        volumeWindowHooks().invertControls = [&] {
            inner();
            if (!w->ui()->Button2->isEnabled() && !w->ui()->RadioGroup2->isEnabled())
                restedWhileFilling = true;
        };
        // Filling the volume table calls the hook while it runs; afterwards both controls are
        // enabled again.
        QVERIFY(KorrectMV(31, meter.zavnom).FillVolumeTable(d1, d1, true));
        QVERIFY(restedWhileFilling);
        QVERIFY(w->ui()->Button2->isEnabled());
        QVERIFY(w->ui()->RadioGroup2->isEnabled());
        w.reset();
        // Destroying the window removes its hook, so later fills reach no window.
        QVERIFY(!volumeWindowHooks().invertControls);
    }

    // "Отчёт " of an open window runs the statement start-up registered:
    // the daily statement of the period with the certificate after it.
    void statementFromTheWindow()
    {
        ArchiveFixture meter("3.5");
        meter.row(d1, "D", 0, {{"Q1", 10.5}, {"M1", 100.0}, {"T1", 70.0}, {"Q2", 8.0}, {"M2", 98.0}, {"T2", 40.0}});
        meter.integral(d1, {{"Q1", 1.0}});
        auto w = windowFor<TShowForm>(meter);
        QVector<report::Report> shown;
        // The guard restores the registered preview even if a check below returns early, so later
        // tests get it back.
        const auto restore = qScopeGuard([preview = reportPreview()] { reportPreview() = preview; });
        reportPreview() = [&shown](const QVector<report::Report> &reports, QWidget *) { shown = reports; };
        w->ui()->Button2->click();
        QCOMPARE(m_messages->texts, QStringList());
        // Two reports: the daily statement first, the certificate second.
        QCOMPARE(shown.size(), 2);
        const QStringList statement = report::layout({shown.first()}).first().texts();
        QVERIFY(statement.contains(QStringLiteral("Ведомость суточных параметров теплоснабжения RK52")));
        // Values are shown with two decimals: 10.5 as 10.50 and 100 as 100.00.
        QVERIFY(statement.contains(QStringLiteral("10.50")));
        QVERIFY(statement.contains(QStringLiteral("100.00")));
    }

    // With "Excel" ticked, "Отчёт " goes to the office's branch that start-up
    // hands the statement; without a report folder it says where to set one.
    void excelStatementFromTheWindow()
    {
        ArchiveFixture meter("3.5");
        meter.row(d1, "D");
        auto w = windowFor<TShowForm>(meter);
        // The window is shown and exposed so the simulated mouse clicks reach its widgets.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::mouseClick(w->ui()->CheckBox1, Qt::LeftButton);
        QVERIFY(w->ui()->CheckBox1->isChecked());
        QTest::mouseClick(w->ui()->Button2, Qt::LeftButton);
        QCOMPARE(m_messages->texts.size(), 1);
        // With no report folder set, the only message says where to create one.
        QVERIFY(m_messages->texts.first().startsWith(QStringLiteral("Создайте директорию")));
    }

    void commandsGetSelection()
    {
        ArchiveFixture meter("3.9");
        meter.row(d1, "D");
        meter.row(d3, "D");
        meter.integral(d2);
        auto w = windowFor<TShowForm>(meter);

        // Without a hook the buttons do nothing (start-up registered the
        // real commands; this test puts its own in their place).
        const auto restore = qScopeGuard([registered = archiveCommands()] { archiveCommands() = registered; });
        // With empty hooks the three buttons do nothing and show no message.
        archiveCommands() = ArchiveCommands{};
        w->Button2Click();
        w->ToolButton1Click();
        w->ToolButton5Click();
        QVERIFY(m_messages->texts.isEmpty());

        QStringList called;
        ArchiveSelection seen;
        ArchiveCommandHost *host = nullptr;
        // Each hook captures name by value, since the argument is gone by the time the hook runs.
        // The test's own locals are captured by reference.
        auto hook = [&](const QString &name) {
            return [&, name](const ArchiveSelection &s, ArchiveCommandHost &h) {
                called << name;
                seen = s;
                host = &h;
                // The hook drives the window's gauge through its host, which is why CGauge1 reads
                // 40 below.
                h.setProgress(40);
            };
        };
        archiveCommands().statement = hook("statement");
        archiveCommands().consumptionAnalysis = hook("analysis");
        archiveCommands().heatCorrection = hook("correction");
        // The selection below mirrors these controls: kind H, volume, Excel, no certificate and
        // the volume channel.
        w->ui()->RadioGroup1Item1->setChecked(true);
        w->ui()->RadioGroup2Item1->setChecked(true);
        w->ui()->CheckBox1->setChecked(true);
        w->ui()->CheckBox2->setChecked(false);
        w->ui()->CheckBox3->setChecked(true);
        w->ui()->DateTimePicker2->setDate(d2);
        w->ui()->Button2->click();
        w->ui()->ToolButton1->click();
        w->ui()->ToolButton5->click();
        QCOMPARE(called, (QStringList{"statement", "analysis", "correction"}));
        QCOMPARE(host, static_cast<ArchiveCommandHost *>(w.get()));
        QCOMPARE(host->owner(), w.get());
        QCOMPARE(w->ui()->CGauge1->value(), 40);
        QCOMPARE(int(seen.window), int(ArchiveSelection::Window::Current));
        QCOMPARE(seen.zavnom, meter.zavnom);
        QCOMPARE(seen.name, QStringLiteral("Школа"));
        QCOMPARE(seen.adress, QStringLiteral("ул. Мира 1"));
        QCOMPARE(seen.meter.value("nvers").toString(), QStringLiteral("3.9"));
        QCOMPARE(seen.kind, 'H');
        // archiveFrom keeps the preset earliest daily row, d1, and archiveTo takes d2 from the
        // picker. The integral period is d2 alone, its only reading.
        QCOMPARE(seen.archiveFrom, d1);
        QCOMPARE(seen.archiveTo, d2);
        QCOMPARE(seen.integralFrom, d2);
        QCOMPARE(seen.integralTo, d2);
        QVERIFY(seen.volume);
        QVERIFY(seen.excel);
        QVERIFY(!seen.certificate);
        QVERIFY(seen.volumeChannel);

        // The older window has no volume-channel choice.
        w.reset();
        // With the version changed to 2.5, the opener gives the older window for the same meter.
        db::Database::exec("update shetchik set nvers = '2.5'");
        auto old = windowFor<TShowFormOld>(meter);
        old->Button2Click();
        QCOMPARE(int(seen.window), int(ArchiveSelection::Window::Older));
        QVERIFY(!seen.volumeChannel);
        // The newly opened older window reports kind D and no volume channel.
        QCOMPARE(seen.kind, 'D');
    }

    void deletion_data()
    {
        QTest::addColumn<bool>("hourly");
        QTest::addColumn<QList<QDate>>("period");
        QTest::addColumn<QStringList>("left"); // "type:date" of the rows that stay
        QTest::addColumn<QList<QDate>>("preset");
        // Rows are daily d1 to d4 and hourly d2 and d5. After a deletion, the archive period is
        // preset again from the rows that remain.
        QTest::newRow("daily inside") << false << QList<QDate>{d2, d3} << QStringList{"D:01", "D:04", "H:02", "H:05"}
                                      << QList<QDate>{d1, d4};
        // Deleting daily d1 to d5 removes every daily row, so the preset falls back to the hourly
        // rows, d2 to d5.
        QTest::newRow("daily all") << false << QList<QDate>{d1, d5} << QStringList{"H:02", "H:05"}
                                   << QList<QDate>{d2, d5};
        // Only hourly d5 goes, so the daily rows still preset d1 to d4.
        QTest::newRow("hourly one day") << true << QList<QDate>{d5, d5}
                                        << QStringList{"D:01", "D:02", "D:03", "D:04", "H:02"} << QList<QDate>{d1, d4};
        // A period that ends before it starts deletes nothing, and the preset stays d1 to d4.
        QTest::newRow("end before start")
            << false << QList<QDate>{d4, d1} << QStringList{"D:01", "D:02", "D:03", "D:04", "H:02", "H:05"}
            << QList<QDate>{d1, d4};
    }
    void deletion()
    {
        QFETCH(bool, hourly);
        QFETCH(QList<QDate>, period);
        QFETCH(QStringList, left);
        QFETCH(QList<QDate>, preset);
        ArchiveFixture meter("3.9");
        for (const QDate &d : {d1, d2, d3, d4})
            meter.row(d, "D");
        meter.row(d2, "H", 3);
        meter.row(d5, "H", 4);
        meter.integral(d3);
        auto w = windowFor<TShowForm>(meter);
        w->ui()->RadioGroup1Item1->setChecked(hourly);
        w->ui()->DateTimePicker1->setDate(period[0]);
        w->ui()->DateTimePicker2->setDate(period[1]);

        // No: nothing changes.
        w->ui()->Button4->click();
        // No answer is queued, so the confirmation is declined: all six rows stay and the picker
        // keeps the chosen period.
        QCOMPARE(
            m_messages->texts.last(),
            QStringLiteral("Удаляются записи %1 архива теплосчётчика 12345678 за период с %2 по %3\nТы  уверен ?")
                .arg(hourly ? "часового" : "суточного", Formats::ddmmyyyy(period[0]), Formats::ddmmyyyy(period[1])));
        QCOMPARE(meter.count("1=1"), 6);
        QCOMPARE(w->ui()->DateTimePicker1->date(), period[0]);

        m_messages->answers = {true};
        // With Yes queued, the same click deletes the rows of the chosen kind within the period.
        w->ui()->Button4->click();
        QStringList rows;
        QSqlQuery q = db::Database::exec(
            QStringLiteral("select type, tdate from %1 order by type, tdate").arg(db::quoted(meter.archive())));
        // Each remaining row becomes its type and day of month, giving a comparable list.
        while (q.next())
            rows << q.value(0).toString() + ":" + db::asDate(q.value(1)).toString("dd");
        QCOMPARE(rows, left);
        QCOMPARE((QList<QDate>{w->ui()->DateTimePicker1->date(), w->ui()->DateTimePicker2->date()}), preset);
        // The integral period stays.
        QCOMPARE(w->ui()->DateTimePicker3->date(), d3);
        QCOMPARE(m_messages->texts.size(), 2);
    }

    void deletingLastRowsPresetsToday()
    {
        ArchiveFixture meter("2.1");
        meter.row(d2, "D");
        auto w = windowFor<TShowFormOld>(meter);
        m_messages->answers = {true};
        w->Button4Click();
        QCOMPARE(meter.count("1=1"), 0);
        // With no rows left at all, both pickers fall back to today.
        QCOMPARE(w->ui()->DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(w->ui()->DateTimePicker2->date(), QDate::currentDate());
    }

    void deletionFailureReported()
    {
        ArchiveFixture meter("3.9");
        meter.row(d2, "D");
        auto w = windowFor<TShowForm>(meter);
        w->ui()->DateTimePicker1->setDate(d1);
        // The table is dropped after the window opened, so the delete itself fails. The message
        // starts with the caught-exception prefix, and the picker keeps d1.
        db::Database::dropTable(meter.archive());
        m_messages->answers = {true};
        w->Button4Click();
        QVERIFY(m_messages->texts.last().startsWith(QStringLiteral("Поймано исключение")));
        QCOMPARE(w->ui()->DateTimePicker1->date(), d1);
    }

    void coldWaterValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored"); // invalid: "Invalid parametr"
        QTest::newRow("design text") << "15.9" << QVariant(15.9);
        QTest::newRow("zero") << "0" << QVariant(0.0);
        // The value keeps one decimal, rounded: 12.34 becomes 12.3 and 12.36 becomes 12.4.
        QTest::newRow("two decimals") << "12.34" << QVariant(12.3);
        QTest::newRow("rounds up") << "12.36" << QVariant(12.4);
        QTest::newRow("whole") << "12" << QVariant(12.0);
        // 170 is accepted. Only negative, comma-decimal, empty and non-numeric text is refused.
        QTest::newRow("above the tables") << "170" << QVariant(170.0);
        QTest::newRow("negative") << "-0.1" << QVariant();
        QTest::newRow("comma") << "15,9" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("letters") << "abc" << QVariant();
    }
    void coldWaterValue()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        const auto value = ColdWaterTemperature::parse(text);
        QCOMPARE(value.has_value(), stored.isValid());
        if (value)
            QCOMPARE(*value, stored.toDouble());
    }

    void coldWaterWindow()
    {
        ArchiveFixture meter("3.9");
        // The second meter shows that OK writes TXW only for the window's meter.
        ArchiveFixture other("3.9", "87654321");
        DataModule1->QueryTable1->first();
        auto w = windowFor<TShowForm>(meter);
        // Reads TXW straight from shetchik for one zavnom; it is null until something stores it.
        const auto txw = [](const QString &zavnom) {
            return db::Database::scalar("select TXW from shetchik where zavnom = ?", {zavnom}).value();
        };

        // A negative value is refused and the window stays open; "Отмена"
        // stores nothing.
        bool seen = false;
        onModal<TFormTXV>(
            [this](TFormTXV *f) {
                QCOMPARE(f->ui()->Edit1->text(), QStringLiteral("15.9"));
                saveShot(f, "FormTXV");
                // -1 is refused with kInvalid and the dialog stays open. Button2 then closes it
                // without storing anything.
                f->ui()->Edit1->setText("-1");
                f->ui()->Button1->click();
                QCOMPARE(m_messages->texts, QStringList{ColdWaterTemperature::kInvalid});
                QVERIFY(f->isVisible());
                f->ui()->Button2->click();
            },
            &seen);
        w->ToolButton3Click();
        QVERIFY(seen);
        // After the cancel, TXW is still null.
        QVERIFY(txw(meter.zavnom).isNull());

        // OK stores one decimal for this meter only, and the window shows it.
        onModal<TFormTXV>([](TFormTXV *f) {
            f->ui()->Edit1->setText("12.34");
            f->ui()->Button1->click();
        });
        w->ToolButton3Click();
        QCOMPARE(txw(meter.zavnom).toDouble(), 12.3);
        QVERIFY(txw(other.zavnom).isNull());
        // The window's field shows the stored one-decimal value at once.
        QCOMPARE(w->ui()->DBEdit7->text(), QStringLiteral("12.3"));
        QVERIFY(w->isVisible());
    }

    void archiveGrid_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("hourly");
        QTest::addColumn<bool>("period");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("hours");
        QTest::addColumn<QString>("unit");
        // Flag 9C gives heat in ГКал, while 1C and an empty flag give ГДж. Button5 lists every row
        // of the kind; Button7 lists only the period, d2 to d2.
        QTest::newRow("all daily, Gcal") << "9C" << false << false << "Что в суточном архиве"
                                         << QStringList{"2026.03.01", "2026.03.02", "2026.03.04"}
                                         << QStringList{"0", "0", "0"} << "ГКал";
        // Rows sort by date, then by hour as a number, so hour 5 comes before 23.
        QTest::newRow("all hourly, GJ") << "1C" << true << false << "Что в часовом архиве"
                                        << QStringList{"2026.03.02", "2026.03.02", "2026.03.03"}
                                        << QStringList{"5", "23", "1"} << "ГДж";
        QTest::newRow("daily of the period")
            << "" << false << true << "Что в суточном архиве" << QStringList{"2026.03.02"} << QStringList{"0"} << "ГДж";
        QTest::newRow("hourly of the period")
            << "" << true << true << "Что в часовом архиве" << QStringList{"2026.03.02", "2026.03.02"}
            << QStringList{"5", "23"} << "ГДж";
    }
    void archiveGrid()
    {
        QFETCH(QString, flag);
        QFETCH(bool, hourly);
        QFETCH(bool, period);
        QFETCH(QString, caption);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, hours);
        QFETCH(QString, unit);
        ArchiveFixture meter("3.9", "12345678", flag);
        // d4 is written first and d1 and d2 after it, yet the grid lists them by date.
        meter.row(d4, "D", 0, {{"q1", 1.5}, {"v", 2.25}, {"err", "00000001"}});
        meter.row(d1, "D");
        meter.row(d2, "D");
        meter.row(d3, "H", 1);
        meter.row(d2, "H", 23);
        meter.row(d2, "H", 5);
        auto w = windowFor<TShowForm>(meter);
        w->ui()->RadioGroup1Item1->setChecked(hourly);
        w->ui()->DateTimePicker1->setDate(d2);
        w->ui()->DateTimePicker2->setDate(d2);
        QStringList shownDates, shownHours, titles;
        QString shownCaption;
        onModal<TFormaArch>([&](TFormaArch *f) {
            const QAbstractItemModel *model = f->ui()->DBGrid4->model();
            shownCaption = f->windowTitle();
            saveShot(f, QString("FormaArch_") + QTest::currentDataTag());
            shownDates = columnTexts(model, 0);
            shownHours = columnTexts(model, 1);
            // Columns 2, 6, 10, 11 and 12 carry the Q1, Q2, Qk, V and error titles, and the heat
            // columns take the unit.
            for (int c : {2, 6, 10, 11, 12})
                titles << model->headerData(c, Qt::Horizontal).toString();
            f->ui()->ToolButton1->click();
        });
        if (period)
            w->ui()->Button7->click();
        else
            w->ui()->Button5->click();
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownDates, dates);
        QCOMPARE(shownHours, hours);
        QCOMPARE(titles, (QStringList{"Q1, " + unit, "Q2, " + unit, "Qk, " + unit, "V", "Ошибки"}));
        // The window lets its rows go when it closes.
        QCOMPARE(FormaArch->model()->rowCount(), 0);
    }

    void archiveGridCells()
    {
        ArchiveFixture meter("3.9");
        meter.row(d4, "D", 0, {{"q1", 1.5}, {"v", 2.25}, {"err", "00000001"}});
        QueryRowsModel model(ArchiveGrids::archiveColumns());
        model.setQuery(ArchiveGrids::archiveRows(meter.zavnom, 'D'));
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(0, c).data().toString();
        // Thirteen columns. Cells with no value set show empty text, while q1, v and err show as
        // stored.
        QCOMPARE(cells, (QStringList{"2026.03.04", "0", "1.5", "", "", "", "", "", "", "", "", "2.25", "00000001"}));

        // The older layout has no Qk and V: their cells stay empty.
        ArchiveFixture older("2.1", "ABCDEF12");
        // The older table sets dq and qk1, yet columns 10 and 11 stay empty, so the grid does not
        // map them onto Qk and V.
        older.row(d1, "D", 0, {{"dq", 4.0}, {"qk1", 5.0}, {"q1", 7.0}});
        model.setQuery(ArchiveGrids::archiveRows(older.zavnom, 'D'));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("7"));
        QCOMPARE(model.index(0, 10).data().toString(), QString());
        QCOMPARE(model.index(0, 11).data().toString(), QString());
    }

    void archiveGridFetchesInBatches()
    {
        ArchiveFixture meter("3.9");
        db::Transaction t;
        // The rows go in inside one transaction committed before the model reads them. i/24 picks
        // the day and i%24 the hour, so each block of 24 rows starts a new day.
        for (int i = 0; i < 2 * QueryRowsModel::kBatch + 10; ++i)
            meter.row(d1.addDays(i / 24), "H", i % 24);
        t.commit();
        QueryRowsModel model(ArchiveGrids::archiveColumns());
        model.setQuery(ArchiveGrids::archiveRows(meter.zavnom, 'H'));
        // The model first holds exactly one batch.
        QCOMPARE(model.rowCount(), QueryRowsModel::kBatch);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), 2 * QueryRowsModel::kBatch + 10);
        // Rows come back in insertion order, so the hour of the last row, at index n-1, is
        // (n-1)%24.
        QCOMPARE(model.index(model.rowCount() - 1, 1).data().toString(), QString::number((model.rowCount() - 1) % 24));
    }

    void archiveGridMissingTable()
    {
        ArchiveFixture meter("3.9");
        auto w = windowFor<TShowForm>(meter);
        db::Database::dropTable(meter.archive());
        closeAnyModal();
        // With the table dropped after the window opened, the grid reports the exception instead
        // of opening.
        w->Button5Click();
        QVERIFY(m_messages->texts.last().startsWith(QStringLiteral("Поймано исключение")));
        QCoreApplication::processEvents();
    }

    void integralGrid()
    {
        ArchiveFixture meter("3.9", "12345678", "9C");
        // Integral readings are stored d3 first, then d1; the grid lists them by date.
        meter.integral(d3, {{"nar", "120"}, {"q1", 10.5}, {"m1", 3.0}});
        meter.integral(d1, {{"nar", "100"}, {"q1", 9.0}});
        auto w = windowFor<TShowForm>(meter);
        // This is FormaInt as start-up left it. While the grid is shown, FormaInt points at the
        // new window owned by w, and afterwards it returns to this value.
        TFormaInt *const startUp = FormaInt;
        QStringList dates, titles;
        QString caption;
        bool owned = false;
        onModal<TFormaInt>([&](TFormaInt *f) {
            owned = FormaInt == f && f->parent() == w.get();
            caption = f->windowTitle();
            saveShot(f, "FormaInt");
            dates = columnTexts(f->ui()->DBGrid1->model(), 0);
            for (int c = 0; c < 7; ++c)
                titles << f->ui()->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
            f->ui()->ToolButton1->click();
        });
        w->ui()->Button6->click();
        QVERIFY(owned);
        QCOMPARE(caption, QStringLiteral("Интегральные параметры"));
        QCOMPARE(dates, (QStringList{"2026.03.01", "2026.03.03"}));
        // Seven titles, with the heat unit ГКал following flag 9C.
        QCOMPARE(titles, (QStringList{"Дата", "Наработка, ч", "M1, т", "Q1, ГКал", "М2, Т", "Q2, ГКал", "V, м3"}));
        QCOMPARE(FormaInt, startUp);
    }

    void integralGridRefusals_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("message");
        // An empty integral table gives a no-data message; a missing table gives the
        // caught-exception message.
        QTest::newRow("no readings") << true << "Нет данных";
        QTest::newRow("no table") << false << "Поймано исключение";
    }
    void integralGridRefusals()
    {
        QFETCH(bool, table);
        QFETCH(QString, message);
        ArchiveFixture meter("3.9");
        if (table)
            DataModule1->ensureIntegral(meter.zavnom);
        auto w = windowFor<TShowForm>(meter);
        closeAnyModal();
        w->Button6Click();
        QCOMPARE(m_messages->texts.size(), 1);
        QVERIFY(m_messages->texts.first().startsWith(message));
        QCoreApplication::processEvents();
    }

    void heatUnitOfGrids_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("meterRow");
        QTest::addColumn<QString>("unit");
        QTest::newRow("9C") << "9C" << true << "ГКал";
        // A flag holding 9C within a longer text, as in 19C, still gives ГКал. With no shetchik
        // row at all, the unit is ГДж.
        QTest::newRow("holds 9C") << "19C" << true << "ГКал";
        QTest::newRow("other flag") << "1C" << true << "ГДж";
        QTest::newRow("no meter row") << "9C" << false << "ГДж";
    }
    void heatUnitOfGrids()
    {
        QFETCH(QString, flag);
        QFETCH(bool, meterRow);
        QFETCH(QString, unit);
        ArchiveFixture meter("1.2", "12345678", flag);
        if (!meterRow)
            db::Database::exec("delete from shetchik");
        QCOMPARE(ArchiveGrids::heatUnit(meter.zavnom), unit);
    }
};

QTEST_MAIN(tst_ArchiveWindows)
#include "tst_archivewindows.moc"
