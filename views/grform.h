#pragma once
// The chart window of the older archive window (meters of versions 1 and 2):
// heat, mass, temperature and pressure, one chart a page.

#include "views/chartwindow.h"

namespace Ui {
class GrForm;
}

class TGrForm : public ChartWindow {
    Q_OBJECT
public:
    explicit TGrForm(QWidget *owner = nullptr);
    ~TGrForm() override;

    void ToolButton1Click() { nextDay(); }  // next day
    void ToolButton2Click() { priorDay(); } // previous day

    Ui::GrForm *ui() const { return m_ui; }

private:
    Ui::GrForm *m_ui;
};

extern TGrForm *GrForm;
