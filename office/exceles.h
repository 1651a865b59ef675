#pragma once
// `exceles`: the spreadsheet office of the Excel statements, LibreOffice
// Calc driven through its UNO interface. It holds one office, one workbook
// and one current worksheet and implements the operations of
// SpreadsheetAutomation over them.
//
// Contract:
// - The constructor attaches to an office listening on the pipe of the
//   settings (OfficeSettings), else starts one (created = true) with the
//   profile kept in the data folder, waiting a bounded time for it with a
//   busy cursor; `starting` hears true before that wait and false after.
//   When neither works it shows "Excel не установлен на  компьютере" and
//   leaves ready false; why goes to the log. It never throws.
// - Workbooks are loaded without a window. Showing one gives it a window
//   of the same office, its current sheet in front; the next export of the
//   same file writes into that open workbook. A program without a screen
//   gets a headless office, whose windows no one sees.
// - A file that another office holds (its lock file), that opens read-only
//   or cannot be written is refused with WorkbookHeldError before anything
//   is written.
// - Column widths count characters of the workbook's own standard font.
// - The destructor releases the references; it closes only a workbook this
//   wrapper loaded and did not show, unsaved changes dropped (the file on
//   disk stays as the last save left it). It never ends the office.
// - Workbooks are stored as "MS Excel 97" (.xls).

#include "reports/spreadsheetautomation.h"

#include <functional>
#include <memory>

class exceles final : public SpreadsheetAutomation {
public:
    explicit exceles(const std::function<void(bool starting)> &starting = {});
    ~exceles() override;
    exceles(const exceles &) = delete;
    exceles &operator=(const exceles &) = delete;

    bool SelectSheet(int n) override;
    void SetCellValue(const QString &cell, const QVariant &value) override;
    QVariant GetCellValue(const QString &cell) override;
    void FillRange(const QString &first, const QString &last, const CellArray &values) override;
    void ClearRange(const QString &range) override;
    void CenterRange(const QString &range) override;
    void WrapRange(const QString &range) override;
    void MergeRange(const QString &range) override;
    void SetColumnWidth(const QString &cell, double width) override;
    void DrawTopBorders(const QString &range) override;
    void DrawLeftBorders(const QString &range) override;
    void PutSumFormula(const QString &cell, const QString &range) override;
    void PutAverageFormula(const QString &cell, const QString &range) override;
    void PutCountFormula(const QString &cell, const QString &range) override;
    void SetNumberFormat(const QString &range, const QString &format) override;
    void SetSmallFont(const QString &first, const QString &last) override;
    void SetBold(const QString &range) override;
    void UnprotectSheet() override;
    int SheetCount() override;
    QString SheetName(int n) override;
    void AddSheet() override;
    void RenameSheet(int n, const QString &name) override;
    void OpenWorkbook(const QString &file) override;
    bool OpenOrCreateWorkbook(const QString &file, bool exists) override;
    QString WorkbookFullName() override;
    void SaveWorkbookAs(const QString &file) override;
    void SaveWorkbook() override;
    void ShowExcel() override;
    void HideExcel() override;
    void QuitExcel() override;
    int LastUsedRow() override;

    // Read-back for checks of a written sheet (tests, the benchmark).
    QString CellFormula(const QString &cell);      // "" for an empty cell, the text, or "=SUM(C8:C9)"
    QString CellNumberFormat(const QString &cell); // the format code
    QString MergedArea(const QString &cell);       // "A6:A7" for a merged cell, else ""
    double ColumnWidth(const QString &cell);       // characters as SetColumnWidth takes them; 0 hidden
    QVariant CellProperty(const QString &cell, const QString &property); // a plain-typed property
    // The current workbook stored under another name in a format chosen by
    // the extension's filter ("Calc MS Excel 2007 XML" for .xlsx); the
    // workbook keeps its own name.
    void StoreCopy(const QString &file, const QString &filter);

    // The standard font of the workbook (its default cell style's).
    void SetStandardFont(const QString &name, double points);
    // True when the current workbook has a visible window.
    bool WorkbookShown();
    // The number of workbooks open in the office.
    int OpenWorkbookCount();

    // Starts our office in the background unless an office answers on the
    // pipe already, so that the first export waits less. Returns at once.
    static void prepare();
    // Once our office has stopped: removes the lock files it left beside
    // the workbooks it showed, which another program would take for held.
    static void releaseLocks();
    // Before our office stops: each workbook it showed that holds changes
    // not saved yet (the operator's own, made in its window) is saved where
    // `save` says yes for its file. Failures go to the log; true when every
    // save asked for was done.
    static bool saveShownChanges(const std::function<bool(const QString &file)> &save);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
