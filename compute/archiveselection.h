#pragma once
// The operator's choices for one command over a meter's archive: the meter,
// the subscriber, the archive kind and periods, mass or volume, Excel, the
// certificate and the volume channel. A plain value: the archive windows
// fill a fresh one for every command, and the computations, statements,
// certificate and Excel export read their choices from it, never from a
// window's widgets, so they run without a window in tests.

#include <QDate>
#include <QString>
#include <QVariantMap>

struct ArchiveSelection {
    enum class Window { Older, Current }; // TShowFormOld (1.0 to below 3.0), TShowForm (3.0 on)
    Window window = Window::Current;

    QString zavnom;    // 8-character factory number, already validated
    QString name;      // subscriber name (abonent.name)
    QString adress;    // subscriber address (abonent.adress)
    QVariantMap meter; // the meter's shetchik row, lower-case column names
                       // (vnar, nvers, variant, du1, du2, tcw, txw, zavnom, flag)

    char kind = 'D';                // RadioGroup1: 'D' daily, 'H' hourly
    QDate archiveFrom, archiveTo;   // DateTimePicker1, DateTimePicker2
    QDate integralFrom, integralTo; // DateTimePicker3, DateTimePicker4
    bool volume = false;            // RadioGroup2: item 1 "Объём"
    bool excel = false;             // CheckBox1: Excel instead of print preview
    bool certificate = true;        // CheckBox2: append the certificate
    bool volumeChannel = false;     // CheckBox3 (current window): print the volume channel
};
