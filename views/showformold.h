#pragma once
// The archive window for meters whose stored version is from 1.0 to below
// 3.0. Below 2.0 the meter keeps no integral readings for a certificate:
// the certificate choice and the integral grid are then off.

#include "views/archivewindow.h"

namespace Ui {
class ShowFormOld;
}

class TShowFormOld : public ArchiveWindow {
    Q_OBJECT
public:
    explicit TShowFormOld(QWidget *owner = nullptr);
    ~TShowFormOld() override;

    // The certificate check box and "Интегральные данные": checked and
    // enabled for versions from 2.0, unchecked and disabled below.
    void setIntegralControls(bool on);

    Ui::ShowFormOld *ui() const { return m_ui; }

protected:
    void ShowCharts(const QString &unit) override;

private:
    Ui::ShowFormOld *m_ui;
};

// The open window of this class; null while none is open.
extern TShowFormOld *ShowFormOld;
