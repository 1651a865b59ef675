/*
 * Declares the Qt serial port implementation of SerialDevice, which owns its QSerialPort and keeps
 * the name, settings and last error in its own members.
 */
#pragma once
// SerialDevice on Qt SerialPort.

#include "serialdevice.h"

#include <memory>

class QSerialPort;

class QtSerialDevice final : public SerialDevice {
public:
    QtSerialDevice();
    ~QtSerialDevice() override;

    // Only stores the name; it reaches the port at the next open().
    void setPortName(const QString &name) override { m_name = name; }
    QString portName() const override { return m_name; }
    void setSettings(const SerialSettings &settings) override;
    SerialSettings settings() const override { return m_settings; }

    bool open() override;
    void close() override;
    bool isOpen() const override;
    QString errorString() const override { return m_error; }

    bool write(const QByteArray &bytes) override;
    qint64 bytesWaiting() override;
    bool waitForBytes(int msecs) override;
    QByteArray read(qint64 count) override;
    void clear() override;

private:
    bool applySettings();
    void applyModemLines();

    std::unique_ptr<QSerialPort> m_port;
    // Default name until setPortName is called; it is resolved like any COMn name.
    QString m_name = QStringLiteral("COM1");
    SerialSettings m_settings;
    // Text of the last failure; open() clears it.
    QString m_error;
};
