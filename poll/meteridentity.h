#pragma once
// What the identification of a meter found: the six identification texts
// that go into the meter table and the poll's data file, and the numbers
// the readers are chosen and run with.

#include <QString>

struct MeterIdentity {
    QString version; // text 0: "3.9"
    QString variant; // text 1: the variant register's two characters
    QString zavnom;  // text 2: factory number, 8 characters
    QString vnar;    // text 3: operating time, 6 characters as read
    QString TCW;     // text 4: cold-water temperature, or "XX"
    QString flag;    // text 5: the flag byte, or "XX"
    int v = 0;       // version as two decimal digits (39 for 3.9)
    int heatVariant = 0;
    int du1 = 0;
    int du2 = 0;
    bool gcal = false; // heat in Gcal, else in GJ

    // Generation of the archive and integral readers: 1 (v 10..19),
    // 2 (20..29), 3 (30 and later), 0 below 10 (no archive is read).
    int generation() const { return v >= 30 ? 3 : v >= 20 ? 2 : v >= 10 ? 1 : 0; }
};
