#include "serialdevice.h"

#include "settings.h"

#include <QRegularExpression>

QString resolveSerialPortName(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"), QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = name.trimmed();
    const auto m = com.match(trimmed);
    if (!m.hasMatch())
        return trimmed;
    const int n = m.captured(1).toInt();
    const QString key = QStringLiteral("COM%1").arg(n);
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(n - 1);
    const QString mapped = IniFile(IniFile::Kind::Rk52).read(QStringLiteral("Ports"), key, fallback).toString().trimmed();
    return mapped.isEmpty() ? fallback : mapped;
}
