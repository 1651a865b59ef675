#pragma once
// The text data file every poll leaves: rk52m<factory number>.txt in the
// data folder, code page 1251, every line ending in CR LF. The header's 11
// lines, then "sut. archiv" with the daily records and "chas. archiv" with
// the hourly ones (date lines "dd.mm.yyyy", hour lines "час:NN", record
// lines of 32 upper-case hex characters). The data-file import reads files
// of exactly this format.

#include <QString>
#include <QStringList>

// The header's values, as the identification read them.
struct DataFileHeader {
    QString name, adress;  // the subscriber's row, as stored
    QString factoryNumber; // 8 characters
    QString operatingTime; // 6 characters
    QString variant;       // 2 characters
    int nomer = 0;         // network number, written with at least two digits
    QString version;       // "3.7"
    QString tcw, flag;     // or "XX"
    int du1 = 0, du2 = 0;  // flow scale codes, 0..255
};

// The flow scale codes are written as "du1=0x" + two upper-case hex digits.
// The reader of a file takes the last two characters as the code; the "0x"
// tells a real code from the constant "du1=00" that files of earlier
// installations carry whatever their meter held.
QStringList dataFileHeaderLines(const DataFileHeader &header);

// The file's bytes for the lines.
QByteArray encodeDataFile(const QStringList &lines);

// Writes the lines as the poll's data file, replacing an earlier one whole
// or leaving it untouched (never half a file). Creates the data folder when
// missing. False when the folder or the file cannot be written, or the
// factory number cannot name a file.
bool savePollDataFile(const QStringList &lines, const QString &zavnom);
QString pollDataFilePath(const QString &zavnom);
