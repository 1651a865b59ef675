#pragma once
// The data-file import window: a drive box, a folder list and a list of the
// folder's "*.txt" files; "Прочитать файл" imports the selected file (see
// import/datafileimport.h) and deletes it afterwards when the box is ticked.
// The folder of the last press is kept in the program's settings file,
// section "path file", key "path".

#include <QDialog>
#include <QString>

namespace Ui {
class ReadForm;
}
class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TReadForm : public QDialog {
    Q_OBJECT
public:
    explicit TReadForm(QWidget *owner = nullptr);
    ~TReadForm() override;

    QComboBox *DriveComboBox1;
    QListWidget *DirectoryListBox1;
    QListWidget *FileListBox1;
    QCheckBox *CheckBox1;
    QPushButton *Button1;

    // Handlers.
    void FormActivate();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void Button1Click();

    // The folder the folder list shows; setting it lists its files.
    QString directory() const { return m_directory; }
    void setDirectory(const QString &path);
    // Selects a file of the list by name; false when it is not listed.
    bool selectFile(const QString &name);

    Ui::ReadForm *ui() const { return m_ui; }

    static constexpr const char *kSection = "path file";
    static constexpr const char *kKey = "path";

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openFolderItem(QListWidgetItem *item);
    void fillDrives();

    Ui::ReadForm *m_ui;
    QString m_directory;
};

extern TReadForm *ReadForm;
