/*
 * Translates COMn port names to device paths through the Ports section of the rk52 settings file,
 * with a /dev/ttyS fallback, and records new mappings there.
 */
#include "serialdevice.h"

#include "settings.h"

#include <QRegularExpression>

namespace {
const QString kPorts = QStringLiteral("Ports");

// The number n of a name "COMn" (any case, blanks around), 0 for any other name.
int comNumber(const QString &name)
{
    // Accepts 1 to 999 without a leading zero, so COM0, COM01 and COM1000 give 0 and are passed
    // through as plain names.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString comKey(int n) { return QStringLiteral("COM%1").arg(n); }
} // namespace

QString resolveSerialPortName(const QString &name)
{
    const int n = comNumber(name);
    if (n == 0)
        return name.trimmed();
    // COM1 falls back to /dev/ttyS0, COM3 to /dev/ttyS2.
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(n - 1);
    const QString mapped = IniFile(IniFile::Kind::Rk52).read(kPorts, comKey(n), fallback).toString().trimmed();
    // A key that is present but blank also yields the fallback.
    return mapped.isEmpty() ? fallback : mapped;
}

bool mapSerialPortName(const QString &name, const QString &device, QString *why)
{
    const int n = comNumber(name);
    if (n == 0) {
        if (why)
            *why = QStringLiteral("\"%1\" is no port name COM1, COM2, ...").arg(name);
        return false;
    }
    IniFile file(IniFile::Kind::Rk52);
    if (!file.write(kPorts, comKey(n), device)) {
        if (why)
            *why = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return true;
}
