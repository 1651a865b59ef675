#pragma once
// The modem-speed window: the operator picks the speed the GSM modem is
// set to, and "Сохранить" stores it in rk52.ini, section "GSM", key "V"
// (read by the dial and by the balance request).

#include <QDialog>

namespace Ui {
class Form1;
}

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget *owner = nullptr);
    ~TForm1() override;

    // Selects the entry with this text; an unknown text keeps "9600".
    void setSpeedText(const QString &text);

    void Button1Click(); // "Сохранить"
    void Button2Click(); // "Выход"

    Ui::Form1 *ui() const { return m_ui; }

private:
    Ui::Form1 *m_ui;
};

extern TForm1 *Form1;
