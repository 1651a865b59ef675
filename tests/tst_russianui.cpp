// Qt's own dialog texts in Russian: the buttons of the program's message
// boxes and questions.
#include "platform/russianui.h"
#include "app/widgetmessages.h"
#include "modalsupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

class tst_RussianUi : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every row; a missing Russian translation fails the test, as each expected
    // button text depends on it.
    void initTestCase() { QVERIFY2(RussianUi::install(*qApp), "Qt's Russian translation is not installed"); }

    void messageBoxButtons_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("buttons");
        // Each row names a sink call and the buttons its box must show, in any order.
        QTest::newRow("retry question") << "yesno" << QStringList{"Да", "Нет"};
        QTest::newRow("confirmation") << "confirm" << QStringList{"ОК", "Отмена"};
        QTest::newRow("message") << "inform" << QStringList{"ОК"};
    }
    void messageBoxButtons()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, buttons);
        WidgetMessageSink sink;
        QStringList seen;
        QString title;
        bool shown = false;
        // The handler records the title and the button texts, then clicks the button that answers
        // no, so askYesNo and confirm must return false below.
        onModal<QMessageBox>(
            [&](QMessageBox *box) {
                title = box->windowTitle();
                for (QAbstractButton *b : box->buttons())
                    seen << b->text().remove(QLatin1Char('&'));
                // The last button is No, Cancel or the only one.
                box->button(box->standardButtons() & QMessageBox::No       ? QMessageBox::No
                            : box->standardButtons() & QMessageBox::Cancel ? QMessageBox::Cancel
                                                                           : QMessageBox::Ok)
                    ->click();
            },
            &shown);
        if (kind == "yesno")
            QVERIFY(!sink.askYesNo("Нет ответа от прибора\r Повторить ?"));
        else if (kind == "confirm")
            QVERIFY(!sink.confirm("Удалить?"));
        else
            sink.inform("Неправильно выбраны даты");
        QVERIFY(shown);
        // Both lists are sorted, so the check ignores the order the style lays the buttons out in.
        seen.sort();
        buttons.sort();
        QCOMPARE(seen, buttons);
        // Every kind of box carries the same program title.
        QCOMPARE(title, QStringLiteral("Программа обмена с RK-52 (версия 5.5)"));
    }
};

QTEST_MAIN(tst_RussianUi)
#include "tst_russianui.moc"
