#pragma once
// The outdoor air temperature window: the stored days with their
// temperatures; adds or replaces the temperature of a date and deletes a
// day. Opened modal by the main window's "Температура воздуха".

#include <QDialog>

namespace Ui {
class TempForm;
}
class RowsModel;

class TTempForm : public QDialog {
    Q_OBJECT
public:
    explicit TTempForm(QWidget *owner = nullptr);
    ~TTempForm() override;

    // Lists the stored days again; the first becomes the current row.
    void reload();

    void Button3Click(); // "Добавить запись "
    void Button4Click(); // "Отмена"
    void Button1Click(); // "Сохранить"
    void Button5Click(); // "Удалить запись"
    void Button2Click(); // "Выход"

    Ui::TempForm *ui() const { return m_ui; }
    RowsModel *model() const { return m_model; }

private:
    // Switches between viewing and editing.
    void flipEditing();
    Ui::TempForm *m_ui;
    RowsModel *m_model;
};

extern TTempForm *TempForm;
