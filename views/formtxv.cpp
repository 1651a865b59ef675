/*
 * Builds the cold-water temperature dialog from its form and wires its two buttons. "OK" parses
 * the edit and, only when the text is valid, stores the value under the meter number of the
 * current subscriber's row and then accepts; "Отмена" rejects.
 */
#include "formtxv.h"

#include "data/datamodule.h"
#include "platform/messages.h"
#include "ui_formtxv.h"
#include "views/coldwatertemperature.h"

TFormTXV *FormTXV = nullptr;

TFormTXV::TFormTXV(QWidget *owner) : QDialog(owner), m_ui(new Ui::FormTXV)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormTXV::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormTXV::Button2Click);
}

TFormTXV::~TFormTXV() { delete m_ui; }

void TFormTXV::Button1Click()
{
    const auto value = ColdWaterTemperature::parse(m_ui->Edit1->text());
    // Invalid text only informs the operator; the dialog stays open with the text as typed.
    if (!value) {
        Messages::inform(ColdWaterTemperature::kInvalid);
        return;
    }
    try {
        ColdWaterTemperature::store(DataModule1->QueryTable1->asText(QStringLiteral("zavnom")), *value);
    } catch (const db::DbError &e) {
        // Nothing stored; the operator may try again or cancel.
        Messages::informCaught(e, QStringLiteral("Установить ТХВ"));
        return;
    }
    // Accepting only after the store has succeeded means the caller sees Accepted only when a
    // value was saved.
    accept();
}

void TFormTXV::Button2Click() { reject(); }
