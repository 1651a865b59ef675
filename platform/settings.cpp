#include "settings.h"

#include "datafolder.h"

IniFile::IniFile(Kind kind)
    : m_settings(std::make_unique<QSettings>(fileNameFor(kind), QSettings::IniFormat))
{
}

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
bool DesignTemperatures::setT1(int value) { return IniFile(IniFile::Kind::Registry).write(kVq, QStringLiteral("t1"), value); }
bool DesignTemperatures::setT2(int value) { return IniFile(IniFile::Kind::Registry).write(kVq, QStringLiteral("t2"), value); }

namespace {
const QString kGsm = QStringLiteral("GSM");
const QString kSpeedKey = QStringLiteral("V");
} // namespace

QString GsmModemSpeed::text()
{
    return IniFile(IniFile::Kind::Rk52).read(kGsm, kSpeedKey, QStringLiteral("1200")).toString();
}

bool GsmModemSpeed::setText(const QString &speed) { return IniFile(IniFile::Kind::Rk52).write(kGsm, kSpeedKey, speed); }
