#pragma once
// Helpers shared by the subscriber, temperature and design-parameter stores.

#include "platform/database.h"

#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

// The condition that names one subscriber: name and address bound, in this
// order. Text columns may be null in rows that other writers made; such a
// row has the empty name or address.
inline const QString kBySubscriber = QStringLiteral("ifnull(name,'') = ? and ifnull(adress,'') = ?");

// The number that a typed text stores: converted, held as a 32-bit float,
// then cut to `decimals` (-12.35 with one decimal gives -12.4). Nothing when
// the text is no number.
std::optional<double> typedNumber(const QString &text, int decimals);
