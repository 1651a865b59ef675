/*
 * Exports the archive statement to a spreadsheet workbook through SpreadsheetAutomation.
 * runExcelStatement checks the report folder and the variant, selects the archive rows, and hands
 * them to ExcelStatementExport::ExportToExcel. ExportToExcel first turns every row into cells in
 * memory (StatementValues with currentRow or olderRow), then opens or creates the workbook named
 * after the subscriber and finds or adds the month's sheet. It then clears the sheet, fills it
 * from row 8, lays out headers, formulas, widths and the legend in FormatReportSheet, and saves.
 * The older window writes 14 columns and the current one 16. Office failures are caught in
 * ExportToExcel and reported to the operator.
 */
#include "excelstatement.h"

#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "compute/korrectmv.h"
#include "reports/reportfolder.h"
#include "reports/statementreport.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// at('c', 8) gives "c8"; span('a', 6, 'a', 7) gives "a6:a7".
QString at(char column, int row) { return QStringLiteral("%1%2").arg(QLatin1Char(column)).arg(row); }
QString span(char c1, int r1, char c2, int r2) { return at(c1, r1) + QLatin1Char(':') + at(c2, r2); }
// A data range of one column, first..last row.
QString colRange(char column, int first, int last) { return span(column, first, column, last); }

// Values are read as single-precision numbers and stored so.
QVariant single(double v) { return double(float(v)); }
// Truncates to float so every written value matches the archive's 32-bit numbers.
float field(const QVariantMap &row, const char *name) { return float(db::asFloat(row.value(QLatin1String(name)))); }

// Variant 2 uses only the supply channel, 3 only the return channel, and 1 and 4 both channels
// plus the pressures.
bool usesChannel1(int variant) { return variant != 3; }
bool usesChannel2(int variant) { return variant != 2; }
bool usesPressures(int variant) { return variant == 1 || variant == 4; }

// Trimmed text, so " 2.1 " gives 2.1; text that is no number throws AutomationError.
double versionNumber(const ArchiveSelection &selection)
{
    bool ok = false;
    const double version = selection.meter.value(QStringLiteral("nvers")).toString().trimmed().toDouble(&ok);
    if (!ok)
        throw AutomationError(QStringLiteral("номер версии не число"));
    return version;
}

QString flagText(const ArchiveSelection &selection) { return selection.meter.value(QStringLiteral("flag")).toString(); }

// Written one per row below the legend title by writeLegend.
const QStringList kLegend{
    QStringLiteral("1. 1xxxxxxx - неисправность датчика температуры в подающем трубопроводе"),
    QStringLiteral("2. x1xxxxxx - отказ давления в подающем трубопроводе или обрыв линии связи"),
    QStringLiteral("3. xx1xxxxx - аварийная ситуация с расходомеров"),
    QStringLiteral("4. xxx1xxxx - температура теплоносителя в подающем трубопроводе (t1) <= температуры в обратном "
                   "трубопроводе (t2)"),
    QStringLiteral("5. xxxx1xxx - неисправность датчика температуры в обратном трубопроводе"),
    QStringLiteral("6. xxxxx1xx - отказ датчика давления в обратном трубопроводе или обрыв линии связи"),
    QStringLiteral("7. xxxxxx1x - разряд или отказ внутреннего источника питания"),
    QStringLiteral("8. xxxxxxx1 - выключение внутреннего источника питания"),
};

// GJ to Gcal: 1 / 4.19, kept in extended precision.
constexpr long double kGcalPerGj = 0.2386634844868734861L;

struct HeaderCell {
    QString range; // merged when it spans more than one cell
    QString text;
};

// A range with ':' is merged and its text goes into the first cell with wrapping on; "c6:f6"
// merges four cells and writes into c6.
void writeHeader(SpreadsheetAutomation &sheet, const QList<HeaderCell> &cells)
{
    for (const HeaderCell &h : cells) {
        const QString first = h.range.section(QLatin1Char(':'), 0, 0);
        if (h.range.contains(QLatin1Char(':')))
            sheet.MergeRange(h.range);
        sheet.WrapRange(first);
        sheet.SetCellValue(first, h.text);
    }
}

// The title goes in column a of titleRow and the legend lines in the rows after it.
void writeLegend(SpreadsheetAutomation &sheet, int titleRow)
{
    sheet.SetCellValue(at('a', titleRow), QStringLiteral("Фиксируемые коды ошибок :"));
    for (int k = 0; k < kLegend.size(); ++k)
        sheet.SetCellValue(at('a', titleRow + 1 + k), kLegend.at(k));
}

// The sum of the heat column as the spreadsheet computed it; -1 when it
// cannot be read as a number.
float readTotal(SpreadsheetAutomation &sheet, const QString &cell)
{
    // A failed read and a non-numeric value both give -1, which FormatReportSheet takes as "no
    // total line".
    try {
        const QVariant v = sheet.GetCellValue(cell);
        bool ok = false;
        const double total = v.toDouble(&ok);
        return ok ? float(total) : -1.0f;
    } catch (const AutomationError &) {
        return -1.0f;
    }
}

// Columns c..j: heat, mass (or volume), temperature and pressure of the
// supply channel (c..f) and of the return channel (g..j), each as the
// variant uses it; the temperatures always.
void channelCells(QVariantList &cells, const QVariantMap &row, int variant, const double volumes[2])
{
    // Channel 0 starts at index 2 (column c) and channel 1 at 6 (column g); n builds the field
    // names q1, t1, p1 or q2, t2, p2. An unused channel leaves its heat and mass cells null, so
    // they stay empty in the sheet.
    for (int channel = 0; channel < 2; ++channel) {
        const int base = 2 + 4 * channel;
        const QByteArray n = QByteArray::number(channel + 1);
        if (channel == 0 ? usesChannel1(variant) : usesChannel2(variant)) {
            cells[base] = single(field(row, ("q" + n).constData()));
            cells[base + 1] = single(volumes[channel]);
        }
        cells[base + 2] = single(field(row, ("t" + n).constData()));
        if (usesPressures(variant))
            cells[base + 3] = single(field(row, ("p" + n).constData()));
    }
    // Column l, computed in double from the float fields.
    cells[11] = single(double(field(row, "t1")) - double(field(row, "t2")));
}

// Masses of both channels, or their volumes at the channel's temperature.
void channelVolumes(const QVariantMap &row, bool volume, double out[2])
{
    // MassToVolume takes the channel's temperature and mass; in mass mode the masses pass through.
    out[0] = volume ? MassToVolume(field(row, "t1"), field(row, "m1")) : field(row, "m1");
    out[1] = volume ? MassToVolume(field(row, "t2"), field(row, "m2")) : field(row, "m2");
}

// Sixteen cells, a..p: date, hour, both channels, k as the variant's mass (2: channel one, 3:
// channel two, else the difference), l as T1-T2, m and p as qk and dq, n as the error text, and o
// as v.
QVariantList currentRow(const QVariantMap &row, int variant, bool volume, bool swap)
{
    QVariantList cells(16);
    cells[0] = db::asDate(row.value(QStringLiteral("tdate")));
    const int hour = db::asInt(row.value(QStringLiteral("thour")));
    // Hour 0 prints as 24.
    cells[1] = hour == 0 ? 24 : hour;
    double v[2];
    channelVolumes(row, volume, v);
    channelCells(cells, row, variant, v);
    cells[10] = single(variant == 2 ? v[0] : variant == 3 ? v[1] : v[0] - v[1]);
    const float qk = field(row, "qk"), dq = field(row, "dq");
    // With swap set, dq lands in column m, whose sum becomes the Qk line, and qk lands in p.
    cells[12] = single(swap ? dq : qk);
    cells[13] = db::asText(row.value(QStringLiteral("err")));
    cells[14] = single(field(row, "v"));
    cells[15] = single(swap ? qk : dq);
    return cells;
}

// Fourteen cells, a..n. An hour that is no number or is 0 prints as 24. Column k is written only
// for variants 1 and 4, and m holds the variant's heat.
QVariantList olderRow(const QVariantMap &row, int variant, bool volume)
{
    QVariantList cells(14);
    cells[0] = db::asDate(row.value(QStringLiteral("tdate")));
    bool ok = false;
    const int hour = row.value(QStringLiteral("thour")).toInt(&ok);
    cells[1] = (!ok || hour == 0) ? 24 : hour;
    double v[2];
    channelVolumes(row, volume, v);
    // d and h as the sheet holds them: single precision.
    v[0] = float(v[0]);
    v[1] = float(v[1]);
    channelCells(cells, row, variant, v);
    if (usesPressures(variant))
        cells[10] = single(v[0] - v[1]);
    const float q1 = field(row, "q1"), q2 = field(row, "q2");
    const double heat = variant == 2 ? q1 : variant == 3 ? q2 : double(q1) - double(q2);
    // Negative heat stays blank: q1 3.0 and q2 4.2 under variant 1 give -1.2 and an empty m cell.
    if (heat >= 0)
        cells[12] = single(heat);
    cells[13] = db::asText(row.value(QStringLiteral("err")));
    return cells;
}

} // namespace

// The factory is not called here; ExportToExcel calls it only after the cell array is built.
ExcelStatementExport::ExcelStatementExport(const ArchiveSelection &selection, ProgressHost &host,
                                           SpreadsheetFactory factory)
    : m_selection(selection), m_host(host), m_factory(std::move(factory))
{
}

QString ExcelStatementExport::MonthName(int month)
{
    static const QStringList names{QStringLiteral("январь"),  QStringLiteral("февраль"), QStringLiteral("март"),
                                   QStringLiteral("апрель"),  QStringLiteral("май"),     QStringLiteral("июнь"),
                                   QStringLiteral("июль"),    QStringLiteral("август"),  QStringLiteral("сентябрь"),
                                   QStringLiteral("октябрь"), QStringLiteral("ноябрь"),  QStringLiteral("декабрь")};
    // Months outside 1..12 give an empty name.
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

QString ExcelStatementExport::SheetNameFor(const QDate &periodEnd)
{
    // March of any year gives "март" followed by a space and the year.
    return MonthName(periodEnd.month()) + QLatin1Char(' ') + QString::number(periodEnd.year());
}

// File systems take names of at most 255 bytes.
constexpr int kNameBytes = 255;

bool ExcelStatementExport::NameFitsFileName(const QString &name)
{
    // Counts UTF-8 bytes of the trimmed name plus ".xls": 125 Cyrillic letters make 254 bytes and
    // fit; 126 make 256 and do not.
    return (name.trimmed() + QStringLiteral(".xls")).toUtf8().size() <= kNameBytes;
}

QString ExcelStatementExport::WorkbookFile(const QString &folder, const QString &name)
{
    // The name is the subscriber's as typed: no folder part may come of it.
    QString component;
    for (QChar c : name) {
        // Control characters and the characters in this set become '_', so "a/b" gives "a_b.xls".
        const bool reserved = c.unicode() < 0x20 || QStringLiteral("/\\<>:\"|?*").contains(c);
        component += reserved ? QLatin1Char('_') : c;
    }
    component = component.trimmed();
    // An empty name becomes "_", "." becomes "__" and ".." becomes "___".
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        component.replace(QLatin1Char('.'), QLatin1Char('_')).append(QLatin1Char('_'));
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString file = QDir::cleanPath(base + QLatin1Char('/') + component + QStringLiteral(".xls"));
    // Any result whose directory is not the cleaned folder itself gives an empty string, which
    // ExportToExcel reports as an invalid character.
    if (QFileInfo(file).absolutePath() != base)
        return QString();
    return file;
}

// One cell row per archive row, plus a trailing empty row of the same width; done receives the
// count of rows built so far.
CellArray ExcelStatementExport::StatementValues(const ArchiveSelection &selection, int variant,
                                                const QVector<QVariantMap> &rows, const std::function<void(int)> &done)
{
    const bool older = selection.window == ArchiveSelection::Window::Older;
    // A text match on nvers, so any version text containing "3.9" swaps qk and dq.
    const bool swap = selection.meter.value(QStringLiteral("nvers")).toString().contains(QLatin1String("3.9"));
    CellArray values;
    values.reserve(rows.size() + 1);
    for (const QVariantMap &row : rows) {
        values.append(older ? olderRow(row, variant, selection.volume)
                            : currentRow(row, variant, selection.volume, swap));
        if (done)
            done(int(values.size()));
    }
    // This blank row lands on the averages row, n+8, clearing it before FormatReportSheet writes
    // its formulas there.
    values.append(QVariantList(older ? 14 : 16));
    return values;
}

// The name is checked, the path built and all cells computed before the office is started, so a
// bad name or a slow conversion never leaves the office half-opened. Each failure shows a message
// and returns.
void ExcelStatementExport::ExportToExcel(int variant, const QVector<QVariantMap> &rows, const QString &folder)
{
    if (!NameFitsFileName(m_selection.name)) {
        Messages::inform(QStringLiteral("Имя абонента слишком длинное для имени файла отчёта: ") + m_selection.name);
        return;
    }
    const QString file = WorkbookFile(folder, m_selection.name);
    if (file.isEmpty()) {
        Messages::inform(QStringLiteral("Недопустимый символ в имени файла : ") + m_selection.name + QLatin1Char(' '));
        return;
    }
    // Decides whether OpenOrCreateWorkbook opens the file or creates it.
    const bool exists = QFileInfo::exists(file);
    const int n = int(rows.size());

    // Rows first, into memory, before the office is touched.
    m_host.setProgress(0);
    const CellArray values = StatementValues(m_selection, variant, rows, [this, n](int done) {
        // The callback runs only once per row, so with no rows n=0 is never divided by; 50 done of
        // 200 gives 25.
        m_host.setProgress(100 * done / n);
        m_host.pump();
    });

    std::unique_ptr<SpreadsheetAutomation> sheet;
    try {
        sheet = m_factory();
        // The factory may return null or an object that did not start.
        if (!sheet || !sheet->ready) {
            Messages::inform(QStringLiteral("Не удаётся загрузить MS Excel"));
            return;
        }
        sheet->HideExcel();
        sheet->OpenOrCreateWorkbook(file, exists);
        const QString name = SheetNameFor(m_selection.archiveTo);
        // sheetNumber is a member that FindOrAddSheet also sets; 0 means no usable sheet.
        sheetNumber = FindOrAddSheet(*sheet, name);
        if (sheetNumber == 0) {
            Messages::inform(QStringLiteral("Не найден лист с данными"));
            sheet->QuitExcel();
            return;
        }
        sheet->SelectSheet(sheetNumber);
        // A protected sheet is reported, but the export goes on.
        try {
            sheet->UnprotectSheet();
        } catch (const AutomationError &) {
            Messages::inform(QStringLiteral("Ошибка при разблокировании отчётаЛист защищён неизвестным мне паролем"));
        }
        m_host.pump();
        // Down to the last row an earlier export of the month wrote.
        sheet->ClearRange(span('a', 1, older() ? 'p' : 'q', std::max(1000, sheet->LastUsedRow())));
        // The error code column n gets an eight-digit format before the values arrive.
        sheet->SetNumberFormat(colRange('n', 8, n + 8), QStringLiteral("00000000"));
        // Rows 8..n+8: n data rows and the trailing blank row.
        sheet->FillRange(QStringLiteral("a8"), at(older() ? 'n' : 'p', n + 8), values);
        FormatReportSheet(*sheet, 8, n + 8, variant);
        SaveReportWorkbook(*sheet, file);
        m_host.setProgress(0);
    } catch (const WorkbookHeldError &e) {
        // Nothing was opened: the file stays as the other program has it.
        m_host.setProgress(0);
        // NotWritable gives the no-write-access message; any other reason says the file is open in
        // another program.
        const QString path = QDir::toNativeSeparators(file);
        Messages::inform(e.reason() == WorkbookHeldError::Reason::NotWritable
                             ? QStringLiteral("Нет доступа на запись к файлу отчёта ") + path
                             : QStringLiteral("Файл отчёта ") + path +
                                   QStringLiteral(" открыт другой программой. Закройте его там и повторите."));
    } catch (const std::exception &) {
        // The office's own words went to the log where they arose.
        m_host.pump();
        // Clears the written area and shows the office only when it started; a failure there is
        // swallowed so the final message still appears.
        if (sheet && sheet->ready) {
            try {
                sheet->ClearRange(older() ? QStringLiteral("a1:a1000") : QStringLiteral("a1:q1000"));
                sheet->ShowExcel();
            } catch (const std::exception &) {
            }
        }
        m_host.setProgress(0);
        Messages::inform(QStringLiteral("Ошибка при записи отчёта в MS Excel: файл ") + QDir::toNativeSeparators(file) +
                         QStringLiteral(" не записан"));
    }
}

int ExcelStatementExport::FindOrAddSheet(SpreadsheetAutomation &sheet, const QString &name)
{
    int found = 0;
    const int count = sheet.SheetCount();
    // Sheet indices are 1-based; the first sheet whose name contains the month name wins.
    for (int i = 1; i <= count && !found; ++i)
        if (sheet.SheetName(i).contains(name))
            found = i;
    // Adds a sheet, then prefers the first default-named sheet ("Лист") and renames it to the
    // month.
    if (!found) {
        sheet.AddSheet();
        const int added = sheet.SheetCount(); // a new sheet goes last
        for (int j = 1; j <= added && !found; ++j)
            if (sheet.SheetName(j).contains(QStringLiteral("Лист")))
                found = j;
        // Without a default-named sheet the new one takes the month: an
        // older month's sheet is never renamed and overwritten.
        if (!found)
            found = added;
        sheet.RenameSheet(found, name);
    }
    // Confirms that the rename took; otherwise it reports the sheet missing and returns 0.
    if (sheet.SheetName(found).contains(name)) {
        sheetNumber = found;
        return found;
    }
    Messages::inform(QStringLiteral("Лист '") + name + QStringLiteral("' не найден"));
    return 0;
}

void ExcelStatementExport::SaveReportWorkbook(SpreadsheetAutomation &sheet, const QString &file)
{
    // When the file path does not contain the workbook's full name, the workbook is not yet at
    // that path and is first saved as the file.
    const QString full = sheet.WorkbookFullName();
    if (!file.contains(full)) {
        try {
            sheet.SaveWorkbookAs(file);
        } catch (const AutomationError &) {
            // A failed Save As shows the workbook unsaved and skips the plain save.
            Messages::inform(QStringLiteral("Недопустимый символ в имени файла : ") + file + QLatin1Char(' '));
            sheet.ShowExcel();
            return;
        }
    }
    sheet.SaveWorkbook();
    try {
        // The file is already saved here, so a failure to show it is only reported.
        sheet.ShowExcel();
    } catch (const AutomationError &) {
        Messages::inform(QStringLiteral("Отчёт записан в файл ") + QDir::toNativeSeparators(file) +
                         QStringLiteral(". Открыть его в MS Excel не удалось."));
    }
    m_host.pump();
}

void ExcelStatementExport::setNumberFormats(SpreadsheetAutomation &sheet, const QStringList &ranges)
{
    // Each range tries "0.00" and then "0,00"; when both fail the operator is asked to set '.' as
    // the decimal separator, and the next range is still tried.
    for (const QString &range : ranges) {
        try {
            sheet.SetNumberFormat(range, QStringLiteral("0.00"));
        } catch (const AutomationError &) {
            try {
                sheet.SetNumberFormat(range, QStringLiteral("0,00"));
            } catch (const AutomationError &) {
                Messages::inform(
                    QStringLiteral(" Поставьте в OS Windows разделитель целой и дробной части числа - '.'"));
            }
        }
    }
}

// The two windows lay their sheets out alike: the current one adds the
// cold-water volume and heat-loss columns o and p and the heat formula in
// g5; the older one hides k and l and sets its rows below a row lower.
void ExcelStatementExport::FormatReportSheet(SpreadsheetAutomation &sheet, int first, int after, int variant)
{
    const bool old = older();
    // With 30 rows: data in 8..37, averages in row 38 (A) and totals in row 39 (T).
    const int last = after - 1, A = after, T = after + 1;
    const char right = old ? 'n' : 'p'; // last column of the table
    const double version = versionNumber(m_selection);
    const bool gcal =
        flagText(m_selection).contains(QLatin1String("9C")) && (old ? int(version * 10) >= 20 : version >= 2.0);
    const QString unit = gcal ? QStringLiteral("ГКал") : QStringLiteral("Гдж");
    const bool volume = m_selection.volume;

    // Headings take rows 6 and 7: merged cells span both rows or group a channel's four columns.
    QList<HeaderCell> header{
        {QStringLiteral("a6:a7"), QStringLiteral("Дата ")},
        {QStringLiteral("b6:b7"), QStringLiteral("Наработка,час ")},
        {QStringLiteral("c6:f6"), QStringLiteral("Подающий трубопровод")},
        {QStringLiteral("c7"), QStringLiteral("Q1, ") + unit + QLatin1Char(' ')},
        {QStringLiteral("d7"), volume ? QStringLiteral("V1, м3") : QStringLiteral("M1,тонн")},
        {QStringLiteral("e7"), QStringLiteral("T1,гр.С")},
        {QStringLiteral("f7"), QStringLiteral("P1,МПа")},
        {QStringLiteral("g6:j6"), QStringLiteral("Обратный трубопровод")},
        {QStringLiteral("g7"), QStringLiteral("Q2, ") + unit + QLatin1Char(' ')},
        {QStringLiteral("h7"), volume ? QStringLiteral("V2, м3")
                               : old  ? QStringLiteral("M2,тонн")
                                      : QStringLiteral("M2, тонн")},
        {QStringLiteral("i7"), QStringLiteral("T2,гр.С")},
        {QStringLiteral("j7"), QStringLiteral("P2,МПа")},
        {QStringLiteral("k6:k7"), volume ? QStringLiteral("V1-V2, м3") : QStringLiteral("M1-M2, тонн")},
        {QStringLiteral("l6:l7"), QStringLiteral("T1-T2,град.С")},
        {QStringLiteral("m6:m7"), QStringLiteral("Коммерческое тепло,") + unit},
        {QStringLiteral("n6:n7"), QStringLiteral(" Коды ошибок")},
    };
    if (!old) {
        header.append({QStringLiteral("o6:o7"), QStringLiteral("Объём холодной воды,m3")});
        header.append({QStringLiteral("p6:p7"), QStringLiteral("Потери тепла,") + unit});
    }
    writeHeader(sheet, header);
    sheet.CenterRange(span('a', 7, right, T));
    // Left borders run one column past the table, drawing its right edge.
    sheet.DrawLeftBorders(span('a', 6, char(right + 1), T));
    // Top borders run to T+1, closing the totals row from below.
    sheet.DrawTopBorders(span('a', 6, right, T + 1));
    sheet.SetCellValue(at('a', A), QStringLiteral("Среднее:"));
    sheet.SetCellValue(at('a', T), QStringLiteral("Всего:"));

    // Per channel: totals of heat and mass, averages of temperature and
    // pressure (the operating hours' total goes between the channels).
    const auto channelFormulas = [&](char q, bool used) {
        if (used) {
            sheet.PutSumFormula(at(q, T), colRange(q, first, last));
            sheet.PutSumFormula(at(char(q + 1), T), colRange(char(q + 1), first, last));
        }
        sheet.PutAverageFormula(at(char(q + 2), A), colRange(char(q + 2), first, last));
        if (usesPressures(variant))
            sheet.PutAverageFormula(at(char(q + 3), A), colRange(char(q + 3), first, last));
    };
    channelFormulas('c', usesChannel1(variant));
    // For the hourly kind, the kind that titles the sheet as hourly, b counts rows; otherwise it
    // sums the operating hours.
    if (m_selection.kind == 'H')
        sheet.PutCountFormula(at('b', T), colRange('b', first, last));
    else
        sheet.PutSumFormula(at('b', T), colRange('b', first, last));
    channelFormulas('g', usesChannel2(variant));
    // The older sheet fills k only where both channels count.
    if (!old || usesPressures(variant))
        sheet.PutSumFormula(at('k', T), colRange('k', first, last));
    sheet.PutAverageFormula(at('l', A), colRange('l', first, last));
    sheet.PutSumFormula(at('m', T), colRange('m', first, last));

    // Read right after m's sum is placed, so this is the spreadsheet's own result.
    const float total = readTotal(sheet, at('m', T));

    // From row 8 to the totals row: c..m in four ranges, leaving b and n unformatted.
    QStringList formatted{span('c', 8, 'c', T), span('d', 8, 'f', T), span('g', 8, 'g', T), span('h', 8, 'l', T),
                          span('m', 8, 'm', T)};
    if (!old) {
        sheet.PutSumFormula(at('o', T), colRange('o', first, last));
        sheet.PutSumFormula(at('p', T), colRange('p', first, last));
        formatted << span('o', 8, 'p', T);
    }
    setNumberFormats(sheet, formatted);
    // Runs 20 rows past the averages to cover the Qk line, the signatures and the legend.
    sheet.SetSmallFont(QStringLiteral("a6"), at(right, A + 20));

    sheet.SetCellValue(QStringLiteral("b1"), m_selection.kind == 'H'
                                                 ? QStringLiteral("Ведомость часовых параметров теплопотребления")
                                                 : QStringLiteral(" Ведомость суточных параметров теплопотребления "));
    sheet.SetBold(QStringLiteral("b1"));
    sheet.SetCellValue(QStringLiteral("a3"), QStringLiteral("Абонент: ") + m_selection.name);
    sheet.SetBold(QStringLiteral("a3"));
    sheet.SetCellValue(QStringLiteral("a4"), QStringLiteral(" Адрес абонента : ") + m_selection.adress);
    sheet.SetBold(QStringLiteral("a4"));
    sheet.SetCellValue(QStringLiteral("a5"), QStringLiteral("Заводской номер теплосчётчика: ") + m_selection.zavnom);
    if (!old)
        sheet.SetCellValue(QStringLiteral("g5"),
                           variant == 2   ? QStringLiteral("Q = Q1; Qп=0")
                           : variant == 3 ? QStringLiteral("Qи = Q2;Qп=0")
                                          : QStringLiteral("Q = Q1 - Q2 = Qк + Qу = M2*(h1-h2) + (M1-M2)*(h1-hk)"));

    // Widths of a..n (older) or a..p (current); 0 hides the column.
    static const double currentWidths[] = {8,    4,    8.14, 8.43, 5.57, 5.29, 8.14, 8.43,
                                           5.57, 5.29, 7.89, 7.89, 8.14, 7.43, 8.43, 5.29};
    static const double olderWidths[] = {7.56, 3.44, 6.56, 6.44, 4.44, 4.33, 5.89, 6.44, 4.44, 4.33, 0, 0, 6.33, 6.33};
    const double *widths = old ? olderWidths : currentWidths;
    // Column a and b widths are set through row 6 and the others through row 7; the older table's
    // zeros hide k and l.
    for (char c = 'a'; c <= right; ++c)
        sheet.SetColumnWidth(at(c, c <= 'b' ? 6 : 7), widths[c - 'a']);

    // Older window, variant 1, 12.5 GJ gives "Qk=Q1-Q2=12.50 ГДж ( 2.98 Гкал)"; the current window
    // omits the Q1-Q2= part.
    if (total != -1.0f && variant >= 1 && variant <= 4) {
        QString line = QStringLiteral("Qk=");
        if (old)
            line += variant == 2   ? QStringLiteral("Q1=")
                    : variant == 3 ? QStringLiteral("Q2=")
                                   : QStringLiteral("Q1-Q2=");
        line += Formats::fixed(total, 2);
        if (gcal)
            line += QStringLiteral(" Гкал");
        else
            line += (variant == 3 ? QStringLiteral(" ГДж( ") : QStringLiteral(" ГДж ( ")) +
                    Formats::fixed(double(total * kGcalPerGj), 2) + QStringLiteral(" Гкал)");
        sheet.SetCellValue(at('a', A + 2), line);
    }
    // With averages in row 38 of the current sheet: consumer signature in 42, supplier in 44,
    // legend title in 45 and its eight lines in 46..53.
    const int signatures = old ? A + 5 : A + 4;
    sheet.SetCellValue(at('c', signatures), old ? QStringLiteral("Подпись  потребителя ______________________________")
                                                : QStringLiteral("Подпись  абонента ______________________________"));
    sheet.SetCellValue(at('c', signatures + 2), QStringLiteral("Подпись   поставщика  ______________________________"));
    writeLegend(sheet, signatures + 3);
}

void runExcelStatement(const ArchiveSelection &selection, int heatVariant, ProgressHost &host,
                       const SpreadsheetFactory &factory)
{
    const bool older = selection.window == ArchiveSelection::Window::Older;
    const QString folder = ReportFolder::stored();
    // A stored folder starting with "no", or a folder that does not exist, stops the export with a
    // request to set one.
    if (folder.startsWith(QLatin1String("no")) || !QDir(folder).exists()) {
        Messages::inform(older ? QStringLiteral("Создайте директорию ,\nгде будут храниться файлы \nотчётов в среде MS "
                                                "Excel в меню: \nНастройки  \nДля файлов отчётов")
                               : QStringLiteral("Создайте директорию ,где будут храниться файлы отчётов в формате MS "
                                                "Excel.\nПерейдите в меню: Настройки для файлов отчётов"));
        return;
    }
    const QString columns = statementColumns(selection.window, heatVariant, true);
    // An empty column list means a variant outside 1..4.
    if (columns.isEmpty()) {
        Messages::inform(QStringLiteral("Вариант тепла должен быть от 1 до 4"));
        return;
    }
    QVector<QVariantMap> rows;
    try {
        // Rows of the selection's kind between the archive dates, ordered by date and hour; a
        // database error is shown and nothing is exported.
        rows = db::selectRows(QStringLiteral(" select ") + columns + QStringLiteral(" from ") +
                                  db::quoted(db::archiveTableName(selection.zavnom)) +
                                  QStringLiteral(" where tdate between ? and ? and type=? ORDER BY TDATE,thour"),
                              {selection.archiveFrom, selection.archiveTo, QString(QLatin1Char(selection.kind))});
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
        return;
    }
    if (rows.isEmpty()) {
        Messages::inform(QStringLiteral("нет информации  в запросе"));
        return;
    }
    // The folder passed on is the checked one; the workbook name comes from the subscriber's name.
    ExcelStatementExport(selection, host, factory).ExportToExcel(heatVariant, rows, folder);
}
