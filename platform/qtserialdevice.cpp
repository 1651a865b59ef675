/*
 * Implements the serial device over a QSerialPort. Settings are stored and pushed to the port at
 * once if it is open, otherwise at the next open(). open() resolves the COMn name, applies line
 * settings before opening and modem lines after. Failures leave their text in m_error for
 * errorString().
 */
#include "qtserialdevice.h"

#include <QSerialPort>

namespace {
// Long enough for a request at the slowest line speed in use.
constexpr int kWriteTimeoutMs = 5000;

QSerialPort::Parity toQt(SerialSettings::Parity p)
{
    switch (p) {
    case SerialSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case SerialSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case SerialSettings::Parity::Mark:
        return QSerialPort::MarkParity;
    case SerialSettings::Parity::Space:
        return QSerialPort::SpaceParity;
    case SerialSettings::Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(SerialSettings::StopBits s)
{
    switch (s) {
    case SerialSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case SerialSettings::StopBits::Two:
        return QSerialPort::TwoStop;
    case SerialSettings::StopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl toQt(SerialSettings::FlowControl f)
{
    switch (f) {
    case SerialSettings::FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case SerialSettings::FlowControl::Software:
        return QSerialPort::SoftwareControl;
    case SerialSettings::FlowControl::None:
        break;
    }
    return QSerialPort::NoFlowControl;
}
} // namespace

QtSerialDevice::QtSerialDevice() : m_port(std::make_unique<QSerialPort>()) {}

QtSerialDevice::~QtSerialDevice() { close(); }

void QtSerialDevice::setSettings(const SerialSettings &settings)
{
    m_settings = settings;
    // A closed port only keeps the settings; open() applies them later.
    if (m_port->isOpen()) {
        applySettings();
        applyModemLines();
    }
}

bool QtSerialDevice::applySettings()
{
    // Each setting on its own, so one the device refuses leaves the others.
    bool ok = m_port->setBaudRate(m_settings.baudRate);
    // Keeping ok on the right of && lets every setter run even after an earlier one failed;
    // m_error then takes the port's error text as it stands after all five.
    ok = m_port->setDataBits(QSerialPort::DataBits(m_settings.dataBits)) && ok;
    ok = m_port->setParity(toQt(m_settings.parity)) && ok;
    ok = m_port->setStopBits(toQt(m_settings.stopBits)) && ok;
    ok = m_port->setFlowControl(toQt(m_settings.flowControl)) && ok;
    if (!ok)
        m_error = m_port->errorString();
    return ok;
}

void QtSerialDevice::applyModemLines()
{
    // A pseudo-terminal has no modem-control lines and refuses both calls;
    // the line works without them, so the refusal is dropped.
    m_port->setDataTerminalReady(m_settings.dtr);
    m_port->setRequestToSend(m_settings.rts);
    // Clears the error the refused modem-line calls left, so later checks do not see it.
    m_port->clearError();
}

bool QtSerialDevice::open()
{
    m_error.clear();
    // An open port returns true without re-resolving the name or reapplying settings, though
    // m_error was still cleared.
    if (m_port->isOpen())
        return true;
    // The COMn lookup happens at each open, so a changed mapping takes effect on the next open.
    m_port->setPortName(resolveSerialPortName(m_name));
    // A refused setting stops the open, with its text already in m_error.
    if (!applySettings())
        return false;
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_error = m_port->errorString();
        return false;
    }
    applyModemLines();
    return true;
}

void QtSerialDevice::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool QtSerialDevice::isOpen() const { return m_port->isOpen(); }

bool QtSerialDevice::write(const QByteArray &bytes)
{
    // A short queued write counts as a failure without waiting.
    if (m_port->write(bytes) != bytes.size())
        return false;
    // Loops because one wait may flush only part of the buffer; a wait that times out after
    // kWriteTimeoutMs returns false.
    while (m_port->bytesToWrite() > 0)
        if (!m_port->waitForBytesWritten(kWriteTimeoutMs))
            return false;
    return true;
}

qint64 QtSerialDevice::bytesWaiting()
{
    // Take in what the system already holds, without waiting.
    while (m_port->waitForReadyRead(0)) {
    }
    // The zero-timeout waits pull bytes that have already arrived into Qt's buffer, so the count
    // includes them.
    return m_port->bytesAvailable();
}

bool QtSerialDevice::waitForBytes(int msecs) { return m_port->waitForReadyRead(qMax(0, msecs)); }

QByteArray QtSerialDevice::read(qint64 count) { return m_port->read(count); }

void QtSerialDevice::clear()
{
    // Also resets the error state, so a cleared port reports no earlier error.
    m_port->clear(QSerialPort::AllDirections);
    m_port->clearError();
}
