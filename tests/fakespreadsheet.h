/*
 * FakeSpreadsheet keeps one FakeWorkbook in `book` while a wrapper lives. OpenWorkbook copies a
 * workbook out of the shared `files` map, and SaveWorkbook copies it back under its fullName, so
 * later wrappers from the same map see earlier saves. Every interface method first passes through
 * call(), which logs the text and then throws if it is refused, so a refused operation still shows
 * in `calls` and `log` but changes nothing. Cell, format and merge methods act on the sheet chosen
 * by SelectSheet or AddSheet, and fail until one is chosen.
 */
#pragma once
// An in-memory workbook behind SpreadsheetAutomation: what the statement
// code writes becomes plain data (cell texts and formulas, formats,
// merges, widths, the calls in order) for fast checks without an office.
// Sum formulas are computed when read back; a list of refused calls lets a
// test make the "office" refuse an operation.

#include "reports/spreadsheetautomation.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

struct FakeSheet {
    QString name;
    QMap<QString, QVariant> cells;  // "A8" -> value, or "=SUM(C8:C9)" for a formula
    QMap<QString, QString> formats; // range as written -> format
    QStringList merges;             // ranges, upper case
    QMap<QChar, double> widths;     // column letter -> width
    // UnprotectSheet throws only when the sheet is protected and its password differs from the
    // wrapper's `password`; otherwise it clears the flag.
    bool protectedSheet = false;
    QString password;
};

struct FakeWorkbook {
    QString fullName;
    QList<FakeSheet> sheets;
};

class FakeSpreadsheet final : public SpreadsheetAutomation {
public:
    // A factory that passes false yields wrappers whose `ready` is false, standing for an office
    // that cannot be reached.
    explicit FakeSpreadsheet(bool reachable = true) { ready = reachable; }

    // Shared with the test, which keeps the "office" between wrappers.
    QMap<QString, FakeWorkbook> *files = nullptr; // saved workbooks by path
    QStringList calls;                            // "Name argument..." of every call
    QStringList *log = nullptr;                   // the same, kept by the test past the wrapper
    QSet<QString> refuse;                         // call names that throw, "SetNumberFormat 0.00" too
    QString password = QStringLiteral("qmdrk");
    // shown counts ShowExcel calls, and quit is set once QuitExcel is called.
    int shown = 0;
    bool quit = false;

    FakeWorkbook book;
    int current = -1; // index of the current sheet

    static QString upper(const QString &s) { return s.toUpper(); }

    FakeSheet &sheet()
    {
        // Any cell operation before a sheet is selected throws here, as the office itself would.
        if (current < 0 || current >= book.sheets.size())
            throw AutomationError(QStringLiteral("no worksheet"));
        return book.sheets[current];
    }

    // Columns are one letter: "C8" gives column 2 and row 8, and cellAt(2, 8) gives "C8" back.
    static int columnOf(const QString &cell) { return cell.at(0).toUpper().unicode() - 'A'; }
    static int rowOf(const QString &cell) { return cell.mid(1).toInt(); }
    static QString cellAt(int column, int row) { return QString(QChar('A' + column)) + QString::number(row); }

    void call(const QString &text)
    {
        calls << text;
        if (log)
            log->append(text);
        // An entry matches the whole call text or a prefix followed by a space. So
        // "SetNumberFormat" refuses every format, while "SetNumberFormat 0.00" refuses only that
        // format on any range.
        for (const QString &r : refuse)
            if (text == r || text.startsWith(r + QLatin1Char(' ')))
                throw AutomationError(QStringLiteral("refused: ") + text);
    }

    // Cells of a range "a8:c9" (or one cell).
    static QStringList cellsOf(const QString &range)
    {
        // "a8:c9" yields A8, B8, C8, A9, B9, C9, row by row; a single cell has identical ends and
        // yields itself.
        const QStringList ends = range.toUpper().split(QLatin1Char(':'));
        const QString a = ends.first(), b = ends.last();
        QStringList out;
        for (int r = rowOf(a); r <= rowOf(b); ++r)
            for (int c = columnOf(a); c <= columnOf(b); ++c)
                out << cellAt(c, r);
        return out;
    }

    static QVariant typed(const QVariant &v)
    {
        // Only strings made entirely of digits become numbers, so "00101000" is stored as
        // 101000.0, while "12.5" or "-3" stay text.
        if (v.typeId() == QMetaType::QString) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
            if (digits.match(v.toString()).hasMatch())
                return v.toString().toDouble();
        }
        return v;
    }

    bool SelectSheet(int n) override
    {
        // Sheets are numbered from 1. A number past the count returns false and leaves the current
        // sheet as it was.
        call(QStringLiteral("SelectSheet %1").arg(n));
        if (n > book.sheets.size())
            return false;
        current = n - 1;
        return true;
    }
    void SetCellValue(const QString &cell, const QVariant &value) override
    {
        call(QStringLiteral("SetCellValue ") + cell);
        // An invalid QVariant empties the cell instead of storing a null.
        if (value.isValid())
            sheet().cells[upper(cell)] = typed(value);
        else
            sheet().cells.remove(upper(cell));
    }
    QVariant GetCellValue(const QString &cell) override
    {
        call(QStringLiteral("GetCellValue ") + cell);
        const QVariant v = sheet().cells.value(upper(cell));
        const QString text = v.toString();
        // SUM formulas are computed on read by adding the Int and Double cells of the range and
        // skipping text and empty cells. "=SUM(C8:C9)" loses "=SUM(" and ")" to leave "C8:C9".
        // AVERAGE and COUNT come back as their formula text.
        if (text.startsWith(QLatin1String("=SUM("))) {
            double sum = 0;
            for (const QString &c : cellsOf(text.mid(5).chopped(1))) {
                const QVariant x = sheet().cells.value(c);
                if (x.typeId() == QMetaType::Double || x.typeId() == QMetaType::Int)
                    sum += x.toDouble();
            }
            return sum;
        }
        return v;
    }
    void FillRange(const QString &first, const QString &last, const CellArray &values) override
    {
        call(QStringLiteral("FillRange %1:%2").arg(first, last));
        // values is row-major from `first`, and cells beyond the array or holding invalid values
        // are emptied. For example, A8:C9 with a 2×2 array clears C8 and C9.
        const int c0 = columnOf(first), r0 = rowOf(first);
        for (int r = r0; r <= rowOf(last); ++r)
            for (int c = c0; c <= columnOf(last); ++c) {
                const QVariant v =
                    r - r0 < values.size() && c - c0 < values[r - r0].size() ? values[r - r0][c - c0] : QVariant();
                if (v.isValid())
                    sheet().cells[cellAt(c, r)] = typed(v);
                else
                    sheet().cells.remove(cellAt(c, r));
            }
    }
    void ClearRange(const QString &range) override
    {
        call(QStringLiteral("ClearRange ") + range);
        for (const QString &c : cellsOf(range))
            sheet().cells.remove(c);
        // Formats and merges of the whole sheet are dropped, not just those inside the range.
        sheet().formats.clear();
        sheet().merges.clear();
    }
    void CenterRange(const QString &range) override { call(QStringLiteral("CenterRange ") + range); }
    void WrapRange(const QString &range) override { call(QStringLiteral("WrapRange ") + range); }
    void MergeRange(const QString &range) override
    {
        call(QStringLiteral("MergeRange ") + range);
        sheet().merges << upper(range);
    }
    void SetColumnWidth(const QString &cell, double width) override
    {
        call(QStringLiteral("SetColumnWidth ") + cell);
        // The width is keyed by the cell's first letter, so "c1" and "C40" set the same column.
        sheet().widths[cell.at(0).toUpper()] = width;
    }
    void DrawTopBorders(const QString &range) override { call(QStringLiteral("DrawTopBorders ") + range); }
    void DrawLeftBorders(const QString &range) override { call(QStringLiteral("DrawLeftBorders ") + range); }
    // This helper does no logging of its own; each Put*Formula logs its call before using it.
    void putFormula(const QString &cell, const char *function, const QString &range)
    {
        sheet().cells[upper(cell)] = QStringLiteral("=%1(%2)").arg(QLatin1String(function), upper(range));
    }
    void PutSumFormula(const QString &cell, const QString &range) override
    {
        call(QStringLiteral("PutSumFormula ") + cell);
        putFormula(cell, "SUM", range);
    }
    void PutAverageFormula(const QString &cell, const QString &range) override
    {
        call(QStringLiteral("PutAverageFormula ") + cell);
        putFormula(cell, "AVERAGE", range);
    }
    void PutCountFormula(const QString &cell, const QString &range) override
    {
        call(QStringLiteral("PutCountFormula ") + cell);
        putFormula(cell, "COUNT", range);
    }
    void SetNumberFormat(const QString &range, const QString &format) override
    {
        // The format comes before the range in the log text, which is what lets a refusal be aimed
        // at one format.
        call(QStringLiteral("SetNumberFormat %1 %2").arg(format, range));
        sheet().formats[upper(range)] = format;
    }
    void SetSmallFont(const QString &first, const QString &last) override
    {
        call(QStringLiteral("SetSmallFont %1:%2").arg(first, last));
    }
    void SetBold(const QString &range) override { call(QStringLiteral("SetBold ") + range); }
    void UnprotectSheet() override
    {
        call(QStringLiteral("UnprotectSheet"));
        if (sheet().protectedSheet && sheet().password != password)
            throw AutomationError(QStringLiteral("wrong password"));
        sheet().protectedSheet = false;
    }
    int SheetCount() override
    {
        call(QStringLiteral("SheetCount"));
        return int(book.sheets.size());
    }
    QString SheetName(int n) override
    {
        call(QStringLiteral("SheetName %1").arg(n));
        // A number past the count gives a null QString.
        return n <= book.sheets.size() ? book.sheets[n - 1].name : QString();
    }
    void AddSheet() override
    {
        call(QStringLiteral("AddSheet"));
        QStringList names;
        for (const FakeSheet &s : book.sheets)
            names << s.name;
        // The new name starts at count + 1 and skips names already taken. With Лист1 and Лист3
        // present, k = 3 is taken, so the sheet becomes Лист4 and is made current.
        int k = int(book.sheets.size()) + 1;
        while (names.contains(QStringLiteral("Лист%1").arg(k)))
            ++k;
        book.sheets.append(FakeSheet{QStringLiteral("Лист%1").arg(k), {}, {}, {}, {}, false, {}});
        current = int(book.sheets.size()) - 1;
    }
    void RenameSheet(int n, const QString &name) override
    {
        call(QStringLiteral("RenameSheet %1 ").arg(n) + name);
        // The "ignore RenameSheet" entry leaves the name unchanged without throwing, though the
        // call is still logged.
        if (n <= book.sheets.size() && !refuse.contains(QStringLiteral("ignore RenameSheet")))
            book.sheets[n - 1].name = name;
    }
    void OpenWorkbook(const QString &file) override
    {
        call(QStringLiteral("OpenWorkbook ") + file);
        // An unknown path yields an empty workbook with no sheets, and no sheet is current until
        // one is selected.
        book = files->value(file);
        current = -1;
    }
    bool OpenOrCreateWorkbook(const QString &file, bool exists) override
    {
        call(QStringLiteral("OpenOrCreateWorkbook ") + file);
        // These two refusal entries throw before any workbook is opened or created.
        if (refuse.contains(QStringLiteral("held")))
            throw WorkbookHeldError(WorkbookHeldError::Reason::OtherProgram, QStringLiteral("locked"));
        if (refuse.contains(QStringLiteral("not writable")))
            throw WorkbookHeldError(WorkbookHeldError::Reason::NotWritable, QStringLiteral("read-only"));
        if (exists) {
            OpenWorkbook(file);
            return true;
        }
        // A new workbook starts with Лист1; AddSheet then adds Лист2 and selects it, and false
        // tells the caller the file was new.
        book =
            FakeWorkbook{QStringLiteral("Untitled 1"), {FakeSheet{QStringLiteral("Лист1"), {}, {}, {}, {}, false, {}}}};
        AddSheet();
        return false;
    }
    QString WorkbookFullName() override
    {
        call(QStringLiteral("WorkbookFullName"));
        return book.fullName;
    }
    void SaveWorkbookAs(const QString &file) override
    {
        call(QStringLiteral("SaveWorkbookAs ") + file);
        // This only renames the workbook; it reaches `files` only through SaveWorkbook.
        book.fullName = file;
    }
    void SaveWorkbook() override
    {
        call(QStringLiteral("SaveWorkbook"));
        (*files)[book.fullName] = book;
        QFile disk(book.fullName); // the file exists for the next export
        disk.open(QIODevice::WriteOnly);
    }
    void ShowExcel() override
    {
        call(QStringLiteral("ShowExcel"));
        ++shown;
    }
    void HideExcel() override { call(QStringLiteral("HideExcel")); }
    void QuitExcel() override
    {
        call(QStringLiteral("QuitExcel"));
        quit = true;
    }
    int LastUsedRow() override
    {
        call(QStringLiteral("LastUsedRow"));
        // The highest row among the stored cells is returned, or 0 for an empty sheet; formats and
        // merges are not counted.
        int last = 0;
        for (auto it = sheet().cells.cbegin(); it != sheet().cells.cend(); ++it)
            last = std::max(last, rowOf(it.key()));
        return last;
    }
};
