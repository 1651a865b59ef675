#include "settings.h"

#include "cp1251.h"
#include "datafolder.h"

#include <QIODevice>
#include <QMap>
#include <QStringDecoder>
#include <QUrl>

namespace {
// The settings files are plain INI files as other programs write them:
// "[section]" lines with the section's name as it stands ("[path file]"),
// then "key=value" lines, the value being the rest of the line. Section
// names written percent-encoded ("[path%20file]", as the program's first
// versions wrote them) are read as the same section.
// A value as it stands; one between double quotes (as the first versions
// wrote values with a comma or blanks at an end) without its quotes and
// their backslash escapes.
QString plainValue(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return text;
    QString value;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() - 1)
            ++i;
        value += text[i];
    }
    return value;
}

// A key without a section, which no line of a file can make: it keeps the
// file's own encoding with its keys, from reading to writing back.
const QString kCodePageKey = QStringLiteral("cp1251");

// The text of a settings file: UTF-8, or, for a file that is no valid UTF-8
// (as earlier installations wrote them), code page 1251.
QString settingsText(const QByteArray &bytes, bool *codePage)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    *codePage = utf8.hasError();
    return *codePage ? cp1251::decode(bytes) : text;
}

bool readPlainIni(QIODevice &device, QSettings::SettingsMap &map)
{
    QString section;
    bool codePage = false;
    const QStringList lines = settingsText(device.readAll(), &codePage).split(QLatin1Char('\n'));
    if (codePage)
        map.insert(kCodePageKey, true);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.lastIndexOf(QLatin1Char(']'));
            section = QUrl::fromPercentEncoding(line.mid(1, end < 0 ? -1 : end - 1).trimmed().toUtf8());
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            continue;
        map.insert(section + QLatin1Char('/') + line.left(eq).trimmed(), plainValue(line.mid(eq + 1).trimmed()));
    }
    return true;
}

bool writePlainIni(QIODevice &device, const QSettings::SettingsMap &map)
{
    QMap<QString, QStringList> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        if (slash <= 0)
            continue;
        // A value is one line: a line break would start a key of its own.
        QString value = it.value().toString();
        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        sections[it.key().left(slash)] << it.key().mid(slash + 1) + QLatin1Char('=') + value;
    }
    QString text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + it.key() + QStringLiteral("]\n");
        for (const QString &line : it.value())
            text += line + QLatin1Char('\n');
    }
    // A file read in code page 1251 is written back in it.
    const QByteArray bytes = map.contains(kCodePageKey) ? cp1251::encode(text) : text.toUtf8();
    return device.write(bytes) == bytes.size();
}

QSettings::Format plainIniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readPlainIni, writePlainIni);
    return format;
}
} // namespace

IniFile::IniFile(Kind kind) : m_settings(std::make_unique<QSettings>(fileNameFor(kind), plainIniFormat())) {}

IniFile::~IniFile() = default;

QString IniFile::fileNameFor(Kind kind)
{
    switch (kind) {
    case Kind::Rk52:
        return DataFolder::file(QStringLiteral("rk52.ini"));
    case Kind::Kerbo:
        return DataFolder::file(QStringLiteral("kerbo.INI"));
    case Kind::Program:
        return DataFolder::file(QStringLiteral("kerbo52.INI"));
    case Kind::Registry:
        return DataFolder::file(QStringLiteral("registry.ini"));
    }
    return QString();
}

QString IniFile::fileName() const { return m_settings->fileName(); }

QVariant IniFile::read(const QString &section, const QString &key, const QVariant &fallback) const
{
    return m_settings->value(section + QLatin1Char('/') + key, fallback);
}

bool IniFile::write(const QString &section, const QString &key, const QVariant &value)
{
    m_settings->setValue(section + QLatin1Char('/') + key, value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

namespace {
const QString kVq = QStringLiteral("Vq");
}

int DesignTemperatures::t1() { return IniFile(IniFile::Kind::Registry).read(kVq, QStringLiteral("t1"), 95).toInt(); }
int DesignTemperatures::t2() { return IniFile(IniFile::Kind::Registry).read(kVq, QStringLiteral("t2"), 70).toInt(); }
bool DesignTemperatures::setT1(int value)
{
    return IniFile(IniFile::Kind::Registry).write(kVq, QStringLiteral("t1"), value);
}
bool DesignTemperatures::setT2(int value)
{
    return IniFile(IniFile::Kind::Registry).write(kVq, QStringLiteral("t2"), value);
}

namespace {
const QString kGsm = QStringLiteral("GSM");
const QString kSpeedKey = QStringLiteral("V");
} // namespace

QString GsmModemSpeed::text()
{
    return IniFile(IniFile::Kind::Rk52).read(kGsm, kSpeedKey, QStringLiteral("1200")).toString();
}

bool GsmModemSpeed::setText(const QString &speed) { return IniFile(IniFile::Kind::Rk52).write(kGsm, kSpeedKey, speed); }
