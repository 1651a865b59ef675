#pragma once
// The folder list of the folder-choosing windows.

#include <QString>

class QListWidget;

// Fills the list with the way from the root down to the folder, one step of
// indent per level, then the folder's subfolders one step further in. Each
// row keeps its folder's absolute path under Qt::UserRole; the folder's own
// row becomes current.
void fillFolderList(QListWidget *list, const QString &folder);
