/*
 * Lets the operator pick a "*.txt" data file in a folder and import it. Every change of folder
 * goes through setDirectory, which points the drive box at the folder's volume root, refills the
 * folder list and then the file list. Each showing restores the folder remembered at the last
 * import press, or the data folder. Button1Click remembers the current folder, runs the import and
 * reports the outcome. It deletes the file afterwards only when records were written and the box
 * is ticked.
 */
#include "readfile.h"

#include "import/datafileimport.h"
#include "platform/datafolder.h"
#include "platform/messages.h"
#include "platform/pump.h"
#include "platform/settings.h"
#include "ui_readfile.h"
#include "views/folderlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>

TReadForm *ReadForm = nullptr;

TReadForm::TReadForm(QWidget *owner) : QDialog(owner), m_ui(new Ui::ReadForm)
{
    m_ui->setupUi(this);
    // The generated widgets are exposed as public members, so the handlers and outside code reach
    // them without the Ui class.
    DriveComboBox1 = m_ui->DriveComboBox1;
    DirectoryListBox1 = m_ui->DirectoryListBox1;
    FileListBox1 = m_ui->FileListBox1;
    CheckBox1 = m_ui->CheckBox1;
    Button1 = m_ui->Button1;
    fillDrives();

    connect(DriveComboBox1, &QComboBox::activated, this, &TReadForm::DriveComboBox1Change);
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, &TReadForm::openFolderItem);
    connect(Button1, &QPushButton::clicked, this, &TReadForm::Button1Click);
}

TReadForm::~TReadForm() { delete m_ui; }

void TReadForm::fillDrives()
{
    // The drive box lists each valid, ready volume root once, in sorted order, however many mounts
    // share it.
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    roots.sort();
    DriveComboBox1->addItems(roots);
}

void TReadForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window restores the remembered folder each time it is shown; a
    // message box closing over it leaves the operator's folder alone.
    FormActivate();
}

void TReadForm::FormActivate()
{
    // The default "no" has only two characters, so a missing key fails the size test and the data
    // folder is used.
    const QString remembered = IniFile(IniFile::Kind::Program).read(kSection, kKey, QStringLiteral("no")).toString();
    const QFileInfo folder(remembered);
    // The data folder, where every poll leaves its file, stands for a
    // forgotten or vanished folder.
    if (remembered.size() > 2 && folder.isAbsolute() && folder.isDir())
        setDirectory(folder.absoluteFilePath());
    else
        setDirectory(DataFolder::path());
}

void TReadForm::DriveComboBox1Change() { setDirectory(DriveComboBox1->currentText()); }

void TReadForm::openFolderItem(QListWidgetItem *item)
{
    if (item)
        setDirectory(item->data(Qt::UserRole).toString());
}

void TReadForm::setDirectory(const QString &path)
{
    // A relative path becomes absolute against the working directory, so the drive box and the
    // saved setting always get an absolute folder.
    m_directory = QDir(path).absolutePath();
    {
        const QSignalBlocker block(DriveComboBox1);
        // With the box's signals blocked, no handler runs while its text follows the folder; a
        // root that is not among the listed volumes leaves the box on its previous choice.
        DriveComboBox1->setCurrentText(QStorageInfo(m_directory).rootPath());
    }
    fillFolderList(DirectoryListBox1, m_directory);
    DirectoryListBox1Change();
}

void TReadForm::DirectoryListBox1Change()
{
    FileListBox1->clear();
    QDir folder(m_directory);
    folder.setNameFilters({QStringLiteral("*.txt")});
    FileListBox1->addItems(folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

bool TReadForm::selectFile(const QString &name)
{
    // The match is exact, and the first of several equal names is taken.
    const auto found = FileListBox1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    FileListBox1->setCurrentItem(found.first());
    return true;
}

void TReadForm::Button1Click()
{
    const QString folder = m_directory;
    const QList<QListWidgetItem *> selected = FileListBox1->selectedItems();
    const QString file = selected.isEmpty() ? QString() : QDir(folder).filePath(selected.first()->text());
    // An empty folder is reported before anything is saved. A folder with files is remembered even
    // when no file is selected, so the next showing opens there.
    if (FileListBox1->count() == 0) {
        Messages::inform(QStringLiteral("Нет файлов с данными"));
        return;
    }
    // Failing to write the setting is treated as fatal after its message.
    if (!IniFile(IniFile::Kind::Program).write(kSection, kKey, folder)) {
        Messages::inform(QStringLiteral("Поймано исключение"));
        Messages::endProgram();
    }
    if (file.isEmpty()) {
        Messages::inform(QStringLiteral(" В списке нет выделенного файла"));
        return;
    }

    // The button stays disabled for the whole import and its messages, so a second press cannot
    // start another import.
    Button1->setEnabled(false);
    const datafile::ImportOutcome out = datafile::ImportDataFile(file);
    switch (out.status) {
    case datafile::ImportStatus::Refused:
        Messages::inform(out.message);
        break;
    case datafile::ImportStatus::Empty:
        // A file without records stays; only skipped groups are worth a word.
        if (const QString closing = datafile::closingMessage(out); !closing.isEmpty())
            Messages::inform(closing);
        break;
    case datafile::ImportStatus::Written:
        Messages::inform(datafile::closingMessage(out));
        // After a successful delete the file list is read again, and the tick is cleared so the
        // next import keeps its file unless the operator ticks the box again.
        if (CheckBox1->isChecked()) {
            if (QFile::remove(file)) {
                DirectoryListBox1Change();
                CheckBox1->setChecked(false);
                processPendingEvents();
            } else {
                Messages::inform(QStringLiteral("Не удалось удалить файл ") + file);
            }
        }
        break;
    }
    Button1->setEnabled(true);
}
