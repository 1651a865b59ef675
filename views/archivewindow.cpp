/*
 * Implements what both archive windows share, on top of the controls a subclass hands to bind().
 * prepare() fills the meter edits and date pickers from an ArchiveWindowRequest. Each button then
 * either runs its view here (grids, charts, deletion, cold-water temperature) or passes a fresh
 * ArchiveSelection, with the window as host, to a hook from archiveCommands(). The global form
 * pointers ShowForm, ShowFormOld, FormaInt and FormTXV point at a window only while it is shown.
 * openArchiveWindow, registered by registerArchiveWindows, builds the window that matches the
 * request kind and runs it modally.
 */
#include "archivewindow.h"

#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "views/archivecharts.h"
#include "views/archivedeletion.h"
#include "views/archivegrids.h"
#include "views/chartwindow.h"
#include "views/formaarch.h"
#include "views/formaint.h"
#include "views/formtxv.h"
#include "compute/korrectmv.h"
#include "views/queryrowsmodel.h"
#include "views/showform.h"
#include "views/showformold.h"
#include "views/stepaside.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

ArchiveWindow::ArchiveWindow(QWidget *owner, ArchiveSelection::Window kind) : QDialog(owner), m_kind(kind) {}

ArchiveWindow::~ArchiveWindow()
{
    // The conversion must not reach into a window that is gone.
    volumeWindowHooks().invertControls = nullptr;
}

void ArchiveWindow::bind(const ArchiveControls &controls)
{
    // bind must run before prepare, selection() or any handler, since they all go through m_c,
    // whose pointers are null until then.
    m_c = controls;
    // While masses are turned into volumes the statement button and the
    // mass-or-volume choice rest: the conversion lets events through.
    volumeWindowHooks().invertControls = [this] {
        // Each call flips the current state, so the hook must be called in pairs, before and after
        // the conversion, to restore both controls. The radio button's parent is disabled as a
        // whole, which takes the mass option with it.
        m_c.Button2->setEnabled(!m_c.Button2->isEnabled());
        QWidget *choice = m_c.RadioGroup2Item1->parentWidget();
        choice->setEnabled(!choice->isEnabled());
    };
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    const QString dateFormat = Formats::toQtDateFormat(Formats::shortDateFormat());
    // All four pickers start at today; prepare overwrites them when the window is opened through
    // it.
    for (QDateEdit *picker : {m_c.DateTimePicker1, m_c.DateTimePicker2, m_c.DateTimePicker3, m_c.DateTimePicker4}) {
        picker->setDisplayFormat(dateFormat);
        picker->setDate(QDate::currentDate());
    }
    connect(m_c.Button1, &QPushButton::clicked, this, &ArchiveWindow::Button1Click);
    connect(m_c.Button2, &QPushButton::clicked, this, &ArchiveWindow::Button2Click);
    connect(m_c.Button3, &QPushButton::clicked, this, &ArchiveWindow::Button3Click);
    connect(m_c.Button4, &QPushButton::clicked, this, &ArchiveWindow::Button4Click);
    connect(m_c.Button5, &QPushButton::clicked, this, &ArchiveWindow::Button5Click);
    connect(m_c.Button6, &QPushButton::clicked, this, &ArchiveWindow::Button6Click);
    connect(m_c.Button7, &QPushButton::clicked, this, &ArchiveWindow::Button7Click);
    connect(m_c.ToolButton1, &QToolButton::clicked, this, &ArchiveWindow::ToolButton1Click);
    connect(m_c.ToolButton3, &QToolButton::clicked, this, &ArchiveWindow::ToolButton3Click);
    connect(m_c.ToolButton5, &QToolButton::clicked, this, &ArchiveWindow::ToolButton5Click);
    // Only ticking the box, not clearing it, starts the office, and an empty hook is skipped.
    connect(m_c.CheckBox1, &QCheckBox::toggled, this, [](bool excel) {
        if (excel && archiveCommands().prepareExcel)
            archiveCommands().prepareExcel();
    });
}

void ArchiveWindow::prepare(const ArchiveWindowRequest &request)
{
    m_zavnom = request.zavnom;
    m_meter = request.meter;
    setWindowTitle(request.caption);
    showMeter();
    m_c.DateTimePicker1->setDate(request.archiveFrom);
    m_c.DateTimePicker2->setDate(request.archiveTo);
    // The integral pickers get the archive period first because SetIntegralPeriod passes their
    // current dates as its fallback. request.integralFrom and integralTo are not read; the period
    // is recomputed.
    m_c.DateTimePicker3->setDate(request.archiveFrom);
    m_c.DateTimePicker4->setDate(request.archiveTo);
    SetIntegralPeriod(request.zavnom);
    // Once the window is up: the office may take its time to start.
    QTimer::singleShot(0, this, [] {
        if (archiveCommands().prepareExcel)
            archiveCommands().prepareExcel();
    });
}

void ArchiveWindow::SetIntegralPeriod(const QString &serial)
{
    const auto [from, to] =
        ArchiveOpening::integralPeriod(serial, m_c.DateTimePicker3->date(), m_c.DateTimePicker4->date());
    m_c.DateTimePicker3->setDate(from);
    m_c.DateTimePicker4->setDate(to);
}

void ArchiveWindow::showMeter()
{
    const std::pair<QLineEdit *, const char *> fields[] = {
        {m_c.DBEdit1, "nvers"}, {m_c.DBEdit2, "vnar"}, {m_c.DBEdit3, "variant"}, {m_c.DBEdit4, "tcw"},
        {m_c.DBEdit5, "du1"},   {m_c.DBEdit6, "du2"},  {m_c.DBEdit7, "txw"}};
    for (const auto &[edit, field] : fields) {
        const QString name = QString::fromLatin1(field);
        edit->setText(gridText(name, m_meter.value(name)));
        // This keeps the start of a long value visible in the edit.
        edit->setCursorPosition(0);
    }
}

// Only the hourly radio button is read; any other state counts as daily.
char ArchiveWindow::archiveKind() const { return m_c.RadioGroup1Item1->isChecked() ? 'H' : 'D'; }

ArchiveSelection ArchiveWindow::selection() const
{
    ArchiveSelection s;
    s.window = m_kind;
    s.zavnom = m_zavnom;
    // Name and address come from the subscriber cursor's current row at the moment of the command,
    // not from the request's caption.
    s.name = DataModule1->QueryTable1->asText(QStringLiteral("name"));
    s.adress = DataModule1->QueryTable1->asText(QStringLiteral("adress"));
    s.meter = m_meter;
    s.kind = archiveKind();
    s.archiveFrom = m_c.DateTimePicker1->date();
    s.archiveTo = m_c.DateTimePicker2->date();
    s.integralFrom = m_c.DateTimePicker3->date();
    s.integralTo = m_c.DateTimePicker4->date();
    s.volume = m_c.RadioGroup2Item1->isChecked();
    s.excel = m_c.CheckBox1->isChecked();
    s.certificate = m_c.CheckBox2->isChecked();
    // CheckBox3 is null in the older window, which counts as unchecked.
    s.volumeChannel = m_c.CheckBox3 && m_c.CheckBox3->isChecked();
    return s;
}

void ArchiveWindow::setProgress(int percent) { m_c.CGauge1->setValue(percent); }

void ArchiveWindow::setStatus(const QString &text)
{
    // An empty text brings back the plain percentage display.
    m_c.CGauge1->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
    m_c.CGauge1->setAccessibleDescription(text);
    // repaint() draws at once rather than waiting for the event loop, which a long command may not
    // return to in time.
    m_c.CGauge1->repaint();
}

void ArchiveWindow::pump() { QCoreApplication::processEvents(); }

void ArchiveWindow::runCommand(const std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> &command)
{
    // A fresh selection is taken on every click. An empty hook, left when a unit is not linked,
    // makes the button do nothing.
    if (command)
        command(selection(), *this);
}

void ArchiveWindow::Button1Click() { close(); }

void ArchiveWindow::Button2Click() { runCommand(archiveCommands().statement); }

void ArchiveWindow::ToolButton1Click() { runCommand(archiveCommands().consumptionAnalysis); }

void ArchiveWindow::ToolButton5Click() { runCommand(archiveCommands().heatCorrection); }

void ArchiveWindow::ToolButton3Click()
{
    // FormTXV points at the dialog only while it runs and is cleared, not deleted, afterwards.
    FormTXV = new TFormTXV;
    {
        StepAside away(this);
        FormTXV->exec(); // frees itself on closing
    }
    FormTXV = nullptr;
    // The meter row again, so the edits show the stored temperature.
    try {
        // If the meter row has vanished, the edits keep showing the old values.
        if (const auto meter = ArchiveOpening::meterRow(m_zavnom)) {
            m_meter = *meter;
            showMeter();
        }
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
    }
}

void ArchiveWindow::presetArchivePeriod()
{
    try {
        // Re-reading after a deletion makes the pickers cover what is left. A missing archive
        // table leaves them unchanged.
        if (const auto period = ArchiveOpening::archivePeriod(m_zavnom, QDate::currentDate())) {
            m_c.DateTimePicker1->setDate(period->first);
            m_c.DateTimePicker2->setDate(period->second);
        }
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
    }
}

void ArchiveWindow::Button4Click()
{
    const char kind = archiveKind();
    const QDate from = m_c.DateTimePicker1->date(), to = m_c.DateTimePicker2->date();
    // Nothing is deleted unless the operator answers yes. The question is built from the same kind
    // and dates that are passed to remove.
    if (!Messages::askYesNo(ArchiveDeletion::question(m_zavnom, kind, from, to)))
        return;
    try {
        ArchiveDeletion::remove(m_zavnom, kind, from, to);
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
        // After a failed deletion the period is not re-read.
        return;
    }
    presetArchivePeriod();
}

void ArchiveWindow::showArchiveRows(bool period)
{
    const char kind = archiveKind();
    // heatUnit catches its own database failures, so only the select below can throw.
    const QString unit = ArchiveGrids::heatUnit(m_zavnom);
    QSqlQuery rows;
    try {
        rows = ArchiveGrids::archiveRows(
            m_zavnom, kind,
            period ? std::optional{std::pair{m_c.DateTimePicker1->date(), m_c.DateTimePicker2->date()}} : std::nullopt);
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
        return;
    }
    FormaArch->showRows(ArchiveGrids::archiveCaption(kind), unit, std::move(rows));
}

void ArchiveWindow::Button5Click() { showArchiveRows(false); }

void ArchiveWindow::Button7Click() { showArchiveRows(true); }

void ArchiveWindow::Button6Click()
{
    const QString unit = ArchiveGrids::heatUnit(m_zavnom);
    // The window lives on the stack. FormaInt points at it during exec and is then restored to
    // whatever it held before, so code that uses FormaInt reaches this window meanwhile.
    TFormaInt window(this);
    TFormaInt *const startUpInstance = FormaInt;
    FormaInt = &window;
    try {
        // When setRows returns false, "Нет данных" is shown instead of the window.
        if (window.setRows(unit, ArchiveGrids::integralRows(m_zavnom)))
            window.exec();
        else
            Messages::inform(QStringLiteral("Нет данных"));
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
    }
    // The model is cleared on every path, including after a failure, before the window goes out of
    // scope.
    window.model()->clear();
    FormaInt = startUpInstance;
}

void ArchiveWindow::Button3Click()
{
    try {
        const auto unit = ArchiveCharts::meterUnit(m_zavnom);
        // When meterUnit yields nothing, the operator gets kBrokenBase and no charts.
        if (!unit) {
            Messages::inform(ArchiveCharts::kBrokenBase);
            return;
        }
        // This goes to the subclass's own chart window, which comes back into showChartsIn.
        ShowCharts(*unit);
    } catch (const db::DbError &e) {
        Messages::informCaught(e);
    }
}

void ArchiveWindow::showChartsIn(ChartWindow *charts, const QString &unit)
{
    const bool daily = archiveKind() == 'D';
    auto session = std::make_unique<ChartSession>(
        m_kind == ArchiveSelection::Window::Older ? ChartWindowKind::Older : ChartWindowKind::Current, m_zavnom, unit,
        m_c.DateTimePicker1->date(), m_c.DateTimePicker2->date());
    // Daily charts start from the whole daily picture, hourly ones from the first day. No picture
    // means no rows of that kind in the period, and the chart window is never shown.
    const std::optional<ChartPicture> picture = daily ? session->daily() : session->firstDay();
    if (!picture) {
        Messages::inform(daily ? ArchiveCharts::kNoDailyRows : ArchiveCharts::kNoHourlyRows);
        return;
    }
    charts->setWindowTitle(QStringLiteral("Абонент :") + DataModule1->QueryTable1->asText(QStringLiteral("name")));
    // The chart window owns the session from here.
    charts->start(std::move(session), *picture);
    StepAside away(this);
    charts->exec();
}

namespace {
// The window is built on the stack, and the global points at it only during exec. Afterwards the
// global is reset to nullptr, not restored.
template <typename Window> void showModal(Window *&global, const ArchiveWindowRequest &request, QWidget *owner)
{
    Window window(owner);
    global = &window;
    // This compile-time check passes the integral choice only to window classes that have
    // setIntegralControls.
    if constexpr (requires { window.setIntegralControls(true); })
        window.setIntegralControls(request.integralControls);
    window.prepare(request);
    window.exec();
    global = nullptr;
}

void openArchiveWindow(const ArchiveWindowRequest &request, QWidget *owner)
{
    // A request of kind None opens no window.
    if (request.kind == ArchiveWindowRequest::Kind::Older)
        showModal(ShowFormOld, request, owner);
    else if (request.kind == ArchiveWindowRequest::Kind::Current)
        showModal(ShowForm, request, owner);
}
} // namespace

// This must run before the subscriber table asks archiveWindowOpener() for a window, or the opener
// stays empty.
void registerArchiveWindows() { setArchiveWindowOpener(&openArchiveWindow); }
