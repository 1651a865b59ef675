#pragma once
// The cold-water temperature window: the operator types the real
// cold-water temperature of the current subscriber's meter; "OK" checks
// and stores it, "Отмена" stores nothing. The edit always starts at 15.9.
// Every way of closing frees the window.

#include <QDialog>

namespace Ui {
class FormTXV;
}

class TFormTXV : public QDialog {
    Q_OBJECT
public:
    explicit TFormTXV(QWidget *owner = nullptr);
    ~TFormTXV() override;

    void Button1Click(); // "OK"
    void Button2Click(); // "Отмена"

    Ui::FormTXV *ui() const { return m_ui; }

private:
    Ui::FormTXV *m_ui;
};

extern TFormTXV *FormTXV;
