#pragma once
// The subscriber settings window: name, address, network number and how
// the meter is reached (modem and telephone, port, communication controller
// and its line) of one abonent row; it also adds subscribers. The hidden
// switch and percent of the mass-imbalance control travel through it and
// are written back with the row. Opened modal by "Настройка абонента".

#include <QDialog>

namespace Ui {
class OptionForm;
}
class QMenuBar;
class SubscriberCursor;
struct SubscriberRecord;

class TOptionForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionForm(QWidget *owner = nullptr);
    ~TOptionForm() override;

    // True makes OK insert a new row; false makes it change the row that
    // oldName/oldAdress name (the row that filled the window).
    bool newSubscriber = false;
    QString oldName;
    QString oldAdress;

    // Inserts on OK, without "Новый Абонент": the table has no rows yet.
    void startWithoutSubscribers();
    // Fills the window from the cursor's current row.
    void fillFrom(const SubscriberCursor &cursor);

    void FormActivate();   // disables OK until something changes
    void Button1Click();   // "ОК"
    void Button2Click();   // "Выход"
    void N1Click();        // "Новый Абонент"
    void N3Click();        // "Дополнительные настройки"
    void CheckBox3Click(); // the controller line shows with the controller

    // The controller line: 0 until the program or the operator sets one.
    int controllerLine() const;
    void setControllerLine(int line);
    SubscriberRecord record() const;

    Ui::OptionForm *ui() const { return m_ui; }
    QMenuBar *menuBar() const { return m_menu; }

signals:
    // "ОК" has stored the row and moved the cursor onto a new one.
    void stored();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clearControllerLine();
    void enableOk();
    Ui::OptionForm *m_ui;
    QMenuBar *m_menu;
};

extern TOptionForm *OptionForm;
