// The data-file import window and its opener in the main window.
#include "app/main.h"
#include "data/datamodule.h"
#include "app/readfile.h"
#include "app/widgetmessages.h"
#include "data/subscribercursor.h"
#include "import/datafile.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/cp1251.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Folder of the golden data files, given at build time by the KERBO_TEST_DATA macro.
const QString kData = QStringLiteral(KERBO_TEST_DATA);

// A folder of data files inside the temporary data folder.
QString filesFolder(const TempDataFolder &folder, const QStringList &copies)
{
    const QString dir = folder.path() + QStringLiteral("/in");
    // mkpath also succeeds when the folder is already there; with an empty list the folder is made
    // and left empty.
    QDir().mkpath(dir);
    for (const QString &name : copies)
        QFile::copy(kData + QStringLiteral("/rk52m_gen2.txt"), dir + QLatin1Char('/') + name);
    return dir;
}

QString remembered()
{
    // Reads back the folder the read form stored in the program settings; "no" stands for a key
    // that was never written.
    return IniFile(IniFile::Kind::Program).read(TReadForm::kSection, TReadForm::kKey, "no").toString();
}

// A golden file changed line by line: "<n>=text" sets line n (from 0),
// "<n>-" drops it, "<n>+text" inserts a line before it; the edits apply in
// order. Written as a poll writes it.
QString editedFile(const QString &dir, const QString &golden, const QStringList &edits)
{
    // Splitting on CRLF leaves an empty last item after the final line break, and dropping it
    // makes line indexes start at 0 with the first line; for example "a\r\nb\r\n" gives {"a",
    // "b"}.
    QStringList lines = cp1251::decode(fileBytes(kData + '/' + golden)).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString &edit : edits) {
        const qsizetype at = edit.indexOf(QRegularExpression(QStringLiteral("[=+-]")));
        const int line = edit.left(at).toInt();
        const QChar op = edit.at(at);
        const QString text = edit.mid(at + 1);
        if (op == '=')
            lines[line] = text;
        else if (op == '-')
            lines.removeAt(line);
        else
            lines.insert(line, text);
    }
    const QString path = dir + QStringLiteral("/edited.txt");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(cp1251::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// Counts the requests to end the event loops of the whole program.
class QuitWatch : public QObject {
public:
    // The filter is set on the application object and taken off in the destructor, so it never
    // outlives the watch.
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    int quits = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Quit events sent to the application are counted; returning false lets each event go
        // on, so the watch observes without stopping anything.
        if (watched == qApp && event->type() == QEvent::Quit)
            ++quits;
        return false;
    }
};

QStringList listed(const QListWidget *list)
{
    QStringList out;
    // Item texts in list order.
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

class tst_ReadFile : public QObject {
    Q_OBJECT
private slots:
    void importsAndDeletesTheFile()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        DataModule1->ensureAbonent();
        DataModule1->ensureShetchik();
        const QString dir = filesFolder(folder, {"a.txt", "b.txt"});
        // This file holds valid data but ends in .dat, and the list below shows only the two .txt
        // files.
        QFile::copy(kData + QStringLiteral("/rk52m_gen1.txt"), dir + "/c.dat");

        TReadForm form;
        form.setDirectory(dir);
        QCOMPARE(listed(form.FileListBox1), QStringList({"a.txt", "b.txt"}));
        // The delete box starts out checked, so the first import deletes its file.
        QVERIFY(form.CheckBox1->isChecked());
        QVERIFY(form.selectFile("b.txt"));
        form.Button1->click();
        // After one import the file is gone, the list is refreshed, the box is cleared, the folder
        // is remembered and the meter table holds three rows.
        QCOMPARE(messages.texts, QStringList{"Данные записаны"});
        QVERIFY(!QFile::exists(dir + "/b.txt"));
        QCOMPARE(listed(form.FileListBox1), QStringList{"a.txt"});
        QVERIFY(!form.CheckBox1->isChecked());
        QVERIFY(form.Button1->isEnabled());
        QCOMPARE(remembered(), dir);
        QCOMPARE(db::Database::scalar("select count(*) from rk00022222")->toInt(), 3);

        // The box stays cleared: the next file is kept.
        QVERIFY(form.selectFile("a.txt"));
        form.Button1->click();
        // The second import adds exactly one message and leaves a.txt in place.
        QCOMPARE(messages.texts.size(), 2);
        QVERIFY(QFile::exists(dir + "/a.txt"));
    }

    void refusedFileStays()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        DataModule1->ensureAbonent();
        DataModule1->ensureShetchik();
        const QString dir = filesFolder(folder, {});
        QFile bad(dir + "/bad.txt");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Only the three header lines are written, with no records after them.
        bad.write("name\r\naddress\r\nCount RK-52 00022222\r\n");
        bad.close();

        TReadForm form;
        form.setDirectory(dir);
        QVERIFY(form.selectFile("bad.txt"));
        form.Button1->click();
        QCOMPARE(messages.texts,
                 QStringList{datafile::describe({"Нет необходимых записей в файле", 3}, dir + "/bad.txt")});
        QVERIFY(QFile::exists(dir + "/bad.txt"));
        QVERIFY(form.CheckBox1->isChecked());
        QVERIFY(form.Button1->isEnabled());
        // A refused file writes nothing, not even the meter named in its header, and requests no
        // end.
        QCOMPARE(db::Database::scalar("select count(*) from shetchik")->toInt(), 0);
        QCOMPARE(messages.endRequests, 0);
    }

    void noFilesOrNoSelection()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        const QString dir = filesFolder(folder, {});
        TReadForm form;
        form.setDirectory(dir);
        // With an empty list the click only reports that there are no files, and the folder is not
        // stored.
        form.Button1->click();
        QCOMPARE(messages.texts, QStringList{"Нет файлов с данными"});
        QCOMPARE(remembered(), QStringLiteral("no")); // not remembered

        QFile::copy(kData + QStringLiteral("/rk52m_gen2.txt"), dir + "/a.txt");
        form.setDirectory(dir);
        form.Button1->click();
        // The expected text starts with a space, and the comparison is exact.
        QCOMPARE(messages.texts.last(), QStringLiteral(" В списке нет выделенного файла"));
        QCOMPARE(remembered(), dir); // remembered all the same
    }

    void rememberedFolder_data()
    {
        // An empty stored value means nothing is written; "<in>" is replaced by the real folder,
        // which only exists once the test runs.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing stored") << QString() << false;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("two characters") << "C:" << false;
        QTest::newRow("vanished folder") << "/nonexistent/kerbo" << false;
        QTest::newRow("existing folder") << "<in>" << true;
    }

    void rememberedFolder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        TempDataFolder folder;
        FormsFixture forms;
        const QString dir = filesFolder(folder, {"a.txt"});
        if (!stored.isEmpty())
            IniFile(IniFile::Kind::Program)
                .write(TReadForm::kSection, TReadForm::kKey, stored == "<in>" ? dir : stored);
        TReadForm form;
        // FormActivate applies the stored folder; any refused value falls back to
        // DataFolder::path(), where no .txt file is listed.
        form.FormActivate();
        QCOMPARE(form.directory(), kept ? dir : DataFolder::path());
        QCOMPARE(listed(form.FileListBox1), kept ? QStringList{"a.txt"} : QStringList{});
    }

    void folderList()
    {
        TempDataFolder folder;
        FormsFixture forms;
        const QString dir = filesFolder(folder, {});
        QDir(dir).mkdir("sub");
        QFile::copy(kData + QStringLiteral("/rk52m_gen3.txt"), dir + "/sub/c.txt");
        TReadForm form;
        form.setDirectory(dir);
        // The way down from the root, the folder itself current, then its subfolder.
        QCOMPARE(form.DirectoryListBox1->item(0)->text(), QStringLiteral("/"));
        // The texts are trimmed before comparing, since entries in this list may carry
        // indentation.
        QCOMPARE(form.DirectoryListBox1->currentItem()->text().trimmed(), QStringLiteral("in"));
        QListWidgetItem *sub = form.DirectoryListBox1->item(form.DirectoryListBox1->count() - 1);
        QCOMPARE(sub->text().trimmed(), QStringLiteral("sub"));
        // Emitting itemActivated acts as the operator opening the subfolder, and the file list
        // follows the new folder.
        emit form.DirectoryListBox1->itemActivated(sub);
        QCOMPARE(form.directory(), dir + "/sub");
        QCOMPARE(listed(form.FileListBox1), QStringList{"c.txt"});
        // Choosing a drive goes to its root.
        QVERIFY(form.DriveComboBox1->count() > 0);
        form.DriveComboBox1->setCurrentIndex(0);
        // The change handler is called directly after the index is set.
        form.DriveComboBox1Change();
        // A drive item's text is turned into an absolute path for the comparison.
        QCOMPARE(form.directory(), QDir(form.DriveComboBox1->itemText(0)).absolutePath());
    }

    void openedFromTheMainWindow()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        MainForm->show();
        QVERIFY(DataModule1->QueryTable1->isEmpty());
        const QString dir = filesFolder(folder, {"a.txt"});
        IniFile(IniFile::Kind::Program).write(TReadForm::kSection, TReadForm::kKey, dir);
        bool checked = false;
        // N8Click only returns once the import window is closed, so the checks are queued on a
        // zero timer and run inside that window's loop; reject() ends it.
        QTimer::singleShot(0, [&] {
            QVERIFY(ReadForm);
            QVERIFY(MainForm->isHidden());
            QCOMPARE(ReadForm->windowTitle(), QStringLiteral("Чтение текстовых файлов"));
            QCOMPARE(ReadForm->directory(), dir);
            ReadForm->selectFile("a.txt");
            ReadForm->Button1->click();
            checked = true;
            ReadForm->reject();
        });
        MainForm->N8Click();
        QVERIFY(checked);
        // ReadForm is null again once the window is closed, and the main window is shown once
        // more.
        QVERIFY(!ReadForm);
        QVERIFY(!MainForm->isHidden());
        QVERIFY(db::Database::tableExists("shetchik"));
        QCOMPARE(messages.texts, QStringList{"Данные записаны"});
        // The new subscriber shows in the main window.
        QCOMPARE(DataModule1->QueryTable1->recordCount(), 1);
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Школа №5"));
    }

    // One bad record group in a file: the group is skipped, with the
    // parser's message and the file line or counted in the closing
    // message, and the other groups are written; the file is deleted as
    // asked when anything was written.
    void badGroup_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("texts"); // every message, in order
        QTest::addColumn<int>("rows");          // rows in the archive table

        const QString written = QStringLiteral("Данные записаны");
        // Closing message used when groups were skipped without a message of their own: how many
        // were skipped and the line of the first one.
        const auto skippedFrom = [](int count, int line) {
            return QStringLiteral("Данные записаны\nПропущено нечитаемых записей: %1, первая в строке %2")
                .arg(count)
                .arg(line);
        };
        QTest::newRow("v2 field not hex") << "rk52m_gen2.txt" << QStringList{"18=0C4G860000208300007A880000788800"}
                                          << QStringList{"Ошибка при преобразование числа(q1) \nстока: 864G0000 \n"
                                                         "Строка: 19",
                                                         written}
                                          << 2;
        QTest::newRow("v2 field not hex, second line")
            << "rk52m_gen2.txt" << QStringList{"19=00x403BC023C28011700000000000000"}
            << QStringList{"Ошибка при преобразование числа(t1)\nстрока: 03x4 \nСтрока: 20", written} << 2;
        QTest::newRow("v2 daily hour byte not hex")
            << "rk52m_gen2.txt" << QStringList{"14=008403BC023C2801ZZ00000000000000"}
            << QStringList{"Ошибка при преобразование числа(час)\nстрока: ZZ \nСтрока: 15", written} << 2;
        QTest::newRow("v2 value out of range")
            << "rk52m_gen2.txt" << QStringList{"21=0CC8860000208300007A880000788800"}
            << QStringList{"Ошибка в расчете Q1 за число 2012.03.05\nСтрока: 22", written} << 2;
        // Every group is refused here, so no row is written and the file must stay.
        QTest::newRow("v2 unknown heat variant: every group")
            << "rk52m_gen2.txt" << QStringList{"4=Variant Heat 05"}
            << QStringList{"Не известен вариант расчета тепла\nСтрока: 13",
                           "Не известен вариант расчета тепла\nСтрока: 18",
                           "Не известен вариант расчета тепла\nСтрока: 21"}
            << 0;
        QTest::newRow("v3 field not hex")
            << "rk52m_gen3.txt" << QStringList{"19=00008403BC023C2834860000D20400G1"}
            << QStringList{"Ошибка при преобразование числа(err)\nстрока: G1\nСтрока: 20", written} << 2;
        QTest::newRow("v3 record of the wrong length")
            << "rk52m_gen3.txt" << QStringList{"19=00008403BC023C2834860000D204000"}
            << QStringList{"Файл повреждён\nСтрока: 19", written} << 2;
        // Dropping the record line gives the same message and line as a record of the wrong
        // length.
        QTest::newRow("v3 record line missing")
            << "rk52m_gen3.txt" << QStringList{"19-"} << QStringList{"Файл повреждён\nСтрока: 19", written} << 2;
        QTest::newRow("v1 record of the wrong length")
            << "rk52m_gen1.txt" << QStringList{"17=0CE8036400881387138403BC023C280"} << QStringList{skippedFrom(1, 17)}
            << 2;
        QTest::newRow("v2 record of the wrong length")
            << "rk52m_gen2.txt" << QStringList{"14=008403BC023C28011700000000000"} << QStringList{skippedFrom(1, 13)}
            << 2;
        QTest::newRow("hour that is no hour")
            << "rk52m_gen2.txt" << QStringList{"17=час:xx"} << QStringList{skippedFrom(1, 18)} << 2;
        // Removing one line leaves two groups skipped and one row written.
        QTest::newRow("hour before any date")
            << "rk52m_gen2.txt" << QStringList{"16-"} << QStringList{skippedFrom(2, 17)} << 1;
        QTest::newRow("last group cut off by the end")
            << "rk52m_gen2.txt" << QStringList{"22-"} << QStringList{skippedFrom(1, 21)} << 2;
        QTest::newRow("line that belongs to no group")
            << "rk52m_gen3.txt" << QStringList{"15+0000"} << QStringList{skippedFrom(1, 16)} << 3;
        QTest::newRow("two bad groups: the first line is named")
            << "rk52m_gen1.txt" << QStringList{"19=час:", "17=0CE8"} << QStringList{skippedFrom(2, 17)} << 1;
        QTest::newRow("hourly section first") << "rk52m_gen3.txt"
                                              << QStringList{"11=chas. archiv",
                                                             "12-",
                                                             "12-",
                                                             "12-",
                                                             "12-",
                                                             "19+sut. archiv",
                                                             "20+05.03.2012",
                                                             "21+0C1748860000208300007A8800007888",
                                                             "22+00008403BC023C2834860000D2040001"}
                                              << QStringList{written} << 3;
    }

    void badGroup()
    {
        QFETCH(QString, golden);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, texts);
        QFETCH(int, rows);
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        DataModule1->ensureAbonent();
        DataModule1->ensureShetchik();
        const QString dir = filesFolder(folder, {});
        const QString path = editedFile(dir, golden, edits);

        TReadForm form;
        form.setDirectory(dir);
        QVERIFY(form.selectFile("edited.txt"));
        form.Button1->click();
        QCOMPARE(messages.texts, texts);
        // The table name relies on the golden file's meter number being 000 followed by five
        // copies of that digit.
        const QString table = "rk000" + QString(5, golden.at(9)); // rk52m_gen2.txt: rk00022222
        QCOMPARE(db::Database::scalar("select count(*) from " + table)->toInt(), rows);
        // The delete box is checked, so the file is deleted exactly when some row was written and
        // kept when rows is 0.
        QCOMPARE(QFile::exists(path), rows == 0);
        QVERIFY(form.Button1->isEnabled());
    }

    // The import window hides the main window; message boxes in a row over
    // it, shown through the program's own message sink, each have the
    // import window as their owner, and confirming them ends nothing.
    void messagesInARow_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<int>("boxes");
        QTest::newRow("a range message, then the closing one")
            << QStringList{"21=0CC8860000208300007A880000788800"} << 2;
        QTest::newRow("two range messages, then the closing one")
            << QStringList{"18=0CC8860000208300007A880000788800", "21=0CC8860000208300007A880000788800"} << 3;
    }

    void messagesInARow()
    {
        QFETCH(QStringList, edits);
        QFETCH(int, boxes);
        TempDataFolder folder;
        FormsFixture forms;
        WidgetMessageSink sink;
        // The widget sink shows every message as a real message box; it is taken out again after
        // the loop ends.
        Messages::install(&sink);
        MainForm->show();
        const QString dir = filesFolder(folder, {});
        const QString path = editedFile(dir, "rk52m_gen2.txt", edits);
        // The window is set to open in the folder that holds the edited file.
        IniFile(IniFile::Kind::Program).write(TReadForm::kSection, TReadForm::kKey, dir);

        QuitWatch watch;
        QStringList seen;
        QStringList owners;
        bool ownersShown = true;
        // Confirms each box as it comes, the way an operator presses OK.
        QTimer confirm;
        // Every 20 ms the active modal widget is checked; only message boxes are handled, so the
        // import window, also modal, is left alone.
        confirm.setInterval(20);
        connect(&confirm, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << box->text();
            owners << (box->parentWidget() ? box->parentWidget()->objectName() : QString());
            // ownersShown stays true only if every box had a parent and that parent was visible.
            ownersShown = ownersShown && box->parentWidget() && box->parentWidget()->isVisible();
            box->button(QMessageBox::Ok)->click();
        });
        confirm.start();
        bool importOpenAfterwards = false;
        bool mainHidden = false;
        // The outer callback runs once the loop starts and calls N8Click, which blocks in the
        // import window; the inner callback, queued first, fires inside that window's loop.
        // exit(0) runs only after N8Click returns and ends exec().
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(0, this, [&] {
                mainHidden = MainForm->isHidden();
                ReadForm->selectFile("edited.txt");
                ReadForm->Button1->click();
                // Once the boxes are confirmed, the import window must still be visible and be the
                // active modal widget.
                importOpenAfterwards = ReadForm->isVisible() && QApplication::activeModalWidget() == ReadForm;
                ReadForm->reject();
            });
            MainForm->N8Click();
            QCoreApplication::exit(0);
        });
        // The program's own loop, so that a last-window rule could act.
        QCoreApplication::exec();
        confirm.stop();
        Messages::install(nullptr);

        QCOMPARE(seen.size(), boxes);
        QCOMPARE(seen.last(), QStringLiteral("Данные записаны"));
        QVERIFY(mainHidden);
        QVERIFY(ownersShown);
        // Each box was owned by the widget named ReadForm.
        QCOMPARE(owners, QStringList(boxes, QStringLiteral("ReadForm")));
        QVERIFY(importOpenAfterwards);
        // No Quit reached the application, although the program's own loop was running.
        QCOMPARE(watch.quits, 0);
        QVERIFY(MainForm->isVisible());
        QVERIFY(!QFile::exists(path));
    }

    void subscriberListUnreadableAfterImport()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        MainForm->FormActivate();
        MainForm->show();
        QTimer::singleShot(0, [] {
            // The subscriber table is dropped while the import window is open, so reading the list
            // again after the window closes fails; the exception is caught and reported once, with
            // the prefix checked below.
            db::Database::exec("drop table abonent");
            ReadForm->reject();
        });
        MainForm->N8Click();
        // The main window is shown again even after the failure.
        QVERIFY(!MainForm->isHidden());
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts.first().startsWith(QStringLiteral("Поймано исключение: ")));
    }
};

QTEST_MAIN(tst_ReadFile)
#include "tst_readfile.moc"
