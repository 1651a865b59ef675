#pragma once
// The meter transaction on a serial line.
//
// One exchange writes the request and waits for exactly the expected
// number of reply characters. The wait ends when that many have arrived or
// when the line has been silent for the time-out (1000 ms on a direct line,
// 3000 ms through a pair of modems); every new byte restarts the silence
// count. Fewer or more characters than expected: both buffers are cleared
// and the exchange fails. Bytes that arrive after a good reply stay in the
// input buffer, so the next exchange counts too many, fails and clears.
//
// The wait blocks on the port (no spinning) and processes no events; after
// a good read pending events are processed once so the window stays alive.

#include "link/meterexchange.h"

#include <functional>

class SerialDevice;

class SerialMeterExchange final : public MeterExchange {
public:
    static constexpr int kDirectTimeoutMs = 1000;
    static constexpr int kModemTimeoutMs = 3000;

    // `modemLine` says whether the subscriber being served is reached
    // through modems; it is asked at every exchange.
    SerialMeterExchange(SerialDevice &device, std::function<bool()> modemLine);

    bool ExchangeWithMeter(const QString &request, QString &reply, bool noEcho) override;
    void SelectControllerChannel(int line) override;

    // The silence allowed in the next exchange.
    int silenceTimeout() const;
    // The silence allowed on a direct line.
    int directTimeout() const { return m_directMs; }

    // Tests shorten the silence time-outs so that a silent meter costs
    // milliseconds, and drive time themselves with a fake device.
    void setSilenceTimeouts(int directMs, int modemMs);
    void setClock(std::function<qint64()> nowMs);
    // Called once after every good read (default: process pending events).
    void setAfterRead(std::function<void()> afterRead);

private:
    SerialDevice &m_device;
    std::function<bool()> m_modemLine;
    std::function<qint64()> m_now;
    std::function<void()> m_afterRead;
    int m_directMs = kDirectTimeoutMs;
    int m_modemMs = kModemTimeoutMs;
};

// Opens the port of a direct line under the subscriber's port name; false
// after "Ошибка в иницилизации порта".
bool OpenDirectLine(SerialDevice &device, const QString &port);
