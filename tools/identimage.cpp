/*
 * Writes an IdentImage into meter memory: the K registers get their characters followed by eight
 * zero characters, while the flag block, du bytes, serial and operating time go into plain memory.
 */
#include "identimage.h"

void writeIdentRegisters(MeterMemory &memory, const IdentImage &image)
{
    memory.setRegisterHex(QLatin1Char('K'), 0x0C, image.version + QStringLiteral("00000000"));
    memory.setRegisterHex(QLatin1Char('K'), 0x08, image.variant + QStringLiteral("00000000"));
    // tcw becomes two lowercase hex characters: 0x1E gives "1e00000000".
    memory.setRegisterHex(QLatin1Char('K'), 0x0D,
                          QStringLiteral("%1").arg(image.tcw, 2, 16, QLatin1Char('0')) + QStringLiteral("00000000"));
    memory.writeHex(0x15, image.flagBlock);
    QByteArray du;
    du.append(char(image.du1)).append(char(image.du2));
    memory.write(0x40, du);
    QByteArray serial;
    for (QChar digit : image.serial)
        serial.append(char(QString(digit).toInt(nullptr, 16)));
    memory.write(0x50, serial);
    memory.writeHex(0xD0, image.operatingTime);
}
