#pragma once
// The design parameters window: a subscriber's design room and outdoor air
// temperatures and mean hourly heating load, and the heating schedule's
// supply and return temperatures t1/t2 shared by all subscribers. Opened
// modal from the subscriber settings window for the subscriber it shows.

#include <QDialog>

namespace Ui {
class ParamForm;
}
struct DesignValues;

class TParamForm : public QDialog {
    Q_OBJECT
public:
    explicit TParamForm(QWidget *owner = nullptr);
    ~TParamForm() override;

    // Opens a fresh window for the subscriber over `owner`, which hides
    // while it is shown; returns when it has closed.
    static void open(QWidget *owner, const QString &name, const QString &adress, const DesignValues &values);

    // The subscriber whose values the save stores.
    void setSubscriber(const QString &name, const QString &adress);
    // Shows the subscriber's stored values and the schedule temperatures.
    void showValues(const DesignValues &values);
    void showSchedule(int t1, int t2);

    void Button3Click(); // "Редактировоть "
    void Button4Click(); // "Отмена"
    void Button1Click(); // "Сохранить "
    void Button2Click(); // "Выход"

    bool editing() const;
    Ui::ParamForm *ui() const { return m_ui; }

private:
    void setEditing(bool on);
    Ui::ParamForm *m_ui;
    QString m_name;
    QString m_adress;
};

extern TParamForm *ParamForm;
