#pragma once
// The subscriber table window: every subscriber with its meter's factory
// number over the current-subscriber cursor (a click makes a row current),
// the door to the meter's archive window, deletion of a subscriber, and the
// subscriber search. Opened modal by the main window's "Архивы".

#include <QDialog>

namespace Ui {
class TableForm;
}
class RowsModel;

class TTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TTableForm(QWidget *owner = nullptr);
    ~TTableForm() override;

    void SpeedButton1Click(); // "Отчёты и графики"
    void SpeedButton2Click(); // "Удалить запись"
    void SpeedButton3Click(); // "Выход"
    void SpeedButton4Click(); // "Поиск абонентов "

    Ui::TableForm *ui() const { return m_ui; }
    // Shows the cursor's rows again and selects its current row.
    void reload();

signals:
    // "Отчёты и графики" was pressed, before the archive window opens.
    void reportsRequested();

private:
    void selectCurrent();
    Ui::TableForm *m_ui;
    RowsModel *m_model;
};

extern TTableForm *TableForm;
