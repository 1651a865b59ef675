#pragma once
// The live statistics window of three-channel meters (version 3.0 and
// later): pages "Канал № 1" and "Канал № 2" with the mass and heat totals
// and the states of the pipe's sensors under "Дополнительная информация",
// and "Канал № 3" with the cold-water volume and temperature. Only the page
// shown is read (stats::readPipe, stats::readColdWater); through modems it
// allows 3000 ms of silence. The millions counters are read for meters of
// version 3.7 and later (`DeviceVersion`, handed over as deviceVersion).

#include "stats/statwindow.h"

namespace Ui {
class StatFormM;
}
class QLabel;
class QProgressBar;
class QTabWidget;
class ValueLine;
namespace stats {
struct SensorStates;
}

class TStatFormM : public StatWindow {
    Q_OBJECT
public:
    static constexpr int kModemTimeoutMs = 3000;

    explicit TStatFormM(QWidget *owner = nullptr);
    ~TStatFormM() override;

    // The program-wide version of the last identified meter as the opener
    // wrote it into DeviceVersion.
    int deviceVersion = 0;

    void FormActivate() { RefreshPage(); }
    void PageControl1Change() { RefreshPage(); }
    void RefreshPage() { refresh(); }
    void ClearValues() { clearValues(); }

    void ReadChannel1(int nomer) { readPipe(nomer, 1); }
    void ReadChannel2(int nomer) { readPipe(nomer, 2); }
    void ReadChannel3(int nomer);
    void ShowSensorStates1(const stats::SensorStates &states);
    void ShowSensorStates2(const stats::SensorStates &states);

    QTabWidget *PageControl1;
    QProgressBar *CGauge1;
    ValueLine *Label1, *Label2, *Label4, *Label5, *Label7, *Label8, *Label9;
    QLabel *Label3, *Label6;
    QLabel *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17;

protected:
    void clearValues() override;
    void readVisible() override;

private:
    void readPipe(int nomer, int channel);
    Ui::StatFormM *m_ui;
};

extern TStatFormM *StatFormM;
