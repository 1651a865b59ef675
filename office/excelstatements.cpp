/*
 * Connects the archive windows' Excel statement to the `exceles` office and runs the office's
 * steps at start-up and exit. The statement gets a factory that builds an `exceles` whose start-up
 * is shown in the host's status. At start the office is begun in the background and any office
 * left by a killed run is stopped. At exit, unsaved changes in shown workbooks are kept before the
 * office stops, since stopping would drop them. The lock files are removed only after the office
 * has stopped.
 */
#include "excelstatements.h"

#include "office/exceles.h"
#include "office/officelog.h"
#include "office/officesettings.h"
#include "office/startedoffice.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "reports/excelstatement.h"
#include "reports/reportfolder.h"

#include <QDir>
#include <QFile>

void runOfficeExcelStatement(const ArchiveSelection &selection, int heatVariant, ProgressHost &host)
{
    // `host` is captured by reference into the status callback, so the host must outlive the built
    // `exceles`; the status is cleared with an empty string once the start-up wait ends.
    runExcelStatement(selection, heatVariant, host, [&host] {
        return std::make_unique<exceles>(
            [&host](bool starting) { host.setStatus(starting ? QStringLiteral("Запуск MS Excel...") : QString()); });
    });
}

void prepareOfficeExcel()
{
    // Only where Excel statements are made at all.
    const QString folder = ReportFolder::stored();
    // A stored folder beginning with "no", or one that does not exist, means no Excel statements
    // are made, so no office is started.
    if (!folder.startsWith(QLatin1String("no")) && QDir(folder).exists())
        exceles::prepare();
}

void stopLeftOverOffice()
{
    // Only a true result, meaning office processes of an earlier run were found and signalled, is
    // logged.
    if (StartedOffice::stopLeftOver(QFile::encodeName(OfficeSettings::markerFile()).toStdString()))
        officeLog(QStringLiteral("stopped the office an earlier run left behind"));
}

void keepOfficeWork(bool ask)
{
    // With `ask` false the callback agrees for every file, so all shown changes are saved without
    // a question.
    const bool saved = exceles::saveShownChanges([ask](const QString &file) {
        return !ask || Messages::askYesNo(QStringLiteral("В отчёте ") + file +
                                          QStringLiteral(", открытом в MS Excel, есть несохранённые изменения.\n"
                                                         "Сохранить их?"));
    });
    // Without `ask` a failure reaches only the log.
    if (!saved && ask)
        Messages::inform(
            QStringLiteral("Не удалось сохранить изменения отчёта в MS Excel. Подробности записаны в файл ") +
            Log::path());
}

void stopStartedOffice()
{
    StartedOffice::stop();
    exceles::releaseLocks();
}
