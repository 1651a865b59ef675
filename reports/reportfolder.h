#pragma once
// The folder of the Excel reports: kerbo.INI, section "Excel", key
// "Folder", shared by every subscriber and both archive windows.

#include <QString>

class ReportFolder {
public:
    enum class Result { Stored, FileSystemRoot, WriteFailed };
    // Stores the folder. The root of the file system is refused: reports go
    // into a folder of their own.
    static Result store(const QString &folder);
    // The stored folder, "no" before any choice.
    static QString stored();
    // The stored folder when it is one that exists, else empty: the folder
    // the reports go into now.
    static QString inForce();
};
