#pragma once
// The integral (cumulative) values of a two-channel meter of versions 2.x:
// masses M1, M2 and heats Q1, Q2 of the two channels, each a MeterFloat
// plus a fine part, and the meter's own date. The row of that date goes to
// the meter's table "S" + factory number through integral::storeRow
// (archive/integralstore.h).
//
// Registers, one request each, in this order:
//   0x18 K  fine part of M1     24-bit (bytes B1 B0 B2) x 0.000001
//   0x19 K  fine part of Q1
//   0xE0 J  M1, Q1, M2, Q2      MeterFloat in bytes 0-3, 4-7, 8-11, 12-15
//   0x1A K  fine part of M2
//   0x1B K  fine part of Q2
//   0x2A K  date                payload bytes 2, 3, 4: day, month, year (BCD)
// A total is the block value plus its fine part. A refused fine part is
// asked for again (up to integral::kRefusedAttempts); a total whose block
// value or fine part was not read is stored as null, never as a number;
// no V is stored.

#include "link/integralv3.h"

// The values of the meter's date; nothing when they were not read or are
// not fit to be stored (the message is shown here).
std::optional<integral::Row> ReadIntegralValuesV2(MeterExchange &link, ExchangeHost &host,
                                                  const IntegralRequest &request);
