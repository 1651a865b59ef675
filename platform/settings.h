#pragma once
// Settings files in the data folder, in INI format. They replace the
// program's INI files and the registry key of the design temperatures:
//   rk52.ini        section "GSM", key "V": speed of the GSM modem
//   kerbo.INI       section "Excel", key "Folder": report folder
//   kerbo52.INI     the program's own file, section "path file", key "path"
//   registry.ini    section "Vq" (was HKCU\Software\ORN\KERBO\Vq\): t1, t2
// The files are plain INI files: section names as they stand ("[path file]",
// a percent-encoded "[path%20file]" is read as the same), values as text.
// A file is UTF-8; one that is no valid UTF-8 (earlier installations wrote
// code page 1251) is read in code page 1251 and written back in it.
// Writes are synced at once; a failed write is reported by the return value
// so callers can show their message instead of ending the program.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

class IniFile {
public:
    enum class Kind { Rk52, Kerbo, Program, Registry };
    explicit IniFile(Kind kind);
    ~IniFile();

    QVariant read(const QString &section, const QString &key, const QVariant &fallback = {}) const;
    // Writes and syncs; false when the file cannot be written.
    bool write(const QString &section, const QString &key, const QVariant &value);
    QString fileName() const;

    static QString fileNameFor(Kind kind);

private:
    std::unique_ptr<QSettings> m_settings;
};

// Typed accessors for the design supply/return temperatures (defaults 95, 70).
struct DesignTemperatures {
    static int t1();
    static int t2();
    static bool setT1(int value);
    static bool setT2(int value);
};

// The speed the GSM modem is set to, as the modem-speed window lists it
// (rk52.ini, section "GSM", key "V"; "1200" when none is stored).
struct GsmModemSpeed {
    static QString text();
    static bool setText(const QString &speed);
};
