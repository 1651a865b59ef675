#pragma once
// Reading a poll's text data file: its lines and its header.
//
// The file is code page 1251 text, one item a line (CR LF, LF or CR). The
// header takes lines 0 to 11: name, address, then keyed lines whose value is
// cut from the END of the line by length, then the first section marker.
// Nothing here touches the database.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace datafile {

// Why a file cannot be imported: the operator's message and the file line it
// concerns (counted from 0; -1 when no single line is to blame).
struct FileProblem {
    QString message;
    int line = -1;
};

// What the operator reads about a file whose groups cannot be read.
inline QString damagedFileText() { return QStringLiteral("Файл повреждён"); }

// The message with the file and the line (counted from 1 for the operator).
QString describe(const FileProblem &problem, const QString &filePath);

// Splits decoded text into lines without their breaks; a break after the
// last line gives no empty line.
QStringList splitLines(const QString &text);
// A file's lines as splitLines() cuts them, decoded from code page 1251
// one at a time as they are asked for: a year's file holds some 40 000
// lines, and a string for each at once would be most of what an import
// holds in memory.
class FileLines {
public:
    explicit FileLines(const QByteArray &bytes);
    qsizetype size() const { return qsizetype(m_starts.size()); }
    QString at(qsizetype i) const;
    // The first n lines, all of them in a shorter file.
    QStringList first(qsizetype n) const;

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
};

enum class Section { Daily, Hourly };

// The meter's flow scale codes as a poll writes them: "du1=0x32", "du2=0x14".
// Files of earlier installations say "du1=00" whatever the meter held, so a
// code counts only in that form; a channel without one is read as before.
struct FlowScaleCodes {
    std::optional<int> du1, du2;
};

struct DataFileHeader {
    QString name;        // line 0, as written
    QString adress;      // line 1, as written
    QString zavnom;      // factory number: 8 letters or digits
    QString vnar;        // operating time text
    QString variantText; // heat-calculation variant as written
    int variant = 0;
    int nomer = 0;       // the meter's network number
    QString versionText; // such as 2.1
    float version = 0;   // decides the record layout
    FlowScaleCodes flowScaleCodes;
    QString tcw; // "XX" for variants 2 and 3
    QString flag;
    Section firstSection = Section::Daily;
};

// The header lines are 0 to 11; sections start at this line.
constexpr int kFirstSectionLine = 12;

struct HeaderResult {
    std::optional<DataFileHeader> header;
    FileProblem problem; // when there is no header
};

HeaderResult readHeader(const QStringList &lines);

// Record lines of one group by file version: 0 below 1 (not read), 1 for
// version 1.x (16-byte records), 2 from version 2 on (32-byte records).
int recordLinesPerGroup(float version);

} // namespace datafile
