#pragma once
// The short identification before the live statistics: the firmware
// version (register 12), the heat-unit flag (register 21) and the heat-
// calculation variant (register 8), one request each.
//
// Failed exchanges are counted over all three registers (a good reply does
// not reset the count): up to six are retried silently, the next one asks
// "Нет ответа от прибора\r Повторить ?"; Yes starts the count afresh, No
// ends the launch. The stop box is tested before every request. A reply
// that is not upper-case hex after its echo ends the launch with "Не понятен
// ответ от прибора"; a version that is not two decimal digits with "ошибка
// в переводе числа" (the program goes on); a variant outside 1..4 with the
// variant message. The meter's own variant is what the windows get.
//
// The class knows no window: exchange, stop box and gauge come in through
// small interfaces.

#include "link/exchangehost.h"
#include "link/meterexchange.h"

#include <optional>

// The gauge of the launch: black while a register goes unanswered.
class LaunchGauge {
public:
    virtual ~LaunchGauge() = default;
    virtual void setAlarm(bool alarm) = 0;
    virtual int progress() const = 0;
    virtual void setProgress(int value) = 0;
};

struct StatIdentity {
    int version = 0; // times ten (39 for 3.9)
    bool gcal = false;
    int variant = 1;
};

class StatLaunch {
public:
    StatLaunch(MeterExchange &exchange, StopBox &stop, LaunchGauge &gauge);
    // Nothing: the launch has ended (its message, if any, shown).
    std::optional<StatIdentity> run(int nomer, bool noEcho);

    static constexpr int kSilentRetries = 6;

private:
    MeterExchange &m_exchange;
    StopBox &m_stop;
    LaunchGauge &m_gauge;
};
