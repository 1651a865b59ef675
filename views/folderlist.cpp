/*
 * Fills a folder list with the chain of folders from the root down to the given one, each level
 * indented two more spaces and shown open. Below them come its subfolders, sorted by name ignoring
 * case, one level deeper and shown closed. Each row stores its absolute path.
 */
#include "folderlist.h"

#include <QDir>
#include <QListWidget>
#include <QStyle>

void fillFolderList(QListWidget *list, const QString &folder)
{
    list->clear();
    const QDir dir(folder);
    QStringList chain;
    for (QDir up(dir.absolutePath());;) {
        chain.prepend(up.absolutePath());
        // Stops at the root or when cdUp() fails; /home/a gives /, /home, /home/a.
        if (up.isRoot() || !up.cdUp())
            break;
    }
    const auto add = [list](QStyle::StandardPixmap icon, const QString &path, const QString &name, qsizetype depth) {
        auto *item =
            new QListWidgetItem(list->style()->standardIcon(icon), QString(depth * 2, QLatin1Char(' ')) + name, list);
        item->setData(Qt::UserRole, path);
    };
    for (qsizetype depth = 0; depth < chain.size(); ++depth) {
        const QDir step(chain.at(depth));
        add(QStyle::SP_DirOpenIcon, chain.at(depth),
            step.isRoot() ? QDir::toNativeSeparators(chain.at(depth)) : step.dirName(), depth);
    }
    // The given folder's row, the last of the chain, becomes current.
    list->setCurrentRow(int(chain.size()) - 1);
    for (const QString &child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(QStyle::SP_DirClosedIcon, dir.absoluteFilePath(child), child, chain.size());
}
