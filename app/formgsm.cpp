/*
 * Implements the DialView that the modem dialogue drives. open resets the window and shows it,
 * pass is called on each wait pass to advance the gauge and pump events, received shows the byte
 * count and the reply text, and finish closes the window. Cancelling goes through the global
 * DialCancelled, which is raised by the button, by the close box and by Escape.
 */
#include "formgsm.h"

#include "platform/pump.h"
#include "ui_formgsm.h"

#include <QCloseEvent>

bool DialCancelled = false;
TFormGSM *FormGSM = nullptr;

namespace {
// Reply texts kept in the window; a long wait adds one per read.
constexpr int kMemoLines = 500;

// The total is zero-padded to five digits, so 37 shows as "00037"; a longer number is shown in
// full.
QString byteCountLine(int total)
{
    return QStringLiteral("Количество прочитанных байт : ") + QStringLiteral("%1").arg(total, 5, 10, QLatin1Char('0'));
}
} // namespace

TFormGSM::TFormGSM(QWidget *owner) : QDialog(owner), m_ui(new Ui::FormGSM)
{
    m_ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The memo keeps only the newest 500 blocks and drops older lines as new ones arrive.
    m_ui->Memo1->setMaximumBlockCount(kMemoLines);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormGSM::Button1Click);
}

TFormGSM::~TFormGSM() { delete m_ui; }

void TFormGSM::Button1Click()
{
    DialCancelled = true;
    // The flag is raised before close; closeEvent raises it again, which changes nothing.
    close();
}

void TFormGSM::FormClose() { DialCancelled = true; }

void TFormGSM::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TFormGSM::reject()
{
    // Escape closes the window as its close box does.
    FormClose();
    QDialog::reject();
}

void TFormGSM::showSubscriber(const QString &name, const QString &telephone, const QString &port)
{
    m_ui->Label5->setText(name);
    m_ui->Label6->setText(telephone);
    m_ui->Label7->setText(QStringLiteral("Порт ") + port + QStringLiteral(" открыт"));
}

void TFormGSM::open(const QString &speedText)
{
    m_ui->Memo1->clear();
    m_ui->ProgressBar1->setValue(0);
    m_ui->Label8->setText(byteCountLine(0));
    m_ui->Label10->setText(speedText + QStringLiteral(" б/с"));
    show();
    raise();
    activateWindow();
}

void TFormGSM::pass(int number)
{
    raise();
    // The bar moves on even passes only and wraps to zero at its maximum: with a maximum of 100 it
    // returns to 0 after 200 passes started from 0.
    if (number % 2 == 0)
        m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->value() + 1);
    if (m_ui->ProgressBar1->value() >= m_ui->ProgressBar1->maximum())
        m_ui->ProgressBar1->setValue(0);
    // Pumping events here lets a click on the cancel button be handled while the dial loop is
    // running.
    processPendingEvents();
}

void TFormGSM::received(int total, const QString &replyText)
{
    m_ui->Label8->setText(byteCountLine(total));
    m_ui->Memo1->appendPlainText(replyText);
}
