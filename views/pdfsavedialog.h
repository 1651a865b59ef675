#pragma once
// The file dialog of "Сохранить в PDF". Qt's own file dialog, not the
// desktop's, so that every text is the program's: its labels and buttons
// are set in Russian, the rest of Qt's words come from the Russian
// translation the program loads, and the columns of the file list write
// the type of an entry, its size and its date the Russian way ("Папка",
// "1,2 КБ", "14.12.2026 15:59") whatever the system's language.
//
// The dialog starts in the report folder in force (else the home folder)
// with the document's name as the file name; a name that cannot be a file
// name is made one (see fileNameFor()).

#include <QFileDialog>

class PdfSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    PdfSaveDialog(QWidget *owner, const QString &documentName);

    // Asks where to save; the path ends in ".pdf", empty when cancelled.
    static QString ask(QWidget *owner, const QString &documentName);

    // The folder the dialog starts in.
    static QString startFolder();
    // The document's name as a file name with ".pdf": characters a file
    // name cannot hold become '_', and a name too long for the file system
    // is cut; an empty name is "Отчёт".
    static QString fileNameFor(const QString &documentName);
};
