#pragma once
// The identification registers of a simulated meter, written into its
// memory the way an RK-52 holds them:
//   K 000C  version, two BCD digits (37 for 3.7)
//   K 0008  heat-calculation variant, two BCD digits
//   K 000D  cold-water temperature plug, one byte
//   J 0015  flag block (16 bytes)
//   J 0040  du1 (one byte), J 0041 du2 (one byte, the next address)
//   J 0050  factory number, one digit in the low half of each of 8 bytes
//   J 00D0  operating time, three bytes read as six characters

#include "tools/metermemory.h"

#include <QString>

struct IdentImage {
    QString version = QStringLiteral("37"); // the register's first two characters
    QString variant = QStringLiteral("01");
    QString serial = QStringLiteral("12345678");
    QString operatingTime = QStringLiteral("012345");
    int tcw = 0x1E;
    QString flagBlock = QStringLiteral("9C000000000000000000000000000000");
    int du1 = 3;
    int du2 = 4;
};

void writeIdentRegisters(MeterMemory &memory, const IdentImage &image);
