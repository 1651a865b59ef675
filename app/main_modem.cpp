// Main window: modems.

#include "app/main.h"

#include "app/gsmspeedform.h"
#include "app/balanceform.h"
#include "app/formgsm.h"
#include "data/datamodule.h"
#include "app/newestinstance.h"
#include "link/modemclock.h"
#include "link/modemtext.h"
#include "platform/messages.h"
#include "platform/pump.h"
#include "platform/settings.h"
#include "ui_mainform.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

void TMainForm::connectModem()
{
    m_modemDialogue = std::make_unique<ModemDialogue>(*Comm1);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
    connect(m_ui->N13, &QAction::triggered, this, &TMainForm::N13Click);
    connect(m_ui->N14, &QAction::triggered, this, &TMainForm::N14Click);
}

void TMainForm::SpeedButton1Click()
{
    if (!subscriberTableReady(QStringLiteral("Не создана база данных абонентов")))
        return;
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    const bool hasFields =
        cursor->isOpen() && !cursor->isEmpty() &&
        std::ranges::all_of(QStringList{"port", "telephone", "nabor", "modem"},
                            [&](const QString &f) { return cursor->rows().at(cursor->position()).contains(f); });
    if (!hasFields) {
        Messages::inform(QStringLiteral(
            "Ошибка чтения параметров абонента из базы данных \nвозможно используется старая версия программы"));
        return;
    }
    port = cursor->asText(QStringLiteral("port"));
    telephone = cursor->asText(QStringLiteral("telephone"));
    nabor = cursor->asBool(QStringLiteral("nabor"));
    modem = cursor->asBool(QStringLiteral("modem"));

    if (CheckBox4->isChecked()) {
        Messages::inform(QStringLiteral("Рзъединитесь от модема"));
        return;
    }
    if (async) {
        Messages::inform(QStringLiteral("Порт  ") + port + QStringLiteral(" открыт"));
        return;
    }
    if (!modem) {
        Messages::inform(QStringLiteral("Выберите в НАСТРОЙКАХ   модем"));
        return;
    }
    if (telephone.contains(QLatin1String("no"))) {
        Messages::inform(QStringLiteral(" Телефон не известен ."));
        return;
    }
    // The number goes into an AT command: nothing that could end or chain it.
    const std::optional<QByteArray> command = DialCommand(telephone);
    if (!command) {
        Messages::inform(
            QStringLiteral("Номер телефона может содержать только цифры, пробелы и знаки + - ( ) * # , ! @ W P T"));
        return;
    }

    m_lineBeforeDial = Comm1->settings();
    SerialSettings line = m_lineBeforeDial;
    line.dtr = false;
    line.rts = true;
    line.flowControl = SerialSettings::FlowControl::None;
    line.stopBits = SerialSettings::StopBits::One;
    Comm1->setSettings(line);
    async = true;
    Comm1->setPortName(port);
    if (!Comm1->open()) {
        Messages::inform(QStringLiteral("Ошибка при инициализации порта"));
        async = false;
        restoreLineAfterModem();
        return;
    }

    CGauge1->setValue(0);
    Label1->setText(QString());
    processPendingEvents();
    CheckBox4->setChecked(false);

    if (DialModem(*command) == 5) {
        CheckBox4->setChecked(true);
        SpeedButton1->setEnabled(false);
        Messages::inform(QStringLiteral("Связь с модемами  установлена"));
        processPendingEvents();
        return;
    }
    Messages::inform(QStringLiteral("Связь с модемами не установлена"));
    async = false;
    Comm1->close();
    restoreLineAfterModem();
    SpeedButton1->setEnabled(true);
}

int TMainForm::DialModem(const QByteArray &dialCommand)
{
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    FormGSM->showSubscriber(cursor->asText(QStringLiteral("name")), cursor->asText(QStringLiteral("telephone")),
                            cursor->asText(QStringLiteral("port")));
    const DialOutcome outcome = m_modemDialogue->dial(dialCommand, GsmModemSpeed::text(), *FormGSM);
    int result = -1;
    switch (outcome) {
    case DialOutcome::Cancelled:
        return -1;
    case DialOutcome::Connected:
        Messages::inform(QStringLiteral("Модемы соединились"));
        result = 5;
        break;
    case DialOutcome::Busy:
        Messages::inform(QStringLiteral("Модем занят"));
        break;
    case DialOutcome::NoAnswer:
    case DialOutcome::TimedOut:
        Messages::inform(QStringLiteral("Нет ответа от удалённого модема"));
        break;
    }
    FormGSM->close();
    Comm1->clear();
    return result;
}

void TMainForm::SpeedButton2Click()
{
    if (!CheckBox4->isChecked()) {
        Messages::inform(QStringLiteral("Модемы не соеденены"));
        return;
    }
    ModemClock &clock = ModemClock::current();
    Label1->setText(QStringLiteral("Кладу трубку."));
    processPendingEvents();
    clock.pause(1000);
    SendModemEscape();
    SendModemEscape();
    SendModemEscape();
    clock.pause(2000);
    if (HangUpModem() == 0)
        Messages::inform(QStringLiteral("Модем отключен"));
    Label1->setText(QStringLiteral("Кладу трубку"));
    processPendingEvents();
    CheckBox4->setChecked(false);
    SpeedButton1->setEnabled(true);
    async = false;
    Comm1->close();
    restoreLineAfterModem();
}

int TMainForm::SendModemEscape()
{
    m_modemDialogue->SendModemEscape();
    return 0;
}

int TMainForm::HangUpModem()
{
    m_modemDialogue->HangUpModem();
    return 0;
}

void TMainForm::restoreLineAfterModem() { Comm1->setSettings(m_lineBeforeDial); }

void TMainForm::N13Click()
{
    const QString speed = GsmModemSpeed::text();
    openModal(Form1, this, [&](TForm1 &window) { window.setSpeedText(speed); });
}

void TMainForm::N14Click()
{
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    if (cursor->isEmpty()) {
        Messages::inform(QStringLiteral("Выставьте в настройках у абонента номер COM-порта."));
        return;
    }
    openModal(Form5, this, [&](TForm5 &window) {
        window.setWindowTitle(QStringLiteral("Проверка балланса"));
        window.port = cursor->asText(QStringLiteral("port"));
    });
}
