#pragma once
// The integral (cumulative) values of a meter of version 3.0 and later:
// masses M1, M2 and heats Q1, Q2 of the two pipes, the cold-water volume V,
// from version 3.7 the millions of the two masses, and the meter's own
// date. Stored as the row of that date in the meter's table "S" + factory
// number, replacing the date's earlier row in one transaction.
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

#include <QString>

class MeterExchange;

struct IntegralRequest {
    QString serial;        // factory number: names the table
    int nomer = 0;         // network number
    bool kc = false;       // replies without echo
    int version = 0;       // meter version times ten
    QString operatingTime; // stored as it stands
};

// True when the row was written. Shows its own messages.
bool ReadIntegralValuesV3(MeterExchange &link, ExchangeHost &host, const IntegralRequest &request);
