#pragma once
// The program's log: the text file kerbo52.log in the data folder. It keeps
// what the operator must never see but whoever looks after the program
// needs: the database engine's own text of a failure and the statement that
// failed, under the context the program was in.
//
// Contract:
// - write() appends one entry: the date and time, the context, then the
//   detail, each further line of it indented. UTF-8.
// - It never throws and never ends the program: a log that cannot be
//   written is passed by, and the caller's work goes on.

#include <QString>

class Log {
public:
    static constexpr const char *kFileName = "kerbo52.log";
    // Appends one entry.
    static void write(const QString &context, const QString &detail);
    // The log file's path (in the data folder).
    static QString path();
};
