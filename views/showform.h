#pragma once
// The archive window for meters whose stored version is 3.0 or later; it
// adds the choice whether the statements print the volume channel, and
// its charts include the cold-water volume.

#include "views/archivewindow.h"

namespace Ui {
class ShowForm;
}

class TShowForm : public ArchiveWindow {
    Q_OBJECT
public:
    explicit TShowForm(QWidget *owner = nullptr);
    ~TShowForm() override;

    Ui::ShowForm *ui() const { return m_ui; }

protected:
    void ShowCharts(const QString &unit) override;

private:
    Ui::ShowForm *m_ui;
};

// The open window of this class; null while none is open.
extern TShowForm *ShowForm;
