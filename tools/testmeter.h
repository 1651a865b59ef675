#pragma once
// A simulated RK-52 heat calculator on a pseudo-terminal pair.
//
// The meter holds the master side and serves requests " @NNAAAAL" from a
// MeterMemory; the program under test opens slavePath() like any serial
// port. It answers only its own network number, replies in upper-case hex
// after the echo of the request (or without echo), and stays silent for
// unknown registers. The controller's channel select "#xA" is recorded;
// a meter placed on a controller line answers only while that line is
// selected. Faults can be injected per reply (optionally for one address
// only), and characters can be paced as on a line of a given speed
// (11 bits a character).
//
// The meter serves from a thread of its own, so the program's blocking
// waits on the slave side run against it unchanged. Every setter may be
// called while it runs.

#include "tools/metermemory.h"
#include "tools/pty.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct MeterFault {
    enum class Kind {
        Silence,     // no reply at all
        ShortReply,  // the last two characters missing
        ExtraBytes,  // two characters too many
        GarbledEcho, // echo without its '@' and command letter
        ShiftedEcho, // two stray characters before the echo, same length
        LowerCaseHex,
        Stall, // pauses stallMs after every stallEvery characters
    };
    Kind kind = Kind::Silence;
    int times = -1;   // replies it affects; -1 every one
    int address = -1; // only requests for this address; -1 any
    int stallEvery = 0;
    int stallMs = 0;
};

class TestMeter final : public PtyServer {
public:
    TestMeter();
    ~TestMeter() override;
    TestMeter(const TestMeter &) = delete;
    TestMeter &operator=(const TestMeter &) = delete;

    using LineSettings = PtyLineSettings;

    void setNetworkNumber(int nomer);
    void setEcho(bool echo);
    // 0: the meter is on the line directly; 1..13: behind that line of a
    // communication controller.
    void setControllerLine(int line);
    // 0: characters go out at once; else paced at this speed, and a reply
    // starts only after the request would have taken to arrive at it (the
    // pseudo-terminal delivers the program's characters at once).
    void setCharacterBaud(int baud);
    void setMemory(const MeterMemory &memory);
    // Changes the memory in place while the meter serves.
    void editMemory(const std::function<void(MeterMemory &)> &edit);

    void addFault(const MeterFault &fault);
    void clearFaults();

    // What the meter heard: requests as received, channel selects as sent
    // ("#2A").
    QStringList requests() const;
    QStringList channelSelects() const;
    void clearLog();

private:
    void serve() override;
    void handleInput(const QByteArray &bytes);
    void answer(const QString &request);
    void send(const QByteArray &bytes, const MeterFault *stall, int requestChars = 0);
    bool sleepUnlessStopped(int ms);

    MeterMemory m_memory;
    int m_nomer = 0;
    bool m_echo = true;
    int m_controllerLine = 0;
    int m_selectedLine = 0;
    int m_baud = 0;
    QList<MeterFault> m_faults;
    QStringList m_requests;
    QStringList m_selects;

    QByteArray m_input; // serving thread only
};
