// Poll speed: a month of hourly archive from the test meter at a simulated
// 1200 baud, through the main window and the real serial code. Prints the
// poll's time over the pure line time (the characters on the wire, both
// ways, at 11 bits a character). Not a test: it takes as long as the line.
//
//   bench_poll [days]        (default 31: January 2023, hours 1-24)

#include "app/main.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "testsupport.h"
#include "tools/identimage.h"
#include "tools/meterimage_gen3.h"
#include "tools/testmeter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <cstdio>

namespace {
constexpr int kBaud = 1200;
constexpr int kNomer = 5;

// Characters of one request and its reply, both ways on the line.
int wireCharacters(const QString &request) { return int(request.size()) + ExpectedReplyLength(request, false); }
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int days = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 31) : 31;

    TempDataFolder folder;
    RecordingMessages messages;
    TestMeter meter;
    FormsFixture forms;

    MeterMemory memory;
    writeIdentRegisters(memory, IdentImage{});
    IntegralsV3 integrals;
    integrals.date = QDate(2023, 2, 1);
    integrals.V = 100;
    writeIntegralsV3(memory, integrals);
    const QDate first(2023, 1, 1), last = first.addDays(days - 1);
    for (QDate d = first; d <= last; d = d.addDays(1))
        for (int h = 1; h <= 24; ++h) {
            RecordV3 r;
            r.Q1 = 0.5f + h;
            r.M1 = 50.0f + d.day();
            r.M2 = 49.0f + d.day();
            r.T1 = 70.3;
            r.T2 = 45.1;
            writeHourlyV3(memory, d, h, r);
        }
    meter.setNetworkNumber(kNomer);
    meter.setMemory(memory);
    meter.setCharacterBaud(kBaud);
    QString why;
    if (!meter.start(&why)) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(why));
        return 1;
    }

    MainForm->FormActivate();
    db::Database::exec(
        "insert into abonent (name, adress, nomer, port, kc, modem) values (?, ?, ?, ?, 'false', 'false')",
        {"Школа 5", "ул. Мира, 1", kNomer, meter.slavePath()});
    DataModule1->QueryTable1->refresh();
    DataModule1->QueryTable1->first();
    MainForm->DateTimePicker1->setDate(first);
    MainForm->DateTimePicker2->setDate(last);
    MainForm->CheckBox1->setChecked(false);
    MainForm->CheckBox2->setChecked(true);
    MainForm->CSpinEdit1->setValue(1);
    MainForm->CSpinEdit2->setValue(24);

    QElapsedTimer clock;
    clock.start();
    MainForm->Button1Click();
    const double pollSeconds = clock.elapsed() / 1000.0;

    qint64 characters = 0;
    for (const QString &request : meter.requests())
        characters += wireCharacters(request);
    const double lineSeconds = characters * 11.0 / kBaud;
    const int rows = db::Database::scalar("select count(*) from rk12345678 where type='H'")->toInt();
    std::printf("hourly records stored: %d of %d\n", rows, days * 24);
    std::printf("requests: %lld, characters on the wire: %lld\n", qint64(meter.requests().size()), characters);
    std::printf("poll time: %.1f s, line time at %d baud: %.1f s, ratio: %.3f\n", pollSeconds, kBaud, lineSeconds,
                pollSeconds / lineSeconds);
    for (const QString &text : messages.texts)
        std::printf("message: %s\n", qPrintable(text));
    return rows == days * 24 ? 0 : 1;
}
