#pragma once
// The connection window "GSM- связь": shown without modality while the
// modem dialogue dials; it shows the subscriber, the number, the port, the
// speed, the bytes received and every reply text, and offers
// "Отмена соединения". Created once at start-up and reused for every dial.

#include "link/modemdialogue.h"

#include <QDialog>

namespace Ui {
class FormGSM;
}

// Raised by the connection window's cancel button and by closing it; the
// dial clears it before writing its command and tests it once a pass.
extern bool DialCancelled;

class TFormGSM : public QDialog, public DialView {
    Q_OBJECT
public:
    explicit TFormGSM(QWidget *owner = nullptr);
    ~TFormGSM() override;

    void Button1Click(); // "Отмена соединения"
    void FormClose();

    // The subscriber, number and port of the dial (before open()).
    void showSubscriber(const QString &name, const QString &telephone, const QString &port);

    void open(const QString &speedText) override;
    bool cancelled() const override { return DialCancelled; }
    void clearCancel() override { DialCancelled = false; }
    bool isShown() const override { return isVisible(); }
    void pass(int number) override;
    void received(int total, const QString &replyText) override;
    void finish() override { close(); }

    Ui::FormGSM *ui() const { return m_ui; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    Ui::FormGSM *m_ui;
};

extern TFormGSM *FormGSM;
