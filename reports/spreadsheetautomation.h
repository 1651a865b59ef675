#pragma once
// The spreadsheet operations the Excel statements drive: one application,
// one workbook and one current worksheet. The office wrapper `exceles`
// implements them over a real spreadsheet office; tests drive the same
// statement code over an in-memory workbook.
//
// Contract:
// - Cells and ranges are texts in A1 notation (a8, c8:c31), letters in
//   either case.
// - Every operation acts at once. A refused operation throws
//   AutomationError and leaves the wrapper's state as it was; only the
//   constructor of an implementation catches its own failures (it reports
//   them through `ready`). The error's text is the office's own, for the
//   program's log, never for the operator.
// - Values: QString is text, QDate a date value, int/double numbers, an
//   invalid QVariant an empty cell. Texts are taken as typed input: one
//   made of digits only becomes a number, as a spreadsheet reads what it
//   is given.

#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

class AutomationError : public std::runtime_error {
public:
    explicit AutomationError(const QString &what) : std::runtime_error(what.toStdString()), m_text(what) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The workbook file is held by another program (a lock of another office,
// a read-only opening) or cannot be written: nothing was opened, nothing
// may be written.
class WorkbookHeldError : public AutomationError {
public:
    enum class Reason { OtherProgram, NotWritable };
    WorkbookHeldError(Reason reason, const QString &what) : AutomationError(what), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Rows of cells for one bulk write, outer list = rows.
using CellArray = QList<QVariantList>;

class SpreadsheetAutomation {
public:
    virtual ~SpreadsheetAutomation() = default;

    bool created = false; // the office was started for this program, not attached to
    bool ready = false;   // an office was reached; false: nothing else may be called

    // Sheets are numbered from 1.
    virtual bool SelectSheet(int n) = 0; // false when n is above the count
    virtual void SetCellValue(const QString &cell, const QVariant &value) = 0;
    virtual QVariant GetCellValue(const QString &cell) = 0; // a formula's computed value
    virtual void FillRange(const QString &first, const QString &last, const CellArray &values) = 0;
    virtual void ClearRange(const QString &range) = 0; // contents, formats and merges
    virtual void CenterRange(const QString &range) = 0;
    virtual void WrapRange(const QString &range) = 0;
    virtual void MergeRange(const QString &range) = 0;
    virtual void SetColumnWidth(const QString &cell, double width) = 0; // characters; 0 hides the column
    virtual void DrawTopBorders(const QString &range) = 0;              // top edge of every cell
    virtual void DrawLeftBorders(const QString &range) = 0;             // left edge of every cell
    virtual void PutSumFormula(const QString &cell, const QString &range) = 0;
    virtual void PutAverageFormula(const QString &cell, const QString &range) = 0;
    virtual void PutCountFormula(const QString &cell, const QString &range) = 0;
    virtual void SetNumberFormat(const QString &range, const QString &format) = 0;
    virtual void SetSmallFont(const QString &first, const QString &last) = 0; // size 8
    virtual void SetBold(const QString &range) = 0;
    virtual void UnprotectSheet() = 0; // with the sheet password setting
    virtual int SheetCount() = 0;
    virtual QString SheetName(int n) = 0; // "" when n is above the count
    virtual void AddSheet() = 0;          // the new sheet becomes current
    virtual void RenameSheet(int n, const QString &name) = 0;
    virtual void OpenWorkbook(const QString &file) = 0;
    // Uses a workbook of that file already open, else opens the file when
    // it exists, else creates one with an added sheet (then false). Throws
    // WorkbookHeldError when the file is held elsewhere or cannot be written.
    virtual bool OpenOrCreateWorkbook(const QString &file, bool exists) = 0;
    virtual QString WorkbookFullName() = 0; // a name without a folder until saved
    virtual void SaveWorkbookAs(const QString &file) = 0;
    virtual void SaveWorkbook() = 0;
    virtual void ShowExcel() = 0; // the saved workbook in a window, its current sheet in front
    virtual void HideExcel() = 0;
    virtual void QuitExcel() = 0; // only an office this program started
    // The last row of the current sheet that holds anything (0 when empty),
    // so that clearing a sheet can reach what an earlier export wrote.
    virtual int LastUsedRow() = 0;
};
