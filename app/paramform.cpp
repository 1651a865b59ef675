/*
 * Shows one subscriber's design values and the heating schedule temperatures t1/t2, which all
 * subscribers share. The window starts read-only, with the stored values in the DBEdit fields.
 * "Редактировоть" swaps in the plain Edit fields, filled from those, and unlocks the two schedule
 * fields. Saving checks each typed number, writes t1/t2 through DesignTemperatures, then stores
 * the three values under the name and address given to setSubscriber, shows them as reloaded and
 * leaves editing. open fills a new window with the caller's values and the current t1/t2 before it
 * is shown.
 */
#include "paramform.h"

#include "data/bookkeeping.h"
#include "data/designparameters.h"
#include "app/keyfilters.h"
#include "app/newestinstance.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "ui_paramform.h"

#include <QRegularExpressionValidator>

TParamForm *ParamForm = nullptr;

namespace {
// A null value shows as an empty field rather than as 0.
QString shown(const QVariant &v) { return v.isNull() ? QString() : Formats::general(v.toDouble()); }
} // namespace

TParamForm::TParamForm(QWidget *owner) : QDialog(owner), m_ui(new Ui::ParamForm)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    for (QLineEdit *edit : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3})
        KeyFilters::commaToPoint(edit);
    // Two digits at most.
    for (QLineEdit *edit : {m_ui->MaskEdit1, m_ui->MaskEdit2})
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), edit));
    connect(m_ui->Button3, &QPushButton::clicked, this, &TParamForm::Button3Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, &TParamForm::Button4Click);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TParamForm::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TParamForm::Button2Click);
}

TParamForm::~TParamForm() { delete m_ui; }

void TParamForm::open(QWidget *owner, const QString &name, const QString &adress, const DesignValues &values)
{
    openModal(
        ParamForm, owner,
        [&](TParamForm &window) {
            window.setSubscriber(name, adress);
            window.showValues(values);
            window.showSchedule(DesignTemperatures::t1(), DesignTemperatures::t2());
        },
        true);
}

void TParamForm::setSubscriber(const QString &name, const QString &adress)
{
    m_name = name;
    m_adress = adress;
}

void TParamForm::showValues(const DesignValues &values)
{
    m_ui->DBEdit1->setText(shown(values.TP));
    m_ui->DBEdit2->setText(shown(values.TV));
    m_ui->DBEdit3->setText(shown(values.D));
}

void TParamForm::showSchedule(int t1, int t2)
{
    // "%.2d" pads to at least two digits, so 5 shows as "05" and 95 as "95".
    m_ui->MaskEdit1->setText(QString::asprintf("%.2d", t1));
    m_ui->MaskEdit2->setText(QString::asprintf("%.2d", t2));
}

// "Сохранить" is enabled only while editing, so its state also serves as the editing flag.
bool TParamForm::editing() const { return m_ui->Button1->isEnabled(); }

void TParamForm::setEditing(bool on)
{
    const std::pair<QLineEdit *, QLineEdit *> fields[] = {
        {m_ui->DBEdit1, m_ui->Edit1}, {m_ui->DBEdit2, m_ui->Edit2}, {m_ui->DBEdit3, m_ui->Edit3}};
    // Entering editing copies each shown value into its Edit, so the operator starts from the
    // stored figure; leaving editing only hides the Edits, and the next edit copies the values in
    // again.
    for (const auto &[bound, edit] : fields) {
        if (on)
            edit->setText(bound->text());
        edit->setVisible(on);
        bound->setVisible(!on);
    }
    m_ui->Button4->setEnabled(on);
    m_ui->Button1->setEnabled(on);
    m_ui->Button3->setEnabled(!on);
    m_ui->MaskEdit1->setReadOnly(!on);
    m_ui->MaskEdit2->setReadOnly(!on);
}

void TParamForm::Button3Click() { setEditing(true); }
void TParamForm::Button4Click() { setEditing(false); }
void TParamForm::Button2Click() { close(); }

void TParamForm::Button1Click()
{
    // The fields are checked in turn, and the first bad one stops the save with its own message
    // before anything is written.
    const auto tp = typedNumber(m_ui->Edit1->text(), 1);
    if (!tp) {
        Messages::inform(QStringLiteral("Ошибка в установке температуры воздуха в помещении"));
        return;
    }
    const auto tv = typedNumber(m_ui->Edit2->text(), 1);
    if (!tv) {
        Messages::inform(QStringLiteral("Ошибка в установке расчётной температуры наружного воздуха"));
        return;
    }
    const auto d = typedNumber(m_ui->Edit3->text(), 3);
    if (!d) {
        Messages::inform(QStringLiteral("Ошибка в установке отопительной нагрузки"));
        return;
    }
    // An empty field reads as 0.
    const int t1 = m_ui->MaskEdit1->text().toInt();
    const int t2 = m_ui->MaskEdit2->text().toInt();
    // The schedule is written before the subscriber's values. If setT1 fails, setT2 is not tried.
    // If setT1 succeeds and setT2 fails, t1 has already changed. A later database error leaves
    // both t1 and t2 changed.
    if (!DesignTemperatures::setT1(t1) || !DesignTemperatures::setT2(t2)) {
        Messages::inform(QStringLiteral("Поймано исключение при записи температур по графику в файл ") +
                         IniFile::fileNameFor(IniFile::Kind::Registry));
        return;
    }
    try {
        DesignParameters::store(m_name, m_adress, *tp, *tv, *d);
        // Re-reading shows the values as the database holds them; when nothing comes back, the
        // display fields keep their old text.
        if (const auto stored = DesignParameters::load(m_name, m_adress))
            showValues(*stored);
    } catch (const db::DbError &e) {
        // On a database error the window stays in editing, so the typed values can be corrected
        // and saved again.
        Messages::informCaught(e, QStringLiteral("Расчётные параметры"));
        return;
    }
    setEditing(false);
}
