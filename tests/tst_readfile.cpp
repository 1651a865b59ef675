// The data-file import window and its opener in the main window.
#include "app/main.h"
#include "data/datamodule.h"
#include "app/readfile.h"
#include "data/subscribercursor.h"
#include "import/datafile.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
const QString kData = QStringLiteral(KERBO_TEST_DATA);

// A folder of data files inside the temporary data folder.
QString filesFolder(const TempDataFolder &folder, const QStringList &copies)
{
    const QString dir = folder.path() + QStringLiteral("/in");
    QDir().mkpath(dir);
    for (const QString &name : copies)
        QFile::copy(kData + QStringLiteral("/rk52m_gen2.txt"), dir + QLatin1Char('/') + name);
    return dir;
}

QString remembered()
{
    return IniFile(IniFile::Kind::Program).read(TReadForm::kSection, TReadForm::kKey, "no").toString();
}

QStringList listed(const QListWidget *list)
{
    QStringList out;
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
        QFile::copy(kData + QStringLiteral("/rk52m_gen1.txt"), dir + "/c.dat");

        TReadForm form;
        form.setDirectory(dir);
        QCOMPARE(listed(form.FileListBox1), QStringList({"a.txt", "b.txt"}));
        QVERIFY(form.CheckBox1->isChecked());
        QVERIFY(form.selectFile("b.txt"));
        form.Button1->click();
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
        form.Button1->click();
        QCOMPARE(messages.texts, QStringList{"Нет файлов с данными"});
        QCOMPARE(remembered(), QStringLiteral("no")); // not remembered

        QFile::copy(kData + QStringLiteral("/rk52m_gen2.txt"), dir + "/a.txt");
        form.setDirectory(dir);
        form.Button1->click();
        QCOMPARE(messages.texts.last(), QStringLiteral(" В списке нет выделенного файла"));
        QCOMPARE(remembered(), dir); // remembered all the same
    }

    void rememberedFolder_data()
    {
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
        QCOMPARE(form.DirectoryListBox1->currentItem()->text().trimmed(), QStringLiteral("in"));
        QListWidgetItem *sub = form.DirectoryListBox1->item(form.DirectoryListBox1->count() - 1);
        QCOMPARE(sub->text().trimmed(), QStringLiteral("sub"));
        emit form.DirectoryListBox1->itemActivated(sub);
        QCOMPARE(form.directory(), dir + "/sub");
        QCOMPARE(listed(form.FileListBox1), QStringList{"c.txt"});
        // Choosing a drive goes to its root.
        QVERIFY(form.DriveComboBox1->count() > 0);
        form.DriveComboBox1->setCurrentIndex(0);
        form.DriveComboBox1Change();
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
        QVERIFY(!ReadForm);
        QVERIFY(!MainForm->isHidden());
        QVERIFY(db::Database::tableExists("shetchik"));
        QCOMPARE(messages.texts, QStringList{"Данные записаны"});
        // The new subscriber shows in the main window.
        QCOMPARE(DataModule1->QueryTable1->recordCount(), 1);
        QCOMPARE(DataModule1->QueryTable1->asText("name"), QStringLiteral("Школа №5"));
    }

    void subscriberListUnreadableAfterImport()
    {
        TempDataFolder folder;
        RecordingMessages messages;
        FormsFixture forms;
        MainForm->FormActivate();
        MainForm->show();
        QTimer::singleShot(0, [] {
            db::Database::exec("drop table abonent");
            ReadForm->reject();
        });
        MainForm->N8Click();
        QVERIFY(!MainForm->isHidden());
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts.first().startsWith(QStringLiteral("Поймано исключение: ")));
    }
};

QTEST_MAIN(tst_ReadFile)
#include "tst_readfile.moc"
