#pragma once
// Windows code page 1251, the encoding of every text data file. A fixed
// table, so files read and write the same on every machine; 0x98, which
// the code page leaves undefined, maps to U+0098 and back.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cp1251 {
QString decode(QByteArrayView bytes);
// Characters outside the code page become '?'.
QByteArray encode(const QString &text);
} // namespace cp1251
