/*
 * Lists outdoor air temperatures by date and lets the operator add or delete one. The entry
 * controls and their buttons flip together between enabled and disabled: "Edit" and "Cancel" both
 * flip them, and a successful save reloads the list and flips them back. Deletion works on the
 * grid's current row outside editing.
 */
#include "tempform.h"

#include "data/bookkeeping.h"
#include "app/keyfilters.h"
#include "data/outdoortemperatures.h"
#include "app/rowsmodel.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "ui_tempform.h"

TTempForm *TempForm = nullptr;

TTempForm::TTempForm(QWidget *owner)
    : QDialog(owner), m_ui(new Ui::TempForm),
      m_model(new RowsModel({{QStringLiteral("tdate"), QStringLiteral("Дата"), 80, false},
                             {QStringLiteral("Temp"), QStringLiteral("Температура воздуха, °C"), 189, true}},
                            this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_model->attach(m_ui->DBGrid1);
    m_ui->DateTimePicker1->setDisplayFormat(Formats::toQtDateFormat(Formats::shortDateFormat()));
    m_ui->DateTimePicker1->setDate(QDate::currentDate());
    KeyFilters::commaToPoint(m_ui->Edit1);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TTempForm::Button3Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, &TTempForm::Button4Click);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TTempForm::Button1Click);
    connect(m_ui->Button5, &QPushButton::clicked, this, &TTempForm::Button5Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TTempForm::Button2Click);
}

TTempForm::~TTempForm() { delete m_ui; }

void TTempForm::reload()
{
    m_model->setRows(OutdoorTemperatures::list());
    // Each reload makes the first row current, so a delete right after acts on the first listed
    // date unless another row is clicked.
    m_ui->DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

void TTempForm::flipEditing()
{
    // Each control inverts its own state, so one call both enters and leaves editing, and the two
    // groups stay opposite only because they start opposite.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->Button1, m_ui->Button4, m_ui->Button3, m_ui->Edit1,
                                                       m_ui->DateTimePicker1})
        w->setEnabled(!w->isEnabled());
}

void TTempForm::Button3Click() { flipEditing(); }
void TTempForm::Button4Click() { flipEditing(); }
void TTempForm::Button2Click() { close(); }

void TTempForm::Button1Click()
{
    const auto temperature = typedNumber(m_ui->Edit1->text(), 1);
    // Bad input keeps the window in editing with the typed text.
    if (!temperature) {
        Messages::inform(QStringLiteral("Ошибка ввода числа"));
        return;
    }
    try {
        OutdoorTemperatures::store(m_ui->DateTimePicker1->date(), *temperature);
    } catch (const db::DbError &e) {
        // On a database error the list is not reloaded and editing stays on.
        Messages::informCaught(e, QStringLiteral("Температура воздуха: запись"));
        return;
    }
    reload();
    flipEditing();
}

void TTempForm::Button5Click()
{
    const int row = m_ui->DBGrid1->currentIndex().row();
    // When there is no current row, as in an empty list, nothing is removed.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QVariantMap &day = m_model->rows().at(row);
    try {
        // The row is identified by its date together with its temperature value.
        OutdoorTemperatures::remove(db::asDate(day.value(QStringLiteral("tdate"))),
                                    db::asFloat(day.value(QStringLiteral("temp"))));
    } catch (const db::DbError &e) {
        Messages::informCaught(e, QStringLiteral("Температура воздуха: удаление"));
    }
    reload();
}
