/*
 * Runs the report-folder dialog. The constructor fills the drive box, then opens the folder in
 * force or else the current folder. setFolder() keeps the drive box, the folder list and the
 * chosen-path field in step. OK hands chosen() to ReportFolder::store and closes only when the
 * folder was stored.
 */
#include "directoryform.h"

#include "platform/messages.h"
#include "ui_directoryform.h"
#include "views/folderlist.h"
#include "reports/reportfolder.h"

#include <QDir>
#include <QStorageInfo>

TDirectoryForm *DirectoryForm = nullptr;

TDirectoryForm::TDirectoryForm(QWidget *owner) : QDialog(owner), m_ui(new Ui::DirectoryForm)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fillDrives();
    const QString inForce = ReportFolder::inForce();
    setFolder(inForce.isEmpty() ? QDir::currentPath() : inForce);
    // Connected after the first setFolder(), which calls showChosen() itself.
    connect(m_ui->DirectoryListBox1, &QListWidget::currentRowChanged, this, &TDirectoryForm::showChosen);
    // activated fires only on the operator's picks, not on setFolder()'s setCurrentIndex, so
    // choosing a drive does not loop back.
    connect(m_ui->DriveComboBox1, &QComboBox::activated, this, &TDirectoryForm::DriveComboBox1Change);
    connect(m_ui->DirectoryListBox1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { setFolder(item->data(Qt::UserRole).toString()); });
    connect(m_ui->Button1, &QPushButton::clicked, this, &TDirectoryForm::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TDirectoryForm::Button2Click);
}

TDirectoryForm::~TDirectoryForm() { delete m_ui; }

void TDirectoryForm::fillDrives()
{
    // The root path is always present, and each other volume root is added once.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Disks only, not the kernel's pseudo file systems.
        if (volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/") &&
            !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    std::sort(roots.begin(), roots.end());
    for (const QString &root : roots)
        m_ui->DriveComboBox1->addItem(QDir::toNativeSeparators(root), root);
}

void TDirectoryForm::setFolder(const QString &path)
{
    QDir dir(path);
    // A folder that doesn't exist changes nothing.
    if (!dir.exists())
        return;
    m_folder = QDir::cleanPath(dir.absolutePath());
    // The drive: the volume whose root holds the folder, the longest match.
    int drive = 0;
    qsizetype longest = -1;
    for (int i = 0; i < m_ui->DriveComboBox1->count(); ++i) {
        QString root = m_ui->DriveComboBox1->itemData(i).toString();
        // A slash on both sides means /mnt/data matches root /mnt/data/ but /mnt/database does
        // not. If no root matches, the first drive is shown.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if ((m_folder + QLatin1Char('/')).startsWith(root) && root.size() > longest) {
            drive = i;
            longest = root.size();
        }
    }
    m_ui->DriveComboBox1->setCurrentIndex(drive);

    fillFolderList(m_ui->DirectoryListBox1, m_folder);
    showChosen();
}

QString TDirectoryForm::chosen() const
{
    const QListWidgetItem *item = m_ui->DirectoryListBox1->currentItem();
    // With no current row, the open folder itself is the choice.
    return item ? item->data(Qt::UserRole).toString() : m_folder;
}

void TDirectoryForm::showChosen()
{
    const QString path = QDir::toNativeSeparators(chosen());
    m_ui->ChosenFolder->setText(path);
    m_ui->ChosenFolder->setToolTip(path);
    // The end of a long path, where the folder's own name is.
    m_ui->ChosenFolder->end(false);
}

void TDirectoryForm::DriveComboBox1Change() { setFolder(m_ui->DriveComboBox1->currentData().toString()); }

void TDirectoryForm::Button1Click()
{
    // Only Stored closes the dialog; the other results leave it open.
    switch (ReportFolder::store(chosen())) {
    case ReportFolder::Result::FileSystemRoot:
        Messages::inform(QStringLiteral("Укажите папку сохранения отчётов"));
        return;
    case ReportFolder::Result::WriteFailed:
        // Nothing was stored; the operator may choose again or cancel.
        Messages::inform(QStringLiteral("Поймано исключение при записи в файл настроек"));
        return;
    case ReportFolder::Result::Stored:
        accept();
        return;
    }
}

void TDirectoryForm::Button2Click() { reject(); }
