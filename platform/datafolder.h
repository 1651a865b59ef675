#pragma once
// The program's data folder: it stands for the fixed folder C:\Kerbo52
// and the database alias folder. It holds the database file,
// the settings files and the data file of every poll.
//
// Default: ~/Kerbo52. The environment variable KERBO52_DATA overrides it
// (tests always point it at a temporary folder).

#include <QString>

class DataFolder {
public:
    static constexpr const char *kEnvVar = "KERBO52_DATA";
    // Absolute path of the data folder; created when missing.
    static QString path();
    // A file inside the data folder. `name` must be a plain file name; any
    // folder part is refused (returns an empty string) so that outside text
    // cannot name a path elsewhere.
    static QString file(const QString &name);
    // The SQLite database that holds every table.
    static QString databaseFile() { return file(QStringLiteral("kerbo52.sqlite")); }
};
