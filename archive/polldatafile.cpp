/*
 * Builds the lines and bytes of the poll's data file and writes them to the data folder. The
 * writing goes through a save file, which replaces the earlier file only once all the bytes have
 * been written.
 */
#include "polldatafile.h"

#include "platform/cp1251.h"
#include "platform/database.h"
#include "platform/datafolder.h"

#include <QDir>
#include <QSaveFile>

namespace {
QString flowScaleText(int code)
{
    // Only the low byte is kept: 10 gives "0A" and 300 gives "2C".
    return QString::number(code & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}
} // namespace

QStringList dataFileHeaderLines(const DataFileHeader &h)
{
    // The lines keep the fixed order that the import reads. The network number is padded to two
    // digits, so 7 becomes "07" while 123 stays whole.
    return {
        h.name,
        h.adress,
        QStringLiteral("Count RK-52 ") + h.factoryNumber,
        QStringLiteral("Operating Time ") + h.operatingTime,
        QStringLiteral("Variant Heat ") + h.variant,
        QStringLiteral("Number abonent ") + QStringLiteral("%1").arg(h.nomer, 2, 10, QLatin1Char('0')),
        QStringLiteral("Version ") + h.version,
        QStringLiteral("du1=0x") + flowScaleText(h.du1),
        QStringLiteral("du2=0x") + flowScaleText(h.du2),
        QStringLiteral("TCW ") + h.tcw,
        QStringLiteral("flag ") + h.flag,
    };
}

QByteArray encodeDataFile(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += cp1251::encode(line) + "\r\n";
    return out;
}

QString pollDataFilePath(const QString &zavnom)
{
    if (!db::isValidFactoryNumber(zavnom))
        return QString();
    return DataFolder::file(QStringLiteral("rk52m") + zavnom + QStringLiteral(".txt"));
}

bool savePollDataFile(const QStringList &lines, const QString &zavnom)
{
    const QString path = pollDataFilePath(zavnom);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeDataFile(lines);
    // A short write cancels the save file, leaving any earlier file as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
