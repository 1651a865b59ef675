#pragma once
// The window in which the operator chooses the folder of the Excel reports:
// a list of drives (mounted volumes) and a folder list that shows the path
// of the open folder and the folders inside it. A double click or Enter on
// a folder opens it. The highlighted row is the choice: the field under the
// list shows its whole path, and "OK" stores exactly that folder. The
// window opens on the folder in force (else the program's current folder).

#include <QDialog>

namespace Ui {
class DirectoryForm;
}

class TDirectoryForm : public QDialog {
    Q_OBJECT
public:
    explicit TDirectoryForm(QWidget *owner = nullptr);
    ~TDirectoryForm() override;

    // The open folder of the folder list.
    QString folder() const { return m_folder; }
    // Opens the folder in the list, its own row highlighted.
    void setFolder(const QString &path);
    // The folder "OK" stores: the highlighted row's.
    QString chosen() const;

    void DriveComboBox1Change(); // the folder list follows the drive
    void Button1Click();         // "OK"
    void Button2Click();         // "Отмена"

    Ui::DirectoryForm *ui() const { return m_ui; }

private:
    void fillDrives();
    void showChosen();
    Ui::DirectoryForm *m_ui;
    QString m_folder;
};

extern TDirectoryForm *DirectoryForm;
