#pragma once
// The archive-row grid: the rows an archive window's "Что в архиве" or
// "Из архива" selects, with the heat unit in the heat columns' titles.
// One instance lives for the whole run; every archive window shows it
// modal and it keeps its caption and titles from the last showing.

#include <QDialog>
#include <QSqlQuery>

namespace Ui {
class FormaArch;
}
class QueryRowsModel;

class TFormaArch : public QDialog {
    Q_OBJECT
public:
    explicit TFormaArch(QWidget *owner = nullptr);
    ~TFormaArch() override;

    // Titles the heat columns with the unit and shows the rows modal, an
    // empty grid too. The rows are let go when the window closes.
    void showRows(const QString &caption, const QString &unit, QSqlQuery rows);

    void ToolButton1Click(); // "Выход"

    Ui::FormaArch *ui() const { return m_ui; }
    QueryRowsModel *model() const { return m_model; }

private:
    Ui::FormaArch *m_ui;
    QueryRowsModel *m_model;
};

extern TFormaArch *FormaArch;
