// The subscriber search: the list, the search as the text is typed, and
// making the chosen subscriber current.

#include "app/formfind.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "app/rowsmodel.h"
#include "modalsupport.h"
#include "platform/database.h"
#include "testsupport.h"
#include "ui_formfind.h"
#include "ui_formrecord.h"
#include "ui_mainform.h"

#include <QTest>

namespace {
// Reads one field from each row of the list's model, in model order, as text, so a test can
// compare a whole column at once. A row that lacks the field gives an empty string, which is how
// the nameless subscriber shows up in the expected lists.
QStringList column(const TFormFind &list, const char *field)
{
    QStringList out;
    for (const QVariantMap &row : list.model()->rows())
        out << row.value(field).toString();
    return out;
}
} // namespace

class tst_SubscriberSearch : public QObject, protected WindowTestBase {
    Q_OBJECT

private slots:
    // Seeds six named subscribers that differ only in letter case ("Школа", "школа", "ШКОЛА"), a
    // literal percent next to a near twin ("100%" and "1005"), and an apostrophe in an address.
    // Together these rows probe case, wildcard characters and quoting in the search.
    void init()
    {
        startBed();
        const QList<QStringList> rows = {
            {"Школа 5", "ул. Мира 1"},     {"Детский сад", "пр. Ленина 10"}, {"школа 7", "ул. Мира 15"},
            {"Склад 100%", "ул. О'Нил 2"}, {"Склад 1005", "ул. Садовая"},    {"ШКОЛА 9", "ул. Кирова 3"},
        };
        for (const QStringList &r : rows)
            db::Database::exec("insert into abonent(name, adress) values(?, ?)", {r[0], r[1]});
        // The full list and the empty-text search expect only the six named rows. The address
        // search for "Мира" expects this row too, with an empty name.
        db::Database::exec("insert into abonent(adress) values(?)", {"ул. Мира 99"}); // no name
        // The refresh lets the data module's query see the rows just inserted. The move to the
        // first row gives a current subscriber, which goToChosen records as its starting point.
        DataModule1->QueryTable1->refresh();
        DataModule1->QueryTable1->first();
    }
    // Runs after every test, so each test starts from a freshly seeded bed.
    void cleanup() { endBed(); }

    // The expected order follows character codes: capitals before small letters, so "ШКОЛА 9" <
    // "Школа 5" < "школа 7", and '%' (0x25) before '5' (0x35) puts "Склад 100%" before "Склад
    // 1005".
    void fullList()
    {
        TFormFind list;
        list.showFullList();
        QCOMPARE(column(list, "name"),
                 (QStringList{"Детский сад", "Склад 100%", "Склад 1005", "ШКОЛА 9", "Школа 5", "школа 7"}));
    }

    // Each row holds the column searched, the text and the names expected. "кола" matches inside
    // "Школа 5" and "школа 7" but not "ШКОЛА 9", because case counts. If '%' and '_' acted as SQL
    // LIKE wildcards, "100%" would also match "Склад 1005" and "100_" would match both warehouses.
    // The rows expect them to match only themselves.
    void search_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("piece of a name") << "name"
                                         << "кола" << QStringList{"Школа 5", "школа 7"};
        QTest::newRow("letter case counts") << "name"
                                            << "Школа" << QStringList{"Школа 5"};
        QTest::newRow("percent is a plain character") << "name"
                                                      << "100%" << QStringList{"Склад 100%"};
        QTest::newRow("underscore is a plain character") << "name"
                                                         << "100_" << QStringList{};
        QTest::newRow("empty text lists every value")
            << "name"
            << "" << QStringList{"Детский сад", "Склад 100%", "Склад 1005", "ШКОЛА 9", "Школа 5", "школа 7"};
        QTest::newRow("address, nameless row too") << "adress"
                                                   << "Мира" << QStringList{"Школа 5", "школа 7", ""};
        // A single quote in the text must match literally and must not break the query.
        QTest::newRow("apostrophe") << "adress"
                                    << "О'Нил" << QStringList{"Склад 100%"};
    }
    // Calls search directly, with no prompt dialog, and compares the names in the order the model
    // keeps them.
    void search()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        TFormFind list;
        list.search(column, text);
        QCOMPARE(::column(list, "name"), names);
    }

    // The prompt's label picks the column: the name prompt searches names and the address prompt
    // searches addresses. "Шк" keeps only "Школа 5". The backspace leaves "Ш", which adds "ШКОЛА
    // 9" but not "школа 7". A second backspace empties the text and brings back all six rows.
    void listFollowsTyping()
    {
        TFormFind list;
        list.showFullList();
        TFormRecord dialog(&list, &list);
        dialog.ui()->Label1->setText(QStringLiteral("Введите имя абонента"));
        typeText(dialog.ui()->Edit1, QStringLiteral("Шк"));
        QCOMPARE(column(list, "name"), QStringList{"Школа 5"});
        QTest::keyClick(dialog.ui()->Edit1, Qt::Key_Backspace);
        QCOMPARE(column(list, "name"), (QStringList{"ШКОЛА 9", "Школа 5"})); // "Ш"
        QTest::keyClick(dialog.ui()->Edit1, Qt::Key_Backspace);
        QCOMPARE(list.model()->rowCount(), 6);
        // The address prompt searches the address.
        dialog.ui()->Label1->setText(QStringLiteral("Введите адрес абонента"));
        typeText(dialog.ui()->Edit1, QStringLiteral("Садов"));
        QCOMPARE(column(list, "name"), QStringList{"Склад 1005"});
        // The search stays in effect until "Показать все записи".
        dialog.Button1Click();
        QCOMPARE(list.model()->rowCount(), 1);
        list.ui()->ToolButton6->click();
        QCOMPARE(list.model()->rowCount(), 6);
    }

    // onModal runs the handler once a TFormRecord goes modal and sets seen when it does, so the
    // test can show that ToolButton1 really opened the prompt. The handler checks that the global
    // FormRecord is that dialog, records the prompt text, types a name fragment and closes the
    // dialog.
    void searchButtonsOpenTheDialog()
    {
        TFormFind list;
        list.showFullList();
        QString prompt;
        bool seen = false;
        onModal<TFormRecord>(
            [&prompt](TFormRecord *dialog) {
                QCOMPARE(FormRecord, dialog);
                prompt = dialog->ui()->Label1->text();
                typeText(dialog->ui()->Edit1, QStringLiteral("Детск"));
                dialog->close();
            },
            &seen);
        list.ui()->ToolButton1->click();
        QVERIFY(seen);
        QCOMPARE(prompt, QStringLiteral("Введите имя абонента"));
        QCOMPARE(column(list, "name"), QStringList{"Детский сад"});
        QVERIFY(FormRecord != nullptr); // the start-up instance again
    }

    // The search leaves exactly one row, "школа 7". With no answers queued, the confirmation is
    // declined. The expected message quotes both the chosen name and its address.
    void goToChosen()
    {
        const qint64 before = DataModule1->QueryTable1->rowId();
        TFormFind list;
        list.search("name", "школа 7");
        // Cancel leaves the current subscriber.
        list.ToolButton3Click();
        QCOMPARE(m_messages->texts,
                 QStringList{QStringLiteral("Перейти к абоненту: 'школа 7', расположенного по адресу: 'ул. Мира 15'")});
        QCOMPARE(DataModule1->QueryTable1->rowId(), before);
        // OK moves it and closes the list.
        m_messages->answers = {true};
        list.show();
        list.ToolButton3Click();
        QCOMPARE(m_messages->texts.last(), QStringLiteral("Абонент найден"));
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("школа 7"));
        // The main window's label follows the moved cursor, and the list ends with the Accepted
        // result.
        QCOMPARE(MainForm->ui()->DBText1->text(), QStringLiteral("школа 7"));
        QCOMPARE(list.result(), int(QDialog::Accepted));
    }

    // Moves off the first row so the unchanged cursor can't be mistaken for a reset to the first
    // row. The search for "ШКОЛА" matches only "ШКОЛА 9", because case counts. That row is then
    // deleted behind the list's back, while the list still shows it.
    void chosenGoneLeavesCursor()
    {
        DataModule1->QueryTable1->next();
        const qint64 before = DataModule1->QueryTable1->rowId();
        TFormFind list;
        list.search("name", "ШКОЛА");
        db::Database::exec("delete from abonent where name = ?", {"ШКОЛА 9"});
        m_messages->answers = {true};
        list.ToolButton3Click();
        QCOMPARE(m_messages->texts.last(), QStringLiteral("Абонент не найден!!!"));
        QCOMPARE(DataModule1->QueryTable1->rowId(), before);
    }

    // With no rows to choose, the button neither asks nor reports anything.
    void emptyListDoesNothing()
    {
        TFormFind list;
        list.search("name", "нет такого");
        list.ToolButton3Click();
        QVERIFY(m_messages->texts.isEmpty());
    }

    // Button4Click opens the list as a modal window. The handler checks the global FormFind and
    // that the list starts with all six named rows. The main window stays visible here, unlike
    // with the table window.
    void openedFromMainWindow()
    {
        bool seen = false;
        onModal<TFormFind>(
            [](TFormFind *w) {
                QCOMPARE(FormFind, w);
                QVERIFY(MainForm->isVisible()); // the opener stays visible
                QCOMPARE(w->model()->rowCount(), 6);
                w->ui()->ToolButton4->click();
            },
            &seen);
        MainForm->show();
        MainForm->Button4Click();
        QVERIFY(seen);
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_SubscriberSearch)
#include "tst_subscribersearch.moc"
