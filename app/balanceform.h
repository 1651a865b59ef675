#pragma once
// The balance window "Проверка балланса": asks the GSM modem on the
// current subscriber's port for the SIM card's balance with a USSD code
// and shows the decoded answer. One GSM command channel per request.

#include "link/reckomgsm.h"

#include <QDialog>

namespace Ui {
class Form5;
}

class TForm5 : public QDialog, public GsmView {
    Q_OBJECT
public:
    explicit TForm5(QWidget *owner = nullptr);
    ~TForm5() override;

    // The current subscriber's port name, set by the opener.
    QString port;
    // The channel of the running request; null between requests.
    RecKomGSM *gsm = nullptr;

    void Button1Click(); // "Запросить балланс"
    void Button2Click(); // "Закрыть"
    void Button3Click(); // "Отмена"

    void clearMemo() override;
    void addMemoLine(const QString &text) override;
    int progress() const override;
    void setProgress(int position) override;
    void setProgressMaximum(int maximum) override;
    void setRequestEnabled(bool enabled) override;

    Ui::Form5 *ui() const { return m_ui; }

private:
    Ui::Form5 *m_ui;
};

extern TForm5 *Form5;
