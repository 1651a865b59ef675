// The way between windows, driven with the mouse as an operator drives it:
// every path starts on the main window, opens windows one inside another
// and closes them again. Each window that steps aside for another must come
// back in front when that one closes, and once back in the main window no
// modal window may be left anywhere and "Архивы" must open the subscriber
// table again.

#include "app/main.h"
#include "archivefixture.h"
#include "modalsupport.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {
const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3);

// The control of `window` that shows `text`: a button, or an action of one
// of its menu bars, tool bars or (for a popup) its menu; null when none.
struct Target {
    QWidget *widget = nullptr;
    QPoint at; // in the widget
};

Target findTarget(QWidget *window, const QString &text)
{
    if (auto *menu = qobject_cast<QMenu *>(window)) {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return {menu, menu->actionGeometry(a).center()};
        return {};
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && (b->text() == text || (b->text().isEmpty() && b->accessibleName() == text)))
            return {b, b->rect().center()};
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == text)
                return {bar, bar->actionGeometry(a).center()};
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == text)
                if (QWidget *w = bar->widgetForAction(a))
                    return {w, w->rect().center()};
    return {};
}

QString described(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
}

// Every window but the main one that is shown, or modal while hidden (a
// dialog hidden in its own loop).
QStringList leftWindows()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != MainForm && (w->isVisible() || w->isModal()))
            out << described(w);
    return out;
}

// Walks a path of windows with the mouse. Each step names the window that
// must be in front (its class, or "QMenu" for an open menu) and the control
// it clicks there, or "[close]" for its frame's close box. Clicks go through
// the window system, so a window that a modal one blocks gets none.
class PathWalker : public QObject {
public:
    explicit PathWalker(const QStringList &steps) : m_steps(steps) {}

    // Runs the steps and waits until every window they opened has returned;
    // false (with the reason) when a window did not come as expected.
    bool walk(QString *failure)
    {
        m_clock.start();
        schedule();
        while (!m_failed && (!m_steps.isEmpty() || m_acting > 0))
            QTest::qWait(10);
        if (m_failed)
            *failure = m_failure;
        return !m_failed;
    }

private:
    void schedule()
    {
        QTimer::singleShot(15, this, [this] { poll(); });
    }

    // The window in front: an open menu, else the modal window, else the
    // main window when nothing blocks it.
    static QWidget *front()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return MainForm->isVisible() ? MainForm : nullptr;
    }

    void poll()
    {
        if (m_failed || (m_steps.isEmpty() && m_acting == 0))
            return;
        // The next look is armed first: the click below may run a window's
        // own loop, inside which the walk goes on.
        schedule();
        if (m_steps.isEmpty()) {
            // Every window of the path is closed: the loops that ran them
            // must all have ended by now.
            if (m_clock.elapsed() > 5000)
                fail(QStringLiteral("a window still runs its loop: %1").arg(leftWindows().join(QStringLiteral(", "))));
            return;
        }
        const QString window = m_steps.first().section(QLatin1Char('|'), 0, 0);
        const QString control = m_steps.first().section(QLatin1Char('|'), 1);
        QWidget *top = front();
        if (!top || !top->inherits(window.toLatin1().constData()) || !top->isVisible()) {
            if (m_clock.elapsed() > 5000)
                fail(QStringLiteral("waited for %1, in front: %2")
                         .arg(window,
                              top ? QString::fromLatin1(top->metaObject()->className()) : QStringLiteral("none")));
            return;
        }
        m_steps.removeFirst();
        m_clock.restart();
        ++m_acting;
        if (control == QLatin1String("[close]")) {
            top->close();
        } else {
            const Target target = findTarget(top, control);
            if (!target.widget) {
                --m_acting;
                fail(QStringLiteral("%1 has no \"%2\"").arg(window, control));
                return;
            }
            QWidget *shell = target.widget->window();
            QTest::mouseClick(shell->windowHandle(), Qt::LeftButton, {}, target.widget->mapTo(shell, target.at));
        }
        --m_acting;
        m_clock.restart();
    }

    // Gives up: closes every dialog, hidden ones in their loop included,
    // so that the test reports instead of hanging.
    void fail(const QString &why)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_failure = why + QStringLiteral("; steps left: ") + m_steps.join(QStringLiteral(", "));
        QTimer::singleShot(0, qApp, [] {
            for (int round = 0; round < 10; ++round) {
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QDialog *>(w); d && (d->isVisible() || d->isModal())) {
                        d->show();
                        d->reject();
                    }
                QCoreApplication::processEvents();
            }
        });
    }

    QStringList m_steps;
    QElapsedTimer m_clock;
    int m_acting = 0;
    bool m_failed = false;
    QString m_failure;
};

} // namespace

class tst_WindowPaths : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    void init()
    {
        startBed();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }
    void cleanup() { endBed(); }

    void wayBack_data()
    {
        QTest::addColumn<QString>("nvers");
        QTest::addColumn<QStringList>("steps");
        const QString table = QStringLiteral("TTableForm|");
        const QStringList toArchive{"TMainForm|Архивы", table + "Отчёты и графики"};
        const QStringList outOfArchive{table + "Выход"};
        auto archivePath = [&](const QString &window, const QStringList &inside) {
            return toArchive + inside + QStringList{window + "|Выход"} + outOfArchive;
        };
        QTest::newRow("subscriber table") << "3.9" << QStringList{"TMainForm|Архивы", table + "Выход"};
        QTest::newRow("table closed by its frame") << "3.9" << QStringList{"TMainForm|Архивы", table + "[close]"};
        QTest::newRow("current archive window") << "3.9" << archivePath("TShowForm", {});
        QTest::newRow("older archive window") << "2.5" << archivePath("TShowFormOld", {});
        QTest::newRow("archive window closed by its frame")
            << "3.9" << toArchive + QStringList{"TShowForm|[close]", table + "[close]"};
        QTest::newRow("daily charts") << "3.9"
                                      << archivePath("TShowForm", {"TShowForm|Диаграмма ", "TGrFormM|[close]"});
        QTest::newRow("hourly charts of the older window")
            << "2.5"
            << archivePath("TShowFormOld", {"TShowFormOld|Часовой архив", "TShowFormOld|Диаграмма ",
                                            "TGrForm|Следующий день", "TGrForm|[close]"});
        QTest::newRow("charts twice") << "3.9"
                                      << archivePath("TShowForm", {"TShowForm|Диаграмма ", "TGrFormM|[close]",
                                                                   "TShowForm|Диаграмма ", "TGrFormM|[close]"});
        QTest::newRow("cold water stored")
            << "3.9" << archivePath("TShowForm", {"TShowForm|Установить ТХВ", "TFormTXV|OK"});
        QTest::newRow("cold water cancelled, older window")
            << "2.5" << archivePath("TShowFormOld", {"TShowFormOld|Установить ТХВ", "TFormTXV|Отмена"});
        QTest::newRow("cold water closed by its frame")
            << "3.9" << archivePath("TShowForm", {"TShowForm|Установить ТХВ", "TFormTXV|[close]"});
        QTest::newRow("cold water then charts")
            << "3.9"
            << archivePath("TShowForm",
                           {"TShowForm|Установить ТХВ", "TFormTXV|OK", "TShowForm|Диаграмма ", "TGrFormM|[close]"});
        QTest::newRow("archive grid") << "3.9"
                                      << archivePath("TShowForm", {"TShowForm|Что в архиве", "TFormaArch|Выход"});
        QTest::newRow("integral grid") << "3.9"
                                       << archivePath("TShowForm",
                                                      {"TShowForm|Интегральные данные", "TFormaInt|Выход"});
        QTest::newRow("statement preview")
            << "3.9" << archivePath("TShowForm", {"TShowForm|Отчёт ", "QPrintPreviewDialog|[close]"});
        QTest::newRow("subscriber search")
            << "3.9" << QStringList{"TMainForm|Архивы", table + "Поиск абонентов ", "TFormFind|Выход", table + "Выход"};
        QTest::newRow("settings and design parameters")
            << "3.9"
            << QStringList{"TMainForm|Настройки", "QMenu|Настройка абонента", "TOptionForm|Дополнительные настройки",
                           "TParamForm|Выход", "TOptionForm|Выход"};
        QTest::newRow("design parameters twice") << "3.9"
                                                 << QStringList{"TMainForm|Настройки",
                                                                "QMenu|Настройка абонента",
                                                                "TOptionForm|Дополнительные настройки",
                                                                "TParamForm|[close]",
                                                                "TOptionForm|Дополнительные настройки",
                                                                "TParamForm|Выход",
                                                                "TOptionForm|[close]"};
        QTest::newRow("report folder") << "3.9"
                                       << QStringList{"TMainForm|Файл", "QMenu|Файлы отчётов", "TDirectoryForm|Отмена"};
        QTest::newRow("outdoor temperatures")
            << "3.9" << QStringList{"TMainForm|Температура воздуха", "TTempForm|[close]"};
        QTest::newRow("data-file import")
            << "3.9" << QStringList{"TMainForm|Файл", "QMenu|Прочитать файл с данными", "TReadForm|[close]"};
    }
    void wayBack()
    {
        QFETCH(QString, nvers);
        QFETCH(QStringList, steps);
        // One subscriber as a poll leaves it: meter row, daily and hourly
        // archive rows, integral readings.
        ArchiveFixture meter(nvers);
        for (const QDate &d : {d1, d2, d3})
            meter.row(d, "D", 0, {{"Q1", 10.0}, {"M1", 100.0}, {"T1", 70.0}, {"M2", 98.0}, {"T2", 40.0}});
        for (int hour : {1, 2, 3})
            meter.row(d1, "H", hour, {{"Q1", 1.0}, {"M1", 4.0}, {"T1", 70.0}, {"M2", 3.9}, {"T2", 40.0}});
        meter.integral(d1);
        meter.integral(d3);
        MainForm->FormActivate();

        QString failure;
        QVERIFY2(PathWalker(steps).walk(&failure), qPrintable(failure));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(leftWindows(), QStringList());
        QVERIFY(MainForm->isVisible());

        // The main window answers: "Архивы" opens the table once more.
        QVERIFY2(PathWalker({"TMainForm|Архивы", "TTableForm|Выход"}).walk(&failure), qPrintable(failure));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(leftWindows(), QStringList());
        QVERIFY(MainForm->isVisible());
    }
};

QTEST_MAIN(tst_WindowPaths)
#include "tst_windowpaths.moc"
