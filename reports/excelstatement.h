#pragma once
// The Excel statement of an archive window: the daily or hourly rows of
// the period written into the month sheet ("май 2012") of the subscriber's
// workbook <report folder>/<name>.xls, laid out with its header, formulas,
// formats, widths, heat line, signatures and error-code legend, saved and
// shown to the operator. The current window (meters 3.0 on) and the older
// one (1.x and 2.x) share the steps and differ in their columns and layout.
//
// Contract:
// - Everything goes through SpreadsheetAutomation; the spreadsheet comes
//   from a factory, so tests drive the same code over an in-memory
//   workbook.
// - The rows are read into memory first and reach the sheet in one bulk
//   write; the layout writes per cell only its header, formulas and texts.
// - Every outcome reaches the operator as a message in Russian that names
//   the workbook file as a path; the office's own words go to the log. A
//   failed office call leaves the workbook file as the last save left it; a
//   file another program holds, or that cannot be written, is not touched.
// - The subscriber's name is one file-name component: separators and
//   reserved characters become '_', and the path stays inside the folder.
// - A second export of a month clears what the first wrote, however long.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"
#include "reports/spreadsheetautomation.h"

#include <QVector>
#include <functional>
#include <memory>

using SpreadsheetFactory = std::function<std::unique_ptr<SpreadsheetAutomation>()>;

class ExcelStatementExport {
public:
    ExcelStatementExport(const ArchiveSelection &selection, ProgressHost &host, SpreadsheetFactory factory);

    // Writes `rows` (the Excel statement query's, lower-case column names).
    void ExportToExcel(int variant, const QVector<QVariantMap> &rows, const QString &folder);

    static QString MonthName(int month);
    // "май 2012" for any day of May 2012.
    static QString SheetNameFor(const QDate &periodEnd);
    // <folder>/<name>.xls with the name made one safe file-name component;
    // "" when the result would leave the folder.
    static QString WorkbookFile(const QString &folder, const QString &name);
    // False when <name>.xls is longer than a file system takes.
    static bool NameFitsFileName(const QString &name);
    // The cell values of the data rows and one empty row after them; `done`
    // hears the number of rows read so far.
    static CellArray StatementValues(const ArchiveSelection &selection, int variant, const QVector<QVariantMap> &rows,
                                     const std::function<void(int)> &done = {});

    // The number of the month sheet, found or added; 0 after a message.
    int FindOrAddSheet(SpreadsheetAutomation &sheet, const QString &name);
    void SaveReportWorkbook(SpreadsheetAutomation &sheet, const QString &file);
    // Lays out the sheet around data rows first..after-1.
    void FormatReportSheet(SpreadsheetAutomation &sheet, int first, int after, int variant);

    int sheetNumber = 0;

private:
    bool older() const { return m_selection.window == ArchiveSelection::Window::Older; }
    void setNumberFormats(SpreadsheetAutomation &sheet, const QStringList &ranges);

    const ArchiveSelection m_selection;
    ProgressHost &m_host;
    SpreadsheetFactory m_factory;
};

// The Excel branch of the statement command: report folder, the rows
// query, then the window's export.
void runExcelStatement(const ArchiveSelection &selection, int heatVariant, ProgressHost &host,
                       const SpreadsheetFactory &factory);
