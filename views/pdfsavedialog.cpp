/*
 * Builds the PDF save dialog on Qt's widget-based file dialog, with Russian labels and a proxy
 * that rewrites the list's size, type and date texts. ask() runs it modally and returns the chosen
 * path, always ending in ".pdf". startFolder() and fileNameFor() give the starting folder and a
 * name the file system can hold.
 */
#include "pdfsavedialog.h"

#include "reports/reportfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>

namespace {
const QLocale &russian()
{
    // Built once on first use and shared by every caller.
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// For 1536 bytes the loop divides once, giving 1.5 with unit 0: "1,5 КБ". For 1048576 it divides
// twice: "1,0 МБ". The loop stops at "ТБ", so anything larger stays in ТБ.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return russian().toString(bytes) + QStringLiteral(" Б");
    const QString units[] = {QStringLiteral("КБ"), QStringLiteral("МБ"), QStringLiteral("ГБ"), QStringLiteral("ТБ")};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return russian().toString(value, 'f', 1) + QLatin1Char(' ') + units[unit];
}

// Qt's words for the kinds of entries, asked under the context the Russian
// translation holds them in.
QString typeText(const QFileInfo &info)
{
    if (info.isRoot())
        return QCoreApplication::translate("QFileDialog", "Drive");
    if (info.isDir())
        return QCoreApplication::translate("QFileDialog", "Folder");
    if (!info.suffix().isEmpty())
        return QCoreApplication::translate("QFileDialog", "%1 File").arg(info.suffix());
    return QCoreApplication::translate("QFileDialog", "File");
}

// The file list with its size, type and date columns written in Russian;
// the list's own texts follow the system's language instead.
class RussianColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display text of a QFileSystemModel's valid cells is rewritten; every other role
        // and the name column pass through unchanged.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            // Folders get no size text.
            return files->isDir(source) ? QString() : sizeText(files->size(source));
        case 2:
            return typeText(files->fileInfo(source));
        case 3:
            return russian().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};
} // namespace

PdfSaveDialog::PdfSaveDialog(QWidget *owner, const QString &documentName)
    : QFileDialog(owner, QStringLiteral("Сохранить в PDF"))
{
    // The proxy model and the lookup of the list view below need Qt's widget-based dialog.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("PDF (*.pdf)"));
    setDefaultSuffix(QStringLiteral("pdf"));
    // The dialog is the proxy's parent, so the proxy is deleted with it.
    setProxyModel(new RussianColumns(this));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Сохранить"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    setDirectory(startFolder());
    selectFile(fileNameFor(documentName));
    // The date column is sized for the system's dates; ours are longer.
    if (auto *list = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // A sample date and time used only to measure the width of the longest short-format text;
        // 24 pixels are added as padding.
        const QString widest = russian().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 28)), QLocale::ShortFormat);
        list->header()->resizeSection(3, list->fontMetrics().horizontalAdvance(widest) + 24);
    }
}

QString PdfSaveDialog::ask(QWidget *owner, const QString &documentName)
{
    PdfSaveDialog dialog(owner, documentName);
    // A cancelled dialog, or an accepted one with no selection, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString path = dialog.selectedFiles().constFirst();
    // A name with another suffix keeps it: "report.txt" becomes "report.txt.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    return path;
}

QString PdfSaveDialog::startFolder()
{
    // An empty report folder means none is in force, so the home folder is used.
    const QString folder = ReportFolder::inForce();
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString PdfSaveDialog::fileNameFor(const QString &documentName)
{
    // Slashes, backslash, colon, wildcard and quote characters, angle brackets, the bar and
    // control characters.
    static const QRegularExpression unfit(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = documentName;
    name.replace(unfit, QStringLiteral("_"));
    // Trims both ends and turns each run of whitespace into one space.
    name = name.simplified();
    // "." and ".." name folders, not files.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Отчёт");
    const QString suffix = QStringLiteral(".pdf");
    // A file name holds 255 bytes on the usual file systems.
    while ((name + suffix).toUtf8().size() > 255 || (!name.isEmpty() && name.back().isHighSurrogate()))
        name.chop(1);
    return name + suffix;
}
