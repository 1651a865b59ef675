#pragma once
// The condition that names one subscriber in table abonent and the tables
// kept beside it: name and address bound, in this order. Text columns may
// be null in rows that other writers made; such a row has the empty name or
// address.

#include <QString>

inline const QString kBySubscriber = QStringLiteral("ifnull(name,'') = ? and ifnull(adress,'') = ?");
