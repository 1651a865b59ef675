#pragma once
// A serial line as the meter link uses it.
//
// Contract:
// - The line settings may be changed while the port is closed or open;
//   an open port applies them at once, a closed one on the next open().
// - open() fails with errorString() set; modem-control lines (DTR, RTS)
//   that the device refuses (a pseudo-terminal has none) are not a failure.
// - write() returns once every byte has left the buffer, or false.
// - bytesWaiting() counts received bytes not yet read; waitForBytes() blocks
//   until more bytes arrive or the time passes, without spinning.
// - clear() empties both the input and the output buffer.
//
// Port names: a device path (/dev/ttyUSB0, /dev/pts/3) is used as it is;
// "COMn" is looked up in rk52.ini, section "Ports", key "COMn", and falls
// back to /dev/ttyS(n-1).

#include <QByteArray>
#include <QString>

struct SerialSettings {
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };
    enum class FlowControl { None, Hardware, Software };

    int baudRate = 1200;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::Two;
    bool dtr = true;
    bool rts = false;
    FlowControl flowControl = FlowControl::None;

    bool operator==(const SerialSettings &) const = default;
};

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    virtual void setPortName(const QString &name) = 0;
    virtual QString portName() const = 0;
    virtual void setSettings(const SerialSettings &settings) = 0;
    virtual SerialSettings settings() const = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString errorString() const = 0;

    virtual bool write(const QByteArray &bytes) = 0;
    virtual qint64 bytesWaiting() = 0;
    // True when new bytes arrived within `msecs`.
    virtual bool waitForBytes(int msecs) = 0;
    virtual QByteArray read(qint64 count) = 0;
    virtual void clear() = 0;
};

// The device a port name stands for (see the header comment).
QString resolveSerialPortName(const QString &name);
// Maps "COMn" to a device in rk52.ini, so that the port COMn of a subscriber
// reaches it; false, with the reason in `why`, when `name` is no COMn name
// or the file cannot be written.
bool mapSerialPortName(const QString &name, const QString &device, QString *why = nullptr);
