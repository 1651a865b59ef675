#pragma once
// Helpers shared by the subscriber, temperature and design-parameter stores.

#include "data/subscriberkey.h"
#include "platform/database.h"

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

// The number that a typed text stores: converted, held as a 32-bit float,
// then cut to `decimals` (-12.35 with one decimal gives -12.4). Nothing when
// the text is no number.
std::optional<double> typedNumber(const QString &text, int decimals);
