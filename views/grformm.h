#pragma once
// The chart window of the current archive window (meters of version 3 and later):
// heat, mass, temperature, pressure and cold-water volume, one chart a page.

#include "views/chartwindow.h"

namespace Ui {
class GrFormM;
}

class TGrFormM : public ChartWindow {
    Q_OBJECT
public:
    explicit TGrFormM(QWidget *owner = nullptr);
    ~TGrFormM() override;

    void ToolButton1Click() { nextDay(); }  // next day
    void ToolButton3Click() { priorDay(); } // previous day

    Ui::GrFormM *ui() const { return m_ui; }

private:
    Ui::GrFormM *m_ui;
};

extern TGrFormM *GrFormM;
