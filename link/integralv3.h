#pragma once
// The integral (cumulative) values of a meter of version 3.0 and later:
// masses M1, M2 and heats Q1, Q2 of the two pipes, the cold-water volume V,
// from version 3.7 the millions of the two masses, and the meter's own
// date. The row of that date goes to the meter's table "S" + factory
// number through integral::storeRow (archive/integralstore.h).
//
// Registers, one request each, in this order ('K' unless noted):
//   0x18 0x19            accepted, not used
//   0x29 M1  0x2A Q1     MeterFloat in payload bytes 0-3
//   0x1A 0x1B            accepted, not used
//   0x2B M2  0x2C Q2     MeterFloat
//   0x2D V               MeterFloat x 0.1
//   0x35                 accepted, not used
//   0x31 date            payload bytes 2, 3, 4: day, month, year (BCD)
//   0xF4 'J', 0xF6 'J'   millions of M1 and M2, 16-bit (version 3.7 and later)
// A reply that is not upper-case hex leaves its value unread; a value not
// read is stored as null, never as a number.

#include "link/exchangehost.h"

#include <QDate>
#include <QString>
#include <optional>

class MeterExchange;

struct IntegralRequest {
    QString serial;        // factory number of the meter
    int nomer = 0;         // network number
    bool kc = false;       // replies without echo
    int version = 0;       // meter version times ten
    QString operatingTime; // stored as it stands
};

namespace integral {
// What a reader of either family hands back: the values of the meter's
// date; a value not read is stored as null.
struct Row {
    QDate date;
    QString operatingTime;
    std::optional<float> q1, m1, q2, m2, v;
    QString month;
};
} // namespace integral

// The values of the meter's date; nothing when they were not read or are
// not fit to be stored (the message is shown here).
std::optional<integral::Row> ReadIntegralValuesV3(MeterExchange &link, ExchangeHost &host,
                                                  const IntegralRequest &request);
