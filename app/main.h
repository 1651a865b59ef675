#pragma once
// The main window: current subscriber with its navigator, the date and hour
// range of a poll, archive kinds, commands, menus, the grid of the last
// poll, status text and progress gauge. It also holds the connection state
// of the current subscriber that the poll and the modem dialogue share.

#include "link/modemdialogue.h"
#include "link/serialmeterexchange.h"
#include "platform/serialdevice.h"

#include <QMainWindow>
#include <QString>
#include <memory>

namespace Ui {
class MainForm;
}
class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class QStandardItemModel;
class Poll;
class PollHost;
struct PollRequest;
struct SubscriberLine;

// One column of the poll grid: field, title, width, shown or hidden.
struct GridColumn {
    QString field;
    QString title;
    int width;
    bool visible = true;
};

// The firmware version of the last identified meter times ten (39 for 3.9).
extern int DeviceVersion;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *owner = nullptr);
    ~TMainForm() override;

    // Connection and meter state of the current subscriber.
    bool modem = false;
    bool firstActivation = false;
    bool async = false; // the port is held open by a running handler
    QString port;
    bool kc = false;
    bool nabor = false;
    int nomer = 0;
    int nomerks = 0;
    QString telephone;
    QString zavnom;
    int TP = 0;
    int TV = 0;
    int variant = 0;
    QString heatUnit;

    // Controls other parts use as shared state.
    QLabel *Label1;
    QProgressBar *CGauge1;
    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    QCheckBox *CheckBox4;
    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    QSpinBox *CSpinEdit1;
    QSpinBox *CSpinEdit2;
    QTableView *DBGrid4;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;
    QPushButton *Button5;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;

    // The reading mode "Устройства сбора информации" is chosen.
    bool collectorMode() const;
    // Table abonent exists; otherwise says why not: `missing` when it was
    // never made, the database's own message when it cannot be read.
    static bool subscriberTableReady(const QString &missing);

    // The grid's design columns, in order.
    static QList<GridColumn> designColumns();
    // Shows rows (field -> value) in the grid under the given columns.
    void showGridRows(const QList<GridColumn> &columns, const QList<QVariantMap> &rows);
    QStandardItemModel *gridModel() const { return m_gridModel; }

    // Handlers.
    void FormActivate();
    void N4Click();
    void N11Click();
    // True when the window may close.
    bool FormClose();
    void N15Click();

    // Binds the navigator and the name/address labels to the cursor.
    void bindSubscriberCursor();
    // Hides or shows the subscriber labels and navigator by the row count.
    void showSubscriberPanel();
    // Loads the subscriber rows into the current-subscriber cursor afresh,
    // keeping its current row; false (after a message) when that fails.
    static bool reloadSubscribers();

    Ui::MainForm *ui() const { return m_ui; }

    // Each area of the main window keeps its handlers in a file of its own
    // (main_<area>.cpp) and wires them in its connect function.

    // --- the meter line of polls and statistics runs (main_link.cpp) ---

    // The serial port of every meter exchange. Design settings: port
    // "COM1", 1200 baud, 8 data bits, no parity, two stop bits, DTR on,
    // RTS off, no flow control.
    SerialDevice *Comm1 = nullptr;
    // One transaction with the meter on Comm1; the silence allowed is that
    // of the running poll's subscriber (`modem`).
    bool ExchangeWithMeter(const QString &request, QString &reply, bool noEcho);
    void SelectControllerChannel(int line);
    SerialMeterExchange &meterLink() { return *m_meterLink; }

    // Puts the window back to idle after a statistics run: the port of a
    // direct line closed, then as goIdle().
    void EndPollEarly(bool resetGauge = true);
    // Idle after a poll or statistics run: the gauge reset (unless told
    // otherwise), the buttons enabled and the stop box hidden.
    void goIdle(bool resetGauge = true);
    // Takes zavnom, kc, nomer, nomerks, modem and port of the current
    // subscriber row into the members.
    void takeConnection();
    void takeLine(const SubscriberLine &line);
    // The subscriber's line can serve now (see LineRefusal); otherwise
    // false after the message.
    bool lineAvailable();
    // Opens the port of a direct line under the subscriber's port name (a
    // modem line is open already), shows the stop box, sends the channel
    // select when a controller is on the line and disables the commands.
    // False after "Ошибка в иницилизации порта".
    bool holdLine();
    // The line is held by a poll or statistics run: the stop box shows and
    // the commands rest.
    void lineHeld();
    // The gauge turns black while exchanges with the meter fail and red
    // again on a good one.
    void setGaugeAlarm(bool alarm);

    // The grid's column settings as the last identification left them;
    // the poll shows its rows under these.
    QList<GridColumn> gridColumns;
    void setGridColumnTitle(const QString &field, const QString &title);
    void setGridColumnVisible(const QString &field, bool visible);

private:
    std::unique_ptr<SerialDevice> m_comm1;
    std::unique_ptr<SerialMeterExchange> m_meterLink;
    std::unique_ptr<PollHost> m_pollHost;
    std::unique_ptr<Poll> m_poll;

public:
    // --- poll (main_poll.cpp) ---
    // "Опросить": the current subscriber and the window's choices go to
    // the poll (poll/poll.h), which shows its progress and rows here.
    void Button1Click();
    // The current subscriber's row and the choices of the window as the
    // poll takes them.
    PollRequest pollRequest() const;
    Poll &poll() { return *m_poll; }

    // --- subscriber commands and windows (main_commands.cpp) ---
    void RS2321Click();  // "Настройка абонента": the subscriber settings
    void N2Click();      // "Температура воздуха": outdoor temperatures
    void N10Click();     // "Файлы отчётов": the report folder
    void Button3Click(); // "Архивы": the subscriber table
    void Button4Click(); // ". . .": the subscriber search
    void Button5Click(); // the poll starts at the newest stored day

    // --- modems (main_modem.cpp) ---

    // "Дозвониться по GSM-модему": dials the current subscriber's modem on
    // Comm1; success leaves the port open in the modems-connected state
    // (CheckBox4 checked, SpeedButton1 disabled).
    void SpeedButton1Click();
    // "Разъединиться от модема": escape, hang-up, port closed, idle.
    void SpeedButton2Click();
    // The dial in the connection window: 5 when the modems report a
    // connection, -1 otherwise.
    int DialModem(const QByteArray &dialCommand);
    // "Скорость соединения с GSM модемом" and "Запрос балланса".
    void N13Click();
    void N14Click();

private:
    // The dial and hang-up sequences on Comm1.
    std::unique_ptr<ModemDialogue> m_modemDialogue;

public:
    // --- data-file import (main_import.cpp) ---
    // "Файл" / "Прочитать файл с данными": the import window, modal, with
    // the main window hidden meanwhile.
    void N8Click();

    // --- live statistics (main_stats.cpp) ---
    // "Статистика": identifies the meter in three requests and opens the
    // two-channel (below version 3.0) or three-channel statistics window on
    // the open line.
    void Button2Click();

signals:
    // The operator closed the window ("Выход" or the title bar) and it let
    // itself close: the program ends here and nowhere else by a closing
    // window.
    void closed();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initActionsConnections();
    void connectLink();
    void connectPoll();
    void connectCommands();
    void connectModem();
    void connectImport();
    void connectStats();
    void updateSubscriberLabels();

    Ui::MainForm *m_ui;
    QStandardItemModel *m_gridModel;
};

extern TMainForm *MainForm;
