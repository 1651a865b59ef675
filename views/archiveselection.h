#pragma once
// What an open archive window hands the commands it starts: the meter, the
// subscriber and the operator's choices (archive kind, periods, mass or
// volume, Excel, certificate, volume channel), and a small host for the
// window's progress gauge. The statements, the certificate, the Excel
// export, the heat correction and the consumption analysis read the
// choices from here, never from the window's widgets, so they run without
// a window in tests. The window fills a fresh selection for every command.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

struct ArchiveSelection {
    enum class Window { Older, Current }; // TShowFormOld (1.0 to below 3.0), TShowForm (3.0 on)
    Window window = Window::Current;

    QString zavnom;    // 8-character factory number, already validated
    QString name;      // subscriber name (abonent.name)
    QString adress;    // subscriber address (abonent.adress)
    QVariantMap meter; // the meter's shetchik row, lower-case column names
                       // (vnar, nvers, variant, du1, du2, tcw, txw, zavnom, flag)

    char kind = 'D';                // RadioGroup1: 'D' daily, 'H' hourly
    QDate archiveFrom, archiveTo;   // DateTimePicker1, DateTimePicker2
    QDate integralFrom, integralTo; // DateTimePicker3, DateTimePicker4
    bool volume = false;            // RadioGroup2: item 1 "Объём"
    bool excel = false;             // CheckBox1: Excel instead of print preview
    bool certificate = true;        // CheckBox2: append the certificate
    bool volumeChannel = false;     // CheckBox3 (current window): print the volume channel
};

// The window a command runs in: message boxes are owned by owner(), the
// gauge CGauge1 shows progress (0..100; the commands set and reset it).
class ArchiveCommandHost {
public:
    virtual ~ArchiveCommandHost() = default;
    virtual QWidget *owner() = 0;
    virtual void setProgress(int percent) = 0;
    // Lets pending events through during long loops.
    virtual void pump() {}
    // A word on what the command waits for (the office starting); "" when
    // it no longer waits.
    virtual void setStatus(const QString &text) { Q_UNUSED(text); }
};

// The commands of the archive window that live in their own units. Each
// is registered by the unit that builds it (an empty one does nothing),
// so the window links whichever units exist.
struct ArchiveCommands {
    // "Отчёт ": the statement (print preview, or Excel when selection.excel).
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> statement;
    // The Excel branch of the statement, after its common start: the heat
    // variant read from the meter row and the subscriber/meter join checked.
    std::function<void(const ArchiveSelection &, int heatVariant, ArchiveCommandHost &)> excelStatement;
    // "Коррекция данных": heat correction of the period.
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> heatCorrection;
    // The archive window opened or its Excel choice was ticked: the office
    // behind the Excel statements may start now, so that the first
    // statement waits less.
    std::function<void()> prepareExcel;
    // "Анализ потребления ТЭ": the consumption analysis and its report.
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> consumptionAnalysis;
    // The analysis report over the rows the analysis left in table kerbo
    // (previewed; returns when the preview closes).
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> analysisReport;
};
ArchiveCommands &archiveCommands();
