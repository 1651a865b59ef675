#pragma once
// The integral grid: every reading of the meter's integral table by date,
// with the heat unit in the heat columns' titles. An archive window's
// "Интегральные данные" makes one for each showing; the instance made at
// start-up is never shown.

#include <QDialog>
#include <QSqlQuery>

namespace Ui {
class FormaInt;
}
class QueryRowsModel;

class TFormaInt : public QDialog {
    Q_OBJECT
public:
    explicit TFormaInt(QWidget *owner = nullptr);
    ~TFormaInt() override;

    // Titles the heat columns with the unit and takes the readings; false
    // when there is none.
    bool setRows(const QString &unit, QSqlQuery rows);

    void ToolButton1Click(); // "Выход"

    Ui::FormaInt *ui() const { return m_ui; }
    QueryRowsModel *model() const { return m_model; }

private:
    Ui::FormaInt *m_ui;
    QueryRowsModel *m_model;
};

extern TFormaInt *FormaInt;
