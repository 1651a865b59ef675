#pragma once
// The live statistics window of two-channel meters (versions below 3.0):
// tabs "Канал № 1" and "Канал  № 2" over six value lines (mass total, mass
// flow, heat total, heat power, temperature, pressure of the channel). Each
// tab is read by a channel reader and a flow reader (stats::readChannel,
// stats::readFlows); through modems it allows 2000 ms of silence.

#include "stats/statwindow.h"

namespace Ui {
class StatForm;
}
class QProgressBar;
class QTabWidget;
class ValueLine;

class TStatForm : public StatWindow {
    Q_OBJECT
public:
    static constexpr int kModemTimeoutMs = 2000;

    explicit TStatForm(QWidget *owner = nullptr);
    ~TStatForm() override;

    void FormActivate();
    void TabControl1Change();
    void ClearValues();
    void RefreshTab() { refresh(); }

    // The readers of the visible tab, each with the network number.
    void ReadChannel1(int nomer) { readChannel(nomer, 1); }
    void ReadChannel2(int nomer) { readChannel(nomer, 2); }
    void ReadChannel1V1(int nomer) { readChannel(nomer, 1); }
    void ReadChannel2V1(int nomer) { readChannel(nomer, 2); }
    void ReadFlows1(int nomer) { readFlows(nomer, 1); }
    void ReadFlows2(int nomer) { readFlows(nomer, 2); }

    QTabWidget *TabControl1;
    QProgressBar *CGauge1;
    ValueLine *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;

protected:
    void clearValues() override;
    void readVisible() override;

private:
    void readChannel(int nomer, int channel);
    void readFlows(int nomer, int channel);
    Ui::StatForm *m_ui;
};

extern TStatForm *StatForm;
