/*
 * Drives the main window through one fresh database folder per test: the first start creates the
 * abonent table and shows the empty-state caption, and a second start shows the stored subscribers
 * and navigates them. Other tests check what each activation resets, the two reading modes, when
 * closing is refused, and the archive grid's design. The layout test walks the central widget's
 * group boxes, Panel1 and ToolBar1, using shownText and neededSize to find cut text and describe
 * to name faulty controls. showFirstSubscriber must run after a subscriber is added, so the panel
 * shows real data before the layout and accessibility checks.
 */
#include "app/main.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "testsupport.h"
#include "ui_mainform.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {
// The text a control shows, when it shows one of its own.
QString shownText(const QWidget *w)
{
    // Buttons, labels and group boxes carry their own text; any other control returns empty and so
    // skips the size check.
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return QString();
}

// Width and height a control needs to show its whole text.
QSize neededSize(const QWidget *w)
{
    const QString text = shownText(w);
    const QFontMetrics fm = w->fontMetrics();
    if (qobject_cast<const QPushButton *>(w))
        // Fusion asks a push button for at least 80 pixels whatever its text;
        // the text itself with the bevel is what must fit.
        return QSize(fm.horizontalAdvance(text) + 8, fm.height() + 4);
    // A group box is measured only by the width of its title plus 12 pixels; a height of 0 never
    // fails the height check.
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return QSize(fm.horizontalAdvance(g->title()) + 12, 0);
    // Labels and other controls are measured by their own size hint.
    return w->sizeHint();
}

void showFirstSubscriber()
{
    // Refreshes first so a subscriber added after activation is in the query, then moves to it
    // before the panel reads the current row.
    DataModule1->QueryTable1->refresh();
    DataModule1->QueryTable1->first();
    MainForm->showSubscriberPanel();
}

// Object name and quoted text, used to name both sides of each fault.
QString describe(const QWidget *w) { return w->objectName() + QStringLiteral(" \"") + shownText(w) + QLatin1Char('"'); }
} // namespace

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
            // 19 columns, from name to KQ2.
            QCOMPARE(db::Database::columns("abonent").size(), 19);
            QCOMPARE(db::Database::columns("abonent").first(), QStringLiteral("name"));
            QCOMPARE(db::Database::columns("abonent").last(), QStringLiteral("KQ2"));
            QCOMPARE(MainForm->ui()->Panel1Caption->text(), QStringLiteral("Нет абонентов в базе данных"));
            QVERIFY(MainForm->ui()->DBNavigator1->isHidden());
            QVERIFY(MainForm->ui()->DBText1->isHidden());
            // Stored for the second start below; this window shows no subscriber yet.
            addSubscriber("Первый", "Адрес 1");
            addSubscriber("Второй", "Адрес 2");
        }
        // Reopens the same folder, so the two subscribers survive.
        folder.reopen();
        FormsFixture forms;
        MainForm->FormActivate();
        QCOMPARE(MainForm->ui()->Panel1Caption->text(), QStringLiteral(" "));
        QCOMPARE(MainForm->ui()->DBText1->text(), QStringLiteral("Первый"));
        QCOMPARE(MainForm->ui()->DBText2->text(), QStringLiteral("Адрес 1"));
        QVERIFY(!MainForm->ui()->DBNavigator1->isHidden());
        // Moves the cursor to the second subscriber; the later activation must keep it there.
        MainForm->ui()->NavNext->click();
        QCOMPARE(MainForm->ui()->DBText1->text(), QStringLiteral("Второй"));
        // A later activation resets the dates but does not move the cursor.
        MainForm->DateTimePicker1->setDate(QDate(2000, 1, 1));
        MainForm->FormActivate();
        // Activation sets the period from yesterday to today.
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
        // N4 starts checked; N11 and N4 exclude each other, and N11 switches to collector mode
        // with Button2 disabled.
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
        // Closing reads a disabled Button1 as a running poll and a disabled SpeedButton1 as
        // connected modems; either refuses the close with the same message.
        MainForm->Button1->setEnabled(!pollRunning);
        MainForm->SpeedButton1->setEnabled(!modemsConnected);
        // N15 asks the window to close.
        MainForm->ui()->N15->trigger();
        QCOMPARE(MainForm->isVisible(), !closes);
        QCOMPARE(messages.texts, closes ? QStringList() : QStringList{QStringLiteral("COM-порт не закрыт!!!")});
    }

    void designGrid()
    {
        TempDataFolder folder;
        FormsFixture forms;
        auto *model = MainForm->DBGrid4->model();
        // 14 columns, from the date to the day/hour kind.
        QCOMPARE(model->columnCount(), 14);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Дата"));
        QCOMPARE(model->headerData(13, Qt::Horizontal).toString(), QStringLiteral("День(D)/Час(H)"));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Программа обмена с RK-52 (версия 5.5)"));
    }

    // At its design size, with the fonts the set-up installs, every control
    // shows its whole text inside its parent, and no two controls that can be
    // seen together overlap (the stop box is seen during a poll, beside the
    // status text).
    void nothingCutOrCovered()
    {
        TempDataFolder folder;
        FormsFixture forms;
        MainForm->FormActivate();
        addSubscriber(QStringLiteral("Абонент"), QStringLiteral("Адрес"));
        showFirstSubscriber();
        MainForm->show();
        // Shown by hand so the stop box takes part in the overlap checks.
        MainForm->CheckBox3->show();
        // A long status text, so the label's width is checked against real content.
        MainForm->Label1->setText(QStringLiteral("прочитана информация за  15.05.2023."));
        // Design size; the checks hold only at this size.
        QCOMPARE(MainForm->size(), QSize(657, 507));
        QWidget *central = MainForm->centralWidget();
        // Each child is checked only against its direct parent, so nested controls are reached
        // through their group box, Panel1 or ToolBar1.
        QList<QWidget *> parents{central};
        for (QWidget *w : central->findChildren<QWidget *>())
            if (qobject_cast<QGroupBox *>(w) || w == MainForm->ui()->Panel1 || w == MainForm->ui()->ToolBar1)
                parents << w;
        QStringList faults;
        for (QWidget *parent : std::as_const(parents)) {
            QList<QWidget *> shown;
            for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // The panel's own caption lies under the panel's labels;
                // "Не стирать" is never shown.
                if (w->isHidden() || w == MainForm->ui()->Panel1Caption)
                    continue;
                // The whole geometry must lie inside the parent's rectangle, not just overlap it.
                if (!parent->rect().contains(w->geometry()))
                    faults << describe(w) + QStringLiteral(" leaves ") + parent->objectName();
                const QSize need = neededSize(w);
                // Blank texts are skipped, since there is nothing to cut.
                if (!shownText(w).trimmed().isEmpty() && (need.width() > w->width() || need.height() > w->height()))
                    faults << describe(w) + QStringLiteral(" needs %1x%2, has %3x%4")
                                                .arg(need.width())
                                                .arg(need.height())
                                                .arg(w->width())
                                                .arg(w->height());
                // Each new control is compared with the visible siblings before it, so every pair
                // is checked once.
                for (QWidget *other : std::as_const(shown))
                    if (w->geometry().intersects(other->geometry()))
                        faults << describe(w) + QStringLiteral(" overlaps ") + describe(other);
                shown << w;
            }
        }
        // All faults are gathered first so one run reports them all.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Value labels read out their values, with their captions as the
    // description; caption labels point at the value they caption.
    void assistiveToolsReadValues()
    {
        TempDataFolder folder;
        FormsFixture forms;
        MainForm->FormActivate();
        addSubscriber(QStringLiteral("Котельная № 3"), QStringLiteral("ул. Мира, 1"));
        showFirstSubscriber();
        MainForm->Label1->setText(QStringLiteral("Прочитаны данные за 1 час 16.05.2023"));
        auto read = [](QWidget *w, QAccessible::Text what) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
            return face ? face->text(what) : QStringLiteral("<none>");
        };
        QCOMPARE(read(MainForm->ui()->DBText1, QAccessible::Name), QStringLiteral("Котельная № 3"));
        QCOMPARE(read(MainForm->ui()->DBText1, QAccessible::Description), QStringLiteral("Абонент:"));
        QCOMPARE(read(MainForm->ui()->DBText2, QAccessible::Name), QStringLiteral("ул. Мира, 1"));
        QCOMPARE(read(MainForm->ui()->DBText2, QAccessible::Description), QStringLiteral("Адрес абонента:"));
        QCOMPARE(read(MainForm->Label1, QAccessible::Name), QStringLiteral("Прочитаны данные за 1 час 16.05.2023"));
        QCOMPARE(read(MainForm->Label1, QAccessible::Description), QStringLiteral("Состояние опроса"));
        QCOMPARE(read(MainForm->ui()->Label6, QAccessible::Name), QStringLiteral("Абонент:"));
        // Each caption label's buddy is the value label it captions.
        QCOMPARE(MainForm->ui()->Label6->buddy(), MainForm->ui()->DBText1);
        QCOMPARE(MainForm->ui()->Label7->buddy(), MainForm->ui()->DBText2);
        // The caption must read out as blank, not as the empty-state text.
        QCOMPARE(read(MainForm->ui()->Panel1Caption, QAccessible::Name).trimmed(), QString());
    }
};

// A full application object, since these tests show widgets.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
