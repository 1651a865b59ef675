/*
 * Edits one subscriber's connection settings in a modal dialog. Before the dialog is shown, the
 * main window calls either startWithoutSubscribers or fillFrom; N1Click switches it to a blank new
 * subscriber. Any edit enables OK, and each show or reactivation disables it again, so N3Click can
 * use OK's state to detect unsaved edits. Button1Click builds a SubscriberRecord and checks it for
 * a refusal. It then inserts the record, or updates the row found by the name and address first
 * loaded, refreshes the shared cursor, emits stored and accepts. The controller-line spin uses 0,
 * shown blank, to mean no line has been chosen yet.
 */
#include "optionform.h"

#include "data/designparameters.h"
#include "app/keyfilters.h"
#include "data/datamodule.h"
#include "app/paramform.h"
#include "data/subscriberstore.h"
#include "platform/messages.h"
#include "ui_optionform.h"

#include <QMenuBar>

// openModal points this at the open dialog and restores the previous value afterwards.
TOptionForm *OptionForm = nullptr;

TOptionForm::TOptionForm(QWidget *owner) : QDialog(owner), m_ui(new Ui::OptionForm), m_menu(new QMenuBar(this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_menu->addAction(m_ui->N1);
    m_menu->addAction(m_ui->N3);
    m_ui->mainLayout->setMenuBar(m_menu);
    // The controller line starts blank, meaning not chosen.
    clearControllerLine();
    KeyFilters::digitsOnly(m_ui->Edit4);

    connect(m_ui->Button1, &QPushButton::clicked, this, &TOptionForm::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TOptionForm::Button2Click);
    connect(m_ui->N1, &QAction::triggered, this, &TOptionForm::N1Click);
    connect(m_ui->N3, &QAction::triggered, this, &TOptionForm::N3Click);
    connect(m_ui->CheckBox3, &QCheckBox::toggled, this, &TOptionForm::CheckBox3Click);
    // Every edit to a field enables OK, including the programmatic ones in fillFrom and N1Click.
    for (QLineEdit *edit : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4})
        connect(edit, &QLineEdit::textChanged, this, &TOptionForm::enableOk);
    for (QSpinBox *spin : {m_ui->CSpinEdit1, m_ui->CSpinEdit2, m_ui->CSpinEdit3})
        connect(spin, &QSpinBox::valueChanged, this, &TOptionForm::enableOk);
    for (QCheckBox *box : {m_ui->CheckBox1, m_ui->CheckBox2, m_ui->CheckBox4})
        connect(box, &QCheckBox::toggled, this, &TOptionForm::enableOk);
    // Once a line is chosen the spin keeps to the controller's 13 lines.
    connect(m_ui->CSpinEdit2, &QSpinBox::valueChanged, this, [this](int value) {
        // Raising the minimum means the blank value can't be reached again by stepping down.
        if (value > 0)
            m_ui->CSpinEdit2->setMinimum(1);
    });
}

TOptionForm::~TOptionForm() { delete m_ui; }

void TOptionForm::clearControllerLine()
{
    // The minimum is lowered before setValue(0); otherwise 0 would be clamped to 1. The special
    // text shows 0 as blank.
    m_ui->CSpinEdit2->setMinimum(0);
    m_ui->CSpinEdit2->setSpecialValueText(QStringLiteral(" "));
    m_ui->CSpinEdit2->setValue(0);
}

int TOptionForm::controllerLine() const { return m_ui->CSpinEdit2->value(); }

void TOptionForm::setControllerLine(int line)
{
    m_ui->CSpinEdit2->setMinimum(1);
    // Stored lines are clamped, so 0 becomes 1 and 20 becomes 13.
    m_ui->CSpinEdit2->setValue(qBound(1, line, 13));
}

void TOptionForm::enableOk() { m_ui->Button1->setEnabled(true); }

void TOptionForm::startWithoutSubscribers()
{
    newSubscriber = true;
    // Hidden because the form is already a new subscriber.
    m_ui->N1->setVisible(false);
}

void TOptionForm::fillFrom(const SubscriberCursor &cursor)
{
    const QString name = cursor.asText(QStringLiteral("name"));
    const QString adress = cursor.asText(QStringLiteral("adress"));
    m_ui->Edit2->setText(name);
    m_ui->Edit3->setText(adress);
    // The old name and address are kept for the update, so a renamed subscriber is still found by
    // its stored row.
    oldName = name;
    oldAdress = adress;
    m_ui->CheckBox1->setChecked(cursor.asBool(QStringLiteral("modem")));
    m_ui->Edit1->setText(cursor.asText(QStringLiteral("telephone")));
    // The imbalance switch and percent, rounded as the poll reads them.
    const int TP = cursor.asRounded(QStringLiteral("TP"));
    const int TV = cursor.asRounded(QStringLiteral("TV"));
    // The stored port text is turned into the number the spin shows.
    m_ui->CSpinEdit1->setValue(SubscriberStore::portNumberFromText(cursor.asText(QStringLiteral("port"))));
    m_ui->CheckBox2->setChecked(cursor.asBool(QStringLiteral("nabor")));
    m_ui->CheckBox3->setChecked(cursor.asBool(QStringLiteral("kc")));
    setControllerLine(cursor.asInt(QStringLiteral("nomerks")));
    m_ui->CSpinEdit3->setValue(cursor.asInt(QStringLiteral("nomer")));
    setWindowTitle(name);
    // Imbalance control is on only when TP is positive; a percent of zero or below shows as an
    // empty field.
    m_ui->CheckBox4->setChecked(TP > 0);
    m_ui->Edit4->setText(TV > 0 ? QString::number(TV) : QString());
    newSubscriber = false;
    if (!m_ui->CheckBox3->isChecked()) {
        m_ui->Label3->hide();
        m_ui->CSpinEdit2->hide();
        // Without kc the controller widgets are hidden and the line is set to 1, so a later save
        // stores 1 rather than 0.
        setControllerLine(1);
    }
}

SubscriberRecord TOptionForm::record() const
{
    SubscriberRecord r;
    r.name = m_ui->Edit2->text();
    r.adress = m_ui->Edit3->text();
    r.nomer = m_ui->CSpinEdit3->value();
    r.modem = m_ui->CheckBox1->isChecked();
    r.telephone = m_ui->Edit1->text();
    r.nabor = m_ui->CheckBox2->isChecked();
    r.port = m_ui->CSpinEdit1->value();
    r.kc = m_ui->CheckBox3->isChecked();
    r.nomerks = controllerLine();
    r.imbalanceOn = m_ui->CheckBox4->isChecked();
    bool ok = false;
    const int percent = m_ui->Edit4->text().toInt(&ok);
    // Edit4 accepts digits only, so only an empty field fails to parse; it gives -1, while "15"
    // gives 15.
    r.imbalancePercent = ok ? percent : -1;
    return r;
}

void TOptionForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each reactivation, like the first show, disables OK until the next edit.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TOptionForm::showEvent(QShowEvent *event)
{
    // The show comes after fillFrom, whose field changes enabled OK, so OK is reset here.
    QDialog::showEvent(event);
    FormActivate();
}

void TOptionForm::FormActivate() { m_ui->Button1->setEnabled(false); }

void TOptionForm::CheckBox3Click()
{
    const bool on = m_ui->CheckBox3->isChecked();
    // Toggling kc shows or hides the controller line widgets and counts as an edit.
    m_ui->Label3->setVisible(on);
    m_ui->CSpinEdit2->setVisible(on);
    enableOk();
}

void TOptionForm::Button1Click()
{
    const SubscriberRecord r = record();
    // The record is checked before anything is written.
    if (const auto refusal = SubscriberStore::refusal(r)) {
        Messages::inform(*refusal);
        return;
    }
    QString error;
    const SubscriberStore::Result result =
        newSubscriber ? SubscriberStore::insert(r, &error) : SubscriberStore::update(oldName, oldAdress, r, &error);
    if (result == SubscriberStore::Result::Duplicate) {
        Messages::inform(QStringLiteral(" В базе данных уже есть абонент с таким именем и адресом "));
        return;
    }
    if (result == SubscriberStore::Result::Unavailable) {
        Messages::inform(error);
        return;
    }
    if (result == SubscriberStore::Result::Failed) {
        Messages::inform(newSubscriber ? QStringLiteral("Поймано исключение при записи в таблицу для абонентов \n"
                                                        "возможно используется старая версия программы")
                                       : QStringLiteral("Поймано исключение при записи в таблицу для абонентов \n"));
        return;
    }
    SubscriberCursor *cursor = DataModule1->QueryTable1;
    try {
        // A refresh failure is reported, but the dialog still emits stored and closes, because the
        // write has already succeeded.
        cursor->refresh();
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Настройка абонента"));
    }
    if (newSubscriber)
        cursor->last();
    emit stored();
    accept();
}

// Closing does not save.
void TOptionForm::Button2Click() { close(); }

void TOptionForm::N1Click()
{
    setWindowTitle(QStringLiteral("Новый абонент"));
    m_ui->Edit2->clear();
    m_ui->Edit3->clear();
    m_ui->Edit1->clear();
    m_ui->CSpinEdit3->setValue(0);
    m_ui->CheckBox1->setChecked(false);
    m_ui->CheckBox2->setChecked(false);
    m_ui->CSpinEdit1->setValue(1);
    m_ui->CheckBox3->setChecked(false);
    // Called directly to hide the controller widgets at once, whatever state the toggle signal
    // left them in.
    CheckBox3Click();
    // A new subscriber starts without the controller line and the
    // imbalance control of the one shown before.
    clearControllerLine();
    m_ui->CheckBox4->setChecked(false);
    m_ui->Edit4->clear();
    // OK is disabled after the clears, which had enabled it through the edit signals.
    m_ui->Button1->setEnabled(false);
    newSubscriber = true;
}

void TOptionForm::N3Click()
{
    // An enabled OK means unsaved edits, so the design parameters are loaded only for saved
    // values.
    if (m_ui->Button1->isEnabled()) {
        Messages::inform(QStringLiteral("Сохраните настройки абонента"));
        return;
    }
    const QString name = m_ui->Edit2->text();
    const QString adress = m_ui->Edit3->text();
    std::optional<DesignValues> values;
    try {
        // A DbError is swallowed and treated the same as a subscriber that is not found.
        values = DesignParameters::load(name, adress);
    } catch (const db::DbError &) {
    }
    if (!values) {
        Messages::inform(QStringLiteral("Абонент не найден в базе данных"));
        return;
    }
    TParamForm::open(this, name, adress, *values);
}
