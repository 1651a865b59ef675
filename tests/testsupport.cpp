/*
 * Implements the shared fixtures. TempDataFolder's constructor must run before FormsFixture, so
 * that the forms are built over the temporary folder's database.
 */
#include "testsupport.h"

#include "app/startup.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/formats.h"

#include <QFile>
#include <QThread>
#include <ctime>

TempDataFolder::TempDataFolder()
{
    // The variable is set before the database is opened, so databaseFile() resolves inside the
    // temporary folder. The formats are reset so that settings from an earlier test do not carry
    // over.
    qputenv(DataFolder::kEnvVar, m_dir.path().toLocal8Bit());
    Formats::resetToProgramDefaults();
    db::Database::open(DataFolder::databaseFile());
}

TempDataFolder::~TempDataFolder()
{
    // The database is closed while the folder and its variable still exist.
    db::Database::close();
    qunsetenv(DataFolder::kEnvVar);
}

void TempDataFolder::reopen()
{
    db::Database::close();
    db::Database::open(DataFolder::databaseFile());
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // For example, 2 s and 500000 ns give 2000.5 ms.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

FormsFixture::FormsFixture() { StartUp::createForms(); }
FormsFixture::~FormsFixture() { StartUp::destroyForms(); }

void addSubscriber(const QString &name, const QString &adress, const QVariantMap &more)
{
    QStringList columns{QStringLiteral("name"), QStringLiteral("adress")};
    QVariantList values{name, adress};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        // Only the extra keys are quoted. With two extras, the marks are "?,?,?,?".
        columns << db::quoted(it.key());
        values << it.value();
    }
    const QString marks = QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','));
    db::Database::exec(QStringLiteral("insert into abonent(%1) values(%2)").arg(columns.join(QLatin1Char(',')), marks),
                       values);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SteppedClock::pause(int ms)
{
    // The clock moves by the full `ms` at once, whatever its size, but the real sleep is always 3
    // ms. onPause sees the time after the move.
    m_now += ms;
    QThread::msleep(3);
    if (onPause)
        onPause(m_now);
}
