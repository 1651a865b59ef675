// Main window: modems.

#include "app/main.h"

#include "app/gsmspeedform.h"
#include "app/balanceform.h"
#include "app/formgsm.h"
#include "data/datamodule.h"
#include "app/newestinstance.h"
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
    // The dialogue drives the same port as the poll, so connectLink must run first.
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
    // Every one of the four fields must be present in the current row's map; a table from an older
    // layout fails here.
    const bool hasFields =
        cursor->isOpen() && !cursor->isEmpty() &&
        std::ranges::all_of(QStringList{"port", "telephone", "nabor", "modem"},
                            [&](const QString &f) { return cursor->rows().at(cursor->position()).contains(f); });
    if (!hasFields) {
        Messages::inform(QStringLiteral(
            "Ошибка чтения параметров абонента из базы данных \nвозможно используется старая версия программы"));
        return;
    }
    // These window fields take the current row's values before the checks below, so they change
    // even when the dial is refused.
    port = cursor->asText(QStringLiteral("port"));
    telephone = cursor->asText(QStringLiteral("telephone"));
    nabor = cursor->asBool(QStringLiteral("nabor"));
    modem = cursor->asBool(QStringLiteral("modem"));

    if (CheckBox4->isChecked()) {
        Messages::inform(QStringLiteral("Рзъединитесь от модема"));
        return;
    }
    // async set means a line is already held by a poll or an earlier dial.
    if (async) {
        Messages::inform(QStringLiteral("Порт  ") + port + QStringLiteral(" открыт"));
        return;
    }
    if (const std::optional<QString> refusal = ModemDialogue::DialRefusal(modem, telephone)) {
        Messages::inform(*refusal);
        return;
    }

    // async is set before the port opens and cleared if opening fails.
    async = true;
    if (!m_modemDialogue->openLine(port)) {
        async = false;
        return;
    }
    CGauge1->setValue(0);
    Label1->setText(QString());
    processPendingEvents();
    CheckBox4->setChecked(false);

    // Only a result of 5 counts as connected. Any other value reports failure, clears async,
    // closes the line and re-enables the dial button.
    if (DialModem(*DialCommand(telephone)) == 5) {
        CheckBox4->setChecked(true);
        SpeedButton1->setEnabled(false);
        Messages::inform(QStringLiteral("Связь с модемами  установлена"));
        processPendingEvents();
        return;
    }
    Messages::inform(QStringLiteral("Связь с модемами не установлена"));
    async = false;
    m_modemDialogue->closeLine();
    SpeedButton1->setEnabled(true);
}

int TMainForm::DialModem(const QByteArray &dialCommand)
{
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    // The GSM window shows the name, telephone and port of the current row while dialling.
    FormGSM->showSubscriber(cursor->asText(QStringLiteral("name")), cursor->asText(QStringLiteral("telephone")),
                            cursor->asText(QStringLiteral("port")));
    return m_modemDialogue->DialModem(dialCommand, GsmModemSpeed::text(), *FormGSM);
}

void TMainForm::SpeedButton2Click()
{
    if (!CheckBox4->isChecked()) {
        Messages::inform(QStringLiteral("Модемы не соеденены"));
        return;
    }
    // Each progress text of the hang-up is written to Label1 and pumped, so it appears while the
    // hang-up runs.
    m_modemDialogue->hangUp([this](const QString &text) {
        Label1->setText(text);
        processPendingEvents();
    });
    CheckBox4->setChecked(false);
    SpeedButton1->setEnabled(true);
    async = false;
}

void TMainForm::N13Click()
{
    const QString speed = GsmModemSpeed::text();
    // Capturing by reference is sound because prepare runs inside openModal, before this function
    // returns.
    openModal(Form1, this, [&](TForm1 &window) { window.setSpeedText(speed); });
}

void TMainForm::N14Click()
{
    const SubscriberCursor *cursor = DataModule1->QueryTable1;
    // Only an empty table is refused; the port of the current row goes to the balance window
    // before it opens.
    if (cursor->isEmpty()) {
        Messages::inform(QStringLiteral("Выставьте в настройках у абонента номер COM-порта."));
        return;
    }
    openModal(Form5, this, [&](TForm5 &window) {
        window.setWindowTitle(QStringLiteral("Проверка балланса"));
        window.port = cursor->asText(QStringLiteral("port"));
    });
}
