#pragma once
// The integral-value storage: the row the integral readers (link/) read
// for the meter's date goes into the meter's table "S" + factory number,
// replacing the date's earlier row in one transaction.

#include "link/integralv3.h"

#include <QString>

namespace integral {

// Replaces the row of the date in one transaction; from here on the short
// date format reads day first until the next poll. False when the table
// cannot be named or made (silently) or the row not written (with the
// message kNotWritten); the date's earlier row then stays.
bool storeRow(const QString &serial, const Row &row);

} // namespace integral
