#pragma once
// What the poll needs of the serial line and of the meter identification,
// behind small interfaces so the poll runs over the real port in the
// program and over an in-process meter in tests.

#include <QString>
#include <QStringList>
#include <optional>

class MeterExchange;
class TMainForm;

// The serial line of the poll. A direct line is opened and closed by the
// poll; a modem line is already open and stays so.
class PollLine {
public:
    virtual ~PollLine() = default;
    // Opens the port with the poll's line settings; false when it cannot.
    virtual bool open(const QString &port) = 0;
    virtual void close() = 0;
    virtual MeterExchange &exchange() = 0;
};

// What the identification hands to the rest of the poll.
struct Identification {
    // Version ("3.7"), variant, factory number, operating time, TCW, flag.
    QStringList texts;
    int version = 0; // two digits, 37 for 3.7
    int du1 = 0, du2 = 0;
};

// Identifies the meter on the line (it shows its own messages); nothing
// when the poll must end. Sets the window's variant, factory number and
// grid columns as it goes.
class MeterIdentifier {
public:
    virtual ~MeterIdentifier() = default;
    virtual std::optional<Identification> identify(TMainForm &window, MeterExchange &link) = 0;
};

// The firmware version of the last identified meter times ten (39 for 3.9).
extern int DeviceVersion;
