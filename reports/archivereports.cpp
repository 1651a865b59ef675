/*
 * Runs the report commands of the archive windows. runStatement checks the subscriber/meter join
 * and parses the heat variant, then either calls the Excel branch or runs a PrintJob. The PrintJob
 * picks a source table (the archive table or a temp table filled with volumes), selects the
 * period's rows, builds the statement and possibly the certificate, names all blank non-number
 * values in one message, and hands the reports to the host. runAnalysisReport reads kerbo, the
 * abonent row and the design room temperature, then builds the analysis report. Both commands
 * catch std::exception and report it through Messages, so nothing is shown after a failure.
 */
#include "archivereports.h"

#include "compute/volumesource.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "platform/formats.h"
#include "platform/messages.h"
#include "reports/analysisreport.h"
#include "reports/certificate.h"
#include "reports/statementreport.h"

using Window = ArchiveSelection::Window;

namespace {

const char *const kNoRows = "нет информации  в запросе";

void reportFailure(const std::exception &e, const QString &context)
{
    Messages::inform(QStringLiteral("Поймано исключение : ") + Messages::failureText(e, context));
}

const QString kNoNumbers = QStringLiteral("Значения, которые не являются числом, оставлены пустыми: ");

// The statement's rows and totals printed with a value left blank for being
// no number, in the operator's words.
QStringList noNumberRows(const report::Report &statement, bool hourly)
{
    // noNumbers lists each row index once, so each row is named once even when several of its
    // fields are blank.
    const report::NoNumbers found = report::noNumbers(statement);
    QStringList names;
    for (const int i : found.rows) {
        const QVariantMap &row = statement.rows.at(i);
        // Rows are named by date; in an hourly statement the hour is added.
        QString name = QStringLiteral("строка за ") + Formats::ddmmyyyy(db::asDate(row.value("tdate")));
        if (hourly)
            name += QStringLiteral(", час ") + row.value("thour").toString();
        names << name;
    }
    if (found.totals)
        names << QStringLiteral("итоги");
    return names;
}

// The selection's kind character becomes the one-letter `type` value the archive queries filter
// on.
QString typeLetter(const ArchiveSelection &sel) { return QString(QChar::fromLatin1(sel.kind)); }

QVector<QVariantMap> statementRows(const ArchiveSelection &sel, const QString &columns, const QString &table)
{
    // The table name is quoted, but `columns` is inserted as it is. Rows come ordered by date,
    // then by hour.
    return db::selectRows(QStringLiteral(" select %1 from %2 where  tdate between ?  and ?  and type=?  ORDER BY "
                                         "TDATE,thour")
                              .arg(columns, db::quoted(table)),
                          {sel.archiveFrom, sel.archiveTo, typeLetter(sel)});
}

// Some row of the period has no heat correction yet.
bool hasUncorrectedRows(const ArchiveSelection &sel, const QString &table)
{
    const auto n =
        db::Database::scalar(QStringLiteral("select count(*) from %1 where tdate between ?  and ?  and type=? and "
                                            "Qk1 is NULL")
                                 .arg(db::quoted(table)),
                             {sel.archiveFrom, sel.archiveTo, typeLetter(sel)});
    // An empty result from scalar counts as no uncorrected rows.
    return n && n->toInt() > 0;
}

// The archive table, or `temp` filled with the volumes of the period;
// empty when the volume table could not be built (its maker said why).
QString sourceTable(const ArchiveSelection &sel, int generation)
{
    if (!sel.volume)
        return db::archiveTableName(sel.zavnom);
    // When the volume table cannot be filled, the empty name stops the job. The last argument is
    // true only for kind 'D'.
    if (!volumeSource().fillTable(generation, sel.zavnom, sel.archiveFrom, sel.archiveTo, sel.kind == 'D'))
        return QString();
    return QStringLiteral("temp");
}

// The job holds references to runStatement's selection, meter row and host. It is only used as a
// temporary inside runStatement, so those references stay valid.
struct PrintJob {
    const ArchiveSelection &sel;
    const QVariantMap &meter;
    QString flag;
    int variant;
    ReportHost &host;

    void run()
    {
        if (sel.window == Window::Current)
            current();
        else
            older();
    }

    void current()
    {
        const QString table = sourceTable(sel, 31);
        if (table.isEmpty())
            return;
        if (variant < 1 || variant > 4) {
            Messages::inform(QStringLiteral("Вариант тепла должен быть от 1 до 4"));
            return;
        }
        // The uncorrected-rows note is computed only for variants 1 and 4; the certificate is
        // always allowed in this window.
        preview(table, variant == 1 || variant == 4, true);
    }

    void older()
    {
        // A version that does not parse counts as 0, and the table generation is version × 10:
        // "2.5" gives 25.
        const float reportVersion = float(Formats::textToFloat(db::asText(meter.value("nvers"))).value_or(0));
        const QString table = sourceTable(sel, int(reportVersion * 10));
        if (table.isEmpty())
            return;
        // Versions from 3.0 up are refused only after the source table has been chosen or filled.
        if (reportVersion >= 3.0f) {
            Messages::inform(QStringLiteral("Не известен номер версии прибора"));
            return;
        }
        // A number outside 1..4 has no column list; say so rather than run
        // a select that cannot work.
        if (variant < 1 || variant > 4) {
            Messages::inform(QStringLiteral("Вариант тепла должен быть от 1 до 4"));
            return;
        }
        // In the older window the note is always computed, and the certificate needs version 2.0
        // or more.
        preview(table, true, reportVersion >= 2.0f);
    }

    void preview(const QString &table, bool noteFromRows, bool certificateAllowed)
    {
        StatementOptions o;
        o.window = sel.window;
        o.variant = variant;
        o.flag = flag;
        o.nvers = db::asText(meter.value("nvers"));
        o.kind = sel.kind;
        o.volume = sel.volume;
        o.volumeChannel = sel.volumeChannel;
        const QVector<QVariantMap> rows = statementRows(sel, statementColumns(sel.window, variant, false), table);
        if (rows.isEmpty()) {
            Messages::inform(QString::fromUtf8(kNoRows));
            return;
        }
        // The same source table is queried for Qk1 IS NULL, so the note matches the rows just
        // printed.
        o.uncorrected = noteFromRows && hasUncorrectedRows(sel, table);
        QVector<report::Report> parts{buildStatement(o, meter, rows)};
        parts.first().name = statementTitle(sel.kind) + QLatin1Char(' ') + sel.name;
        QStringList blank = noNumberRows(parts.first(), sel.kind == 'H');
        // The certificate is printed as a second report after the statement; its blank rows join
        // the same message.
        if (sel.certificate && certificateAllowed) {
            const Certificate certificate = FillConsumptionCertificate(sel, flag, variant);
            blank << certificate.noNumbers;
            parts << certificateReport(certificate, sel);
        }
        // Blank values are reported before showReports, because that call returns only when the
        // preview closes.
        if (!blank.isEmpty())
            Messages::inform(kNoNumbers + blank.join(QStringLiteral("; ")));
        host.showReports(parts);
    }
};

// The design room temperature the analysis used: table design when it
// holds the subscriber, else abonent's own.
QVariant roomTemperature(const ArchiveSelection &sel, const QVariantMap &abonent)
{
    // The design table is used only when it exists and has a row matching both name and adress.
    // The first such row's tp wins.
    if (db::Database::tableExists(TDataModule1::kDesign)) {
        const auto rows = db::selectRows(
            QStringLiteral("select TP from %1 where name=? and adress=?").arg(db::quoted(TDataModule1::kDesign)),
            {sel.name, sel.adress});
        if (!rows.isEmpty())
            return rows.first().value("tp");
    }
    return abonent.value("tp");
}

} // namespace

void runStatement(const ArchiveSelection &sel, ReportHost &host, const ExcelStatementBranch &excel)
{
    try {
        // Exactly one joined row is accepted; no meter and duplicate meters are both refused.
        const QVector<QVariantMap> joined = db::selectRows(
            QStringLiteral("select  *from  abonent a , shetchik s where s.zavnom=a.zavnom and a.zavnom=?"),
            {sel.zavnom});
        if (joined.size() != 1) {
            Messages::inform(QStringLiteral("Нарушена целостность базы данных"));
            return;
        }
        const QVariantMap &meter = joined.first();
        const QString flag = db::asText(meter.value("flag"));
        // The variant is trimmed before parsing, so " 3 " gives 3 and "3a" is refused. The refusal
        // text differs by window.
        const QString variantText = db::asText(meter.value("variant")).trimmed();
        bool isNumber = false;
        const int variant = variantText.toInt(&isNumber);
        if (!isNumber) {
            Messages::inform(sel.window == Window::Older
                                 ? QStringLiteral("НЕ известен вариант расчёта тепла")
                                 : QStringLiteral("\"%1\" не является целым числом").arg(variantText));
            return;
        }
        // An Excel selection never reaches PrintJob; with an empty branch the command ends
        // silently.
        if (sel.excel) {
            if (excel)
                excel(sel, variant, host);
            return;
        }
        PrintJob{sel, meter, flag, variant, host}.run();
    } catch (const std::exception &e) {
        reportFailure(e, QStringLiteral("Отчёт"));
    }
}

void runAnalysisReport(const ArchiveSelection &sel, ReportHost &host)
{
    try {
        // Every kerbo row is read, ordered by date, with no filter from the selection.
        const QVector<QVariantMap> rows =
            db::selectRows(QStringLiteral("select * from %1 order by tdate").arg(db::quoted(TDataModule1::kKerbo)));
        const QVector<QVariantMap> abonents =
            db::selectRows(QStringLiteral("select * from abonent where zavnom=?"), {sel.zavnom});
        AnalysisSubscriber who;
        who.name = sel.name;
        who.adress = sel.adress;
        // Without an abonent row, D and DR stay null and print blank.
        if (!abonents.isEmpty()) {
            who.D = abonents.first().value("d");
            who.DR = abonents.first().value("dr");
        }
        // The meter flag and version come from the selection's meter row, not from the abonent
        // query.
        who.TP = roomTemperature(sel, abonents.isEmpty() ? QVariantMap() : abonents.first());
        report::Report r = buildAnalysisReport(sel.window, who, db::asText(sel.meter.value("flag")),
                                               db::asText(sel.meter.value("nvers")), rows);
        r.name = QStringLiteral("Анализ потребления ТЭ ") + sel.name;
        host.showReports({r});
    } catch (const std::exception &e) {
        reportFailure(e, QStringLiteral("Отчёт анализа потребления ТЭ"));
    }
}
