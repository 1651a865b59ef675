// Main window: the meter line that the poll and the statistics share.

#include "app/main.h"

#include "data/datamodule.h"
#include "data/subscribercursor.h"
#include "platform/messages.h"
#include "platform/qtserialdevice.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

void TMainForm::connectLink()
{
    // Builds the port on COM1 with default settings. m_comm1 owns it and Comm1 is a plain pointer
    // to it, so connectModem and connectPoll, which dereference Comm1 and m_meterLink, must run
    // after this.
    m_comm1 = std::make_unique<QtSerialDevice>();
    m_comm1->setPortName(QStringLiteral("COM1"));
    m_comm1->setSettings(SerialSettings{});
    Comm1 = m_comm1.get();
    // The silence allowed follows the subscriber the running poll took its
    // connection from, not whichever row the navigator shows meanwhile.
    m_meterLink = std::make_unique<SerialMeterExchange>(*m_comm1, [this] { return modem; });
    // setGridColumnTitle and setGridColumnVisible edit this list.
    gridColumns = designColumns();
}

bool TMainForm::ExchangeWithMeter(const QString &request, QString &reply, bool noEcho)
{
    return m_meterLink->ExchangeWithMeter(request, reply, noEcho);
}

void TMainForm::SelectControllerChannel(int line) { m_meterLink->SelectControllerChannel(line); }

void TMainForm::EndPollEarly(bool resetGauge)
{
    // A direct line is closed here. A modem line stays open until SpeedButton2Click hangs it up.
    if (!modem)
        Comm1->close();
    goIdle(resetGauge);
}

void TMainForm::goIdle(bool resetGauge)
{
    // With a modem, async stays true, so the dialled session still counts as busy until hang-up
    // clears it.
    if (!modem)
        async = false;
    if (resetGauge)
        CGauge1->setValue(0);
    Button1->setEnabled(true);
    Button3->setEnabled(true);
    // In collector mode the statistics button stays disabled.
    Button2->setEnabled(!collectorMode());
    CheckBox3->setChecked(false);
    CheckBox3->hide();
}

void TMainForm::takeConnection() { takeLine(DataModule1->QueryTable1->line()); }

void TMainForm::takeLine(const SubscriberLine &line)
{
    // These copies are the connection the poll or the statistics keep using, whatever row the
    // navigator moves to later.
    zavnom = line.zavnom;
    kc = line.kc;
    nomer = line.nomer;
    nomerks = line.nomerks;
    modem = line.modem;
    port = line.port;
}

bool TMainForm::lineAvailable()
{
    // The refusal depends on whether the subscriber uses a modem and whether the modems are
    // currently connected.
    if (const std::optional<QString> refusal = LineRefusal(modem, CheckBox4->isChecked())) {
        Messages::inform(*refusal);
        return false;
    }
    return true;
}

bool TMainForm::holdLine()
{
    // Only a direct line opens the port here; a modem line relies on the session already dialled.
    // A controller channel is selected only when kc is set and not in collector mode.
    if (!modem && !OpenDirectLine(*Comm1, port))
        return false;
    lineHeld();
    if (!collectorMode() && kc)
        SelectControllerChannel(nomerks);
    return true;
}

void TMainForm::lineHeld()
{
    async = true;
    CheckBox3->show();
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
}

void TMainForm::setGaugeAlarm(bool alarm)
{
    CGauge1->setStyleSheet(alarm ? QStringLiteral("QProgressBar::chunk { background-color: black; }")
                                 : QStringLiteral("QProgressBar::chunk { background-color: red; }"));
}

void TMainForm::setGridColumnTitle(const QString &field, const QString &title)
{
    for (int c = 0; c < gridColumns.size(); ++c) {
        // Every column with a matching field is retitled. The header is only set if the model
        // already has that column; otherwise the title waits in gridColumns for the next
        // showGridRows.
        if (gridColumns[c].field != field)
            continue;
        gridColumns[c].title = title;
        if (c < gridModel()->columnCount())
            gridModel()->setHeaderData(c, Qt::Horizontal, title);
    }
}

void TMainForm::setGridColumnVisible(const QString &field, bool visible)
{
    for (int c = 0; c < gridColumns.size(); ++c) {
        if (gridColumns[c].field != field)
            continue;
        gridColumns[c].visible = visible;
        // An index into gridColumns is also the view's column index.
        DBGrid4->setColumnHidden(c, !visible);
    }
}
