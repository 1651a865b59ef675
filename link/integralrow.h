#pragma once
// What the integral-value readers of both meter families share: the
// exchange of one register with the operator's retry question, the meter's
// date register.

#include "link/integralv3.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace integral {

inline constexpr const char *kNotWritten =
    "Интегральные параметры не записались  в базу данных, прочитайте ещё раз !!!!";

struct Register {
    int address;
    char letter; // 'J' a 16-byte block, 'K' a short register
    // A refused reply (not upper-case hex) is asked for again, up to the
    // attempts after which a failing exchange raises the retry question.
    bool repeatRefused = false;
};
// Attempts at a register whose replies keep being refused.
inline constexpr int kRefusedAttempts = 7;
// Reads the registers in order, one request each, and hands every reply
// that is upper-case hex after its echo to `decode` (a step of the gauge
// each); a reply that is not is passed over (after its repeats). False
// when the operator gave up on a register.
bool readRegisters(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r,
                   std::span<const Register> registers,
                   const std::function<void(int address, const QString &payload)> &decode);

// Exchanges one request, asking the operator after the 7th failure and
// after every 6 more; false when the operator answers No.
bool exchange(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r, const QString &request,
              QString &reply);

// The meter's date register: day, month and year as BCD in payload bytes
// 2, 3, 4, kept as the texts "20yy.mm.dd" and "mm.yy" (both "0" when the
// payload is too short).
struct DateTexts {
    QString date, month;
};
DateTexts dateTexts(const QString &payload);

// "20yy.mm.dd" taken apart by position.
struct MeterDate {
    bool digits = false;       // year, month and day are decimal numbers
    std::optional<QDate> date; // and they make a date
};
MeterDate meterDate(const QString &text);

} // namespace integral
