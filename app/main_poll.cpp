// Main window: poll.

#include "app/main.h"
#include "data/subscriberstore.h"
#include "data/datamodule.h"
#include "data/meterstore.h"
#include "archive/archivestore.h"
#include "archive/archivereaders.h"
#include "archive/integralstore.h"
#include "archive/polldatafile.h"
#include "link/integralv2.h"
#include "link/integralv3.h"
#include "link/meterexchange.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "platform/pump.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

int DeviceVersion = 0;

namespace {
// Gauge maximum and position; the gauge shows at least one step.
void setGauge(TMainForm &w, int maximum, int value = 0)
{
    w.CGauge1->setMaximum(qMax(maximum, 1));
    w.CGauge1->setValue(value);
}

// The window's status label, gauge and stop box as the readers and the
// merge see them.
class WindowHost final : public ReaderHost, public MergeHost {
public:
    explicit WindowHost(TMainForm &w) : m_w(w) {}
    void showStatus(const QString &text) override
    {
        m_w.Label1->setText(text);
        processPendingEvents();
    }
    void stepProgress() override { m_w.CGauge1->setValue(qMin(m_w.CGauge1->value() + 1, m_w.CGauge1->maximum())); }
    void resetProgress() override { m_w.CGauge1->setValue(0); }
    void setProgress(int value, int maximum) override { setGauge(m_w, maximum, value); }
    bool stopRequested() override { return m_w.CheckBox3->isChecked(); }
    void clearStop() override { m_w.CheckBox3->setChecked(false); }
    int firstHour() override { return m_w.CSpinEdit1->value(); }
    int lastHour() override { return m_w.CSpinEdit2->value(); }
    void pump() override { processPendingEvents(); }
    void hourlyDone() override { m_w.DBGrid4->viewport()->update(); }
    void exchangeFailed() override { m_w.setGaugeAlarm(true); }
    void exchangeGood() override { m_w.setGaugeAlarm(false); }

private:
    TMainForm &m_w;
};

// The subscriber of the running poll, read once at its start.
struct PollSubscriber {
    QString name, adress;
};

// The meter in the subscriber's row and in the meter table; the message of
// the failure, if any.
std::optional<QString> writeMeterRows(TMainForm &w, const PollSubscriber &s, const MeterIdentity &id)
{
    try {
        MeterStore::recordPoll(s.name, s.adress, w.zavnom, QDateTime::currentDateTime());
    } catch (const db::DbError &) {
        return QStringLiteral("Ошибка при записи в таблицу для абонентов");
    }
    try {
        MeterStore::store({w.zavnom, id.vnar, id.variant, id.version, id.TCW, id.flag, id.du1, id.du2});
    } catch (const db::DbError &) {
        return QStringLiteral("Ошибка при записи в таблицу для счётчиков");
    }
    return std::nullopt;
}

// Reads the chosen archives with the readers of the meter's generation. A
// stop during the daily reading ends the reading: the hourly one does not
// start.
void readArchives(TMainForm &w, WindowHost &host, MeterExchange &link, const MeterIdentity &id, const QDate &d1,
                  const QDate &d2, QStringList &buffer)
{
    const ReadingContext context{w.nomer, w.kc, w.TP, w.TV, w.variant};
    const ArchiveReaders readers = archiveReadersFor(id.v, id.du1, id.du2);
    AtmpTable rows;
    ArchiveReading reading(link, host, rows, context);
    bool stopped = false;
    if (w.CheckBox1->isChecked()) {
        buffer << QStringLiteral("sut. archiv");
        if (readers.daily)
            stopped = reading.read(*readers.daily, QStringLiteral("D"), d1, d2, buffer) == ReadOutcome::Stopped;
    }
    if (w.CheckBox2->isChecked()) {
        // The section stays in the file's layout even when a stop skips it.
        buffer << QStringLiteral("chas. archiv");
        setGauge(w, w.CSpinEdit2->value() * w.CountDays());
        if (readers.hourly && !stopped)
            reading.read(*readers.hourly, QStringLiteral("H"), d1, d2, buffer);
    }
}

void mergeArchive(TMainForm &w, WindowHost &host, int version)
{
    try {
        const QString table = db::archiveTableName(w.zavnom);
        if (version >= 30)
            StoreArchiveV3(table, host);
        else if (version >= 10)
            StoreArchive(table, version, host);
    } catch (const ArchiveLayoutError &e) {
        Messages::inform(e.text());
    } catch (const db::DbError &) {
        Messages::inform(QStringLiteral("исключение при записи в базу данных \n версия теплосчётчика ") +
                         Formats::fixed(version * 0.1, 1));
    }
}
} // namespace

void TMainForm::connectPoll() { connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click); }

int TMainForm::CountDays() const
{
    return 1 + int(qMax<qint64>(0, DateTimePicker1->date().daysTo(DateTimePicker2->date()) + 1));
}

void TMainForm::Button1Click()
{
    Formats::resetToProgramDefaults();
    if (!subscriberTableReady(QStringLiteral("Не создана база данных абонентов")))
        return;
    const QDate d1 = DateTimePicker1->date(), d2 = DateTimePicker2->date();
    SubscriberCursor *cursor = DataModule1->QueryTable1;
    if (cursor->isEmpty()) {
        Messages::inform(QStringLiteral("Нет абонентов в базе данных"));
        return;
    }
    TP = 0;
    TV = 0;
    takeConnection();
    const PollSubscriber subscriber{cursor->asText(QStringLiteral("name")), cursor->asText(QStringLiteral("adress"))};
    if (!cursor->value(QStringLiteral("TP")).isNull()) {
        TP = cursor->asRounded(QStringLiteral("TP"));
        TV = cursor->asRounded(QStringLiteral("TV"));
    }
    // A controller without a line of its own cannot be switched: the row
    // was stored before lines were asked for, or by hand.
    if (kc && !collectorMode() && !isControllerLine(nomerks)) {
        Messages::inform(QStringLiteral("У абонента не указан номер линии контроллера связи (от 1 до 13): "
                                        "укажите его в настройке абонента"));
        return;
    }
    if (collectorMode())
        kc = true;
    if (!lineAvailable())
        return;
    if (d1 > d2) {
        Messages::inform(QStringLiteral("Неправильно выбраны даты"));
        return;
    }
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        Messages::inform(QStringLiteral("Укажите  какие архивы надо прочитать"));
        return;
    }
    // From a later hour to an earlier one the hourly reading finds no hour:
    // the poll would end with nothing read and no word said.
    if (CheckBox2->isChecked() && CSpinEdit1->value() > CSpinEdit2->value()) {
        Messages::inform(QStringLiteral("Неправильно выбраны часы"));
        return;
    }
    if (!modem) {
        // Only the port name and the modem-control lines are set here: the
        // speed and framing stay as the design or a modem dialogue left them.
        SerialSettings settings = Comm1->settings();
        settings.dtr = true;
        settings.rts = false;
        settings.flowControl = SerialSettings::FlowControl::None;
        Comm1->setSettings(settings);
    }
    if (!holdLine())
        return;
    setGauge(*this, 8);
    // Whatever ends the poll, the window goes idle and a port the poll
    // opened is closed again.
    try {
        const std::optional<MeterIdentity> id = IdentifyMeter(subscriber.name, subscriber.adress);
        if (!id)
            return; // the identification has ended the poll
        CGauge1->setValue(0);
        DeviceVersion = id->v;
        WindowHost host(*this);
        try {
            const IntegralRequest request{zavnom, nomer, kc, id->v, id->vnar};
            std::optional<integral::Row> integrals;
            if (id->generation() == 3) {
                integrals = ReadIntegralValuesV3(meterLink(), host, request);
            } else if (id->generation() == 2) {
                setGauge(*this, 6);
                integrals = ReadIntegralValuesV2(meterLink(), host, request);
            }
            if (integrals)
                integral::storeRow(zavnom, *integrals);
        } catch (const std::exception &) {
            // The integral values are not needed for the rest of the poll.
        }
        QStringList buffer = dataFileHeaderLines({subscriber.name, subscriber.adress, id->zavnom, id->vnar, id->variant,
                                                  nomer, id->version, id->TCW, id->flag, id->du1, id->du2});
        if (const auto failure = writeMeterRows(*this, subscriber, *id)) {
            Messages::inform(*failure);
            EndPollEarly();
            return;
        }
        AtmpTable::prepare(id->v);
        DataModule1->ensureArchive(zavnom, id->v);

        setGauge(*this, CountDays());
        readArchives(*this, host, meterLink(), *id, d1, d2, buffer);

        if (!savePollDataFile(buffer, zavnom))
            Messages::inform(QStringLiteral("Создайте директорию ") + DataFolder::path() + QLatin1Char('/'));
        mergeArchive(*this, host, id->v);

        showGridRows(gridColumns, AtmpTable::rows());
        AtmpTable::drop();
        Label1->setText(QString());
    } catch (const std::exception &e) {
        Messages::informCaught(e);
    }
    EndPollEarly();
    processPendingEvents();
}
