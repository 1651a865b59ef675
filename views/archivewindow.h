#pragma once
// What both archive windows share: the operator's workplace for one meter.
// The window shows the meter's stored identification, holds the choices
// (archive kind and period, integral period, mass or volume, Excel,
// certificate, volume channel) and starts every view and command of the
// meter's archive. The grids, charts, deletion and the cold-water
// temperature run here over the plain classes that query and compute; the
// statement, the correction and the analysis are handed a fresh
// ArchiveSelection through archiveCommands() (nothing happens while a hook
// is empty). The two window classes differ in their forms, their chart
// window and the older one's certificate controls.

#include "views/archivecommands.h"
#include "views/archiveopening.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class ChartWindow;

// The controls of an archive window that its handlers use.
struct ArchiveControls {
    QLineEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4;
    QRadioButton *RadioGroup1Item1; // "Часовой архив"
    QRadioButton *RadioGroup2Item1; // volume
    QCheckBox *CheckBox1, *CheckBox2;
    QCheckBox *CheckBox3 = nullptr; // current window only
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
    QToolButton *ToolButton1, *ToolButton3, *ToolButton5;
    QProgressBar *CGauge1;

    template <typename Form> static ArchiveControls of(Form *ui)
    {
        ArchiveControls c{
            .DBEdit1 = ui->DBEdit1,
            .DBEdit2 = ui->DBEdit2,
            .DBEdit3 = ui->DBEdit3,
            .DBEdit4 = ui->DBEdit4,
            .DBEdit5 = ui->DBEdit5,
            .DBEdit6 = ui->DBEdit6,
            .DBEdit7 = ui->DBEdit7,
            .DateTimePicker1 = ui->DateTimePicker1,
            .DateTimePicker2 = ui->DateTimePicker2,
            .DateTimePicker3 = ui->DateTimePicker3,
            .DateTimePicker4 = ui->DateTimePicker4,
            .RadioGroup1Item1 = ui->RadioGroup1Item1,
            .RadioGroup2Item1 = ui->RadioGroup2Item1,
            .CheckBox1 = ui->CheckBox1,
            .CheckBox2 = ui->CheckBox2,
            .Button1 = ui->Button1,
            .Button2 = ui->Button2,
            .Button3 = ui->Button3,
            .Button4 = ui->Button4,
            .Button5 = ui->Button5,
            .Button6 = ui->Button6,
            .Button7 = ui->Button7,
            .ToolButton1 = ui->ToolButton1,
            .ToolButton3 = ui->ToolButton3,
            .ToolButton5 = ui->ToolButton5,
            .CGauge1 = ui->CGauge1,
        };
        if constexpr (requires { ui->CheckBox3; })
            c.CheckBox3 = ui->CheckBox3;
        return c;
    }
};

class ArchiveWindow : public QDialog, public ArchiveCommandHost {
    Q_OBJECT
public:
    ~ArchiveWindow() override;

    // Sets the window up as the subscriber table prepared it: caption,
    // meter row, archive period, integral period.
    void prepare(const ArchiveWindowRequest &request);
    // Presets the integral period from the meter's integral table: the
    // newest reading and the one before it; a missing, empty or unreadable
    // table leaves the pickers as they are.
    void SetIntegralPeriod(const QString &serial);

    // The operator's choices as the window holds them now.
    ArchiveSelection selection() const;
    const ArchiveControls &controls() const { return m_c; }
    QString zavnom() const { return m_zavnom; }

    void Button1Click();     // "Выход"
    void Button2Click();     // "Отчёт "
    void Button3Click();     // "Диаграмма "
    void Button4Click();     // "Удалить записи из базы данных"
    void Button5Click();     // "Что в архиве"
    void Button6Click();     // "Интегральные данные"
    void Button7Click();     // "Из архива"
    void ToolButton1Click(); // "Анализ потребления ТЭ"
    void ToolButton3Click(); // "Установить ТХВ"
    void ToolButton5Click(); // "Коррекция данных"

    // ArchiveCommandHost
    QWidget *owner() override { return this; }
    void setProgress(int percent) override;
    void pump() override;
    void setStatus(const QString &text) override; // shown in the gauge

protected:
    ArchiveWindow(QWidget *owner, ArchiveSelection::Window kind);
    // Called by the window class once its form is set up.
    void bind(const ArchiveControls &controls);
    // Builds, shows modal and frees the window's own chart window.
    virtual void ShowCharts(const QString &unit) = 0;
    // The chart part both windows share: the session's first picture, or
    // the message that there is none; the archive window hides while the
    // charts are shown.
    void showChartsIn(ChartWindow *charts, const QString &unit);

private:
    char archiveKind() const;
    void showMeter();
    void presetArchivePeriod();
    void showArchiveRows(bool period);
    void runCommand(const std::function<void(const ArchiveSelection &, ArchiveCommandHost &)> &command);

    ArchiveSelection::Window m_kind;
    ArchiveControls m_c{};
    QString m_zavnom;
    QVariantMap m_meter;
};

// Registers the opener that shows the archive window of a prepared request
// (the subscriber table calls it).
void registerArchiveWindows();
