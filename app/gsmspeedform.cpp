/*
 * Offers a fixed list of modem speeds with 9600 preselected. "Сохранить" stores the chosen text
 * through GsmModemSpeed::setText and closes the window only when the write succeeds.
 */
#include "gsmspeedform.h"

#include "platform/messages.h"
#include "platform/settings.h"
#include "ui_gsmspeedform.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *owner) : QDialog(owner), m_ui(new Ui::Form1)
{
    m_ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // "Custom" is the first entry, and Button1Click refuses it.
    m_ui->ComComboBox1->addItems({"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                                  "38400", "56000", "57600", "115200", "128000", "256000"});
    m_ui->ComComboBox1->setCurrentText(QStringLiteral("9600"));
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
}

TForm1::~TForm1() { delete m_ui; }

void TForm1::setSpeedText(const QString &text)
{
    const int at = m_ui->ComComboBox1->findText(text);
    // findText gives -1 for an unknown text, which leaves the current choice as it is.
    if (at >= 0)
        m_ui->ComComboBox1->setCurrentIndex(at);
}

void TForm1::Button1Click()
{
    const QString text = m_ui->ComComboBox1->currentText();
    // The test is a substring match on "Custom", not an equality test.
    if (text.contains(QLatin1String("Custom"))) {
        Messages::inform(QStringLiteral("Выбрана непонятная скорость соединения"));
        return;
    }
    // If the write fails, the window stays open and the message names the rk52 settings file.
    if (!GsmModemSpeed::setText(text)) {
        Messages::inform(QStringLiteral("Поймано исключение: не удалось записать ") +
                         IniFile::fileNameFor(IniFile::Kind::Rk52));
        return;
    }
    close();
}

void TForm1::Button2Click() { close(); }
