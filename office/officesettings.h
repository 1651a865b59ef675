#pragma once
// Settings of the spreadsheet office, beside the report folder in
// kerbo.INI, section "Excel":
//   Office    the office program to start (the installed one by default)
//   Pipe      the name of the pipe the office listens on; an office the
//             operator started with that pipe is used, never stopped
//   Password  the password of the statement sheets ("qmdrk" by default)

#include <QString>

struct OfficeSettings {
    // The office's profile, kept between runs in the data folder, and the
    // marker of the office this program started (see StartedOffice).
    static QString profileFolder();
    static QString markerFile();
    static QString program();
    static QString pipeName();
    static QString sheetPassword();
    // For tests and set-up: each writes kerbo.INI; false when it cannot.
    static bool setProgram(const QString &path);
    static bool setPipeName(const QString &name);
    static bool setSheetPassword(const QString &password);
};
