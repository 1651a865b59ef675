/*
 * Runs one balance request at a time through a RecKomGSM channel that lives only inside
 * Button1Click, with this window acting as the channel's GsmView for the memo, the progress bar
 * and the request button. While the request runs, gsm points at that channel, so the cancel button
 * can raise its cancelled flag. The port is opened, asked for the balance and closed again before
 * the click handler returns.
 */
#include "balanceform.h"

#include "link/modemtext.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "ui_balanceform.h"

TForm5 *Form5 = nullptr;

TForm5::TForm5(QWidget *owner) : QDialog(owner), m_ui(new Ui::Form5)
{
    m_ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TForm5::Button3Click);
}

TForm5::~TForm5() { delete m_ui; }

void TForm5::Button1Click()
{
    // The port name must be exactly four characters and contain "COM": "COM3" passes, while
    // "COM10" or an empty port is refused before anything is opened.
    if (port.size() != 4 || !port.contains(QLatin1String("COM"))) {
        Messages::inform(QStringLiteral("Выберите нужный COM - порт в настройках программы"));
        return;
    }
    // The code goes into an AT command: nothing that could end or chain it.
    const QString code = m_ui->Edit1->text();
    if (!UssdCodeIsValid(code)) {
        Messages::inform(QStringLiteral("Номер для определения балланса может содержать только цифры и знаки * и #"));
        return;
    }
    m_ui->Memo1->clear();
    // The channel takes the port, the modem speed stored in the settings, the USSD code and this
    // window as its view.
    RecKomGSM channel(port, GsmModemSpeed::text(), code, *this);
    // gsm holds the address of a local object, so it is reset to null below before the channel
    // goes out of scope; a cancel that comes after the request then finds null.
    gsm = &channel;
    m_ui->Button1->setEnabled(false);
    m_ui->Button3->setEnabled(true);
    // ClosePort runs only after a successful open; a failed open goes straight to re-enabling the
    // buttons.
    if (channel.OpenPort()) {
        channel.RequestBalance();
        channel.ClosePort();
    }
    gsm = nullptr;
    m_ui->Button1->setEnabled(true);
    m_ui->Button3->setEnabled(false);
}

void TForm5::Button2Click() { close(); }

void TForm5::Button3Click()
{
    if (gsm)
        gsm->cancelled = true;
}

void TForm5::clearMemo() { m_ui->Memo1->clear(); }
void TForm5::addMemoLine(const QString &text) { m_ui->Memo1->appendPlainText(text); }
int TForm5::progress() const { return m_ui->ProgressBar1->value(); }
void TForm5::setProgress(int position) { m_ui->ProgressBar1->setValue(position); }
void TForm5::setProgressMaximum(int maximum) { m_ui->ProgressBar1->setMaximum(maximum); }
void TForm5::setRequestEnabled(bool enabled) { m_ui->Button1->setEnabled(enabled); }
