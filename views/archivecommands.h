#pragma once
// The commands an archive window starts over its ArchiveSelection, and the
// window they run in.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"

#include <functional>

class QWidget;

// The window a command runs in: message boxes are owned by owner(), the
// gauge CGauge1 shows progress (0..100; the commands set and reset it).
class ArchiveCommandHost : public ProgressHost {
public:
    virtual QWidget *owner() = 0;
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
    // "Анализ потребления ТЭ": the consumption analysis and its report.
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> consumptionAnalysis;
    // The analysis report over the rows the analysis left in table kerbo
    // (previewed; returns when the preview closes).
    std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> analysisReport;
};
ArchiveCommands &archiveCommands();
