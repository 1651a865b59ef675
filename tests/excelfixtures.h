#pragma once
// Shared pieces of the Excel statement tests: a recording progress host, an
// "office" of in-memory workbooks, selections and archive rows.

#include "compute/archiveselection.h"
#include "compute/progresshost.h"
#include "fakespreadsheet.h"
#include "reports/excelstatement.h"

#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QVariantMap>
#include <QVector>
#include <memory>

class RecordingHost final : public ProgressHost {
public:
    void setProgress(int percent) override { progress << percent; }
    // Each word, and whether the cursor was busy when it came.
    void setStatus(const QString &text) override
    {
        statuses << text;
        busy << (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::overrideCursor() &&
                 QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
    }
    QList<int> progress;
    QStringList statuses;
    QList<bool> busy;
};

// Every wrapper the factory makes shares the saved workbooks and the log.
struct FakeOffice {
    QMap<QString, FakeWorkbook> files;
    QStringList log;
    QSet<QString> refuse;
    bool reachable = true;
    QString password = QStringLiteral("qmdrk");

    SpreadsheetFactory factory()
    {
        return [this]() -> std::unique_ptr<SpreadsheetAutomation> {
            auto sheet = std::make_unique<FakeSpreadsheet>(reachable);
            sheet->files = &files;
            sheet->log = &log;
            sheet->refuse = refuse;
            sheet->password = password;
            return sheet;
        };
    }
    // The month sheet of a saved workbook.
    const FakeSheet *sheet(const QString &file, const QString &name) const
    {
        auto it = files.constFind(file);
        if (it == files.cend())
            return nullptr;
        for (const FakeSheet &s : it->sheets)
            if (s.name == name)
                return &s;
        return nullptr;
    }
};

inline ArchiveSelection excelSelection(ArchiveSelection::Window window, char kind = 'D', bool volume = false,
                                       const QString &flag = QStringLiteral("XX"),
                                       const QString &nvers = QStringLiteral("3.7"))
{
    ArchiveSelection s;
    s.window = window;
    s.zavnom = QStringLiteral("12345678");
    s.name = QStringLiteral("Иванов");
    s.adress = QStringLiteral("ул. Ленина, 1");
    s.meter = {{QStringLiteral("nvers"), nvers}, {QStringLiteral("flag"), flag}, {QStringLiteral("zavnom"), s.zavnom}};
    s.kind = kind;
    s.archiveFrom = QDate(2012, 5, 1);
    s.archiveTo = QDate(2012, 5, 31);
    s.volume = volume;
    s.excel = true;
    return s;
}

// One archive row as the Excel query of either window returns it (the
// columns a window's list leaves out are simply not read).
inline QVariantMap excelRow(const QDate &date, int hour, double q1, double m1, double t1, double p1, double q2,
                            double m2, double t2, double p2, double qk, double v, double dq,
                            const QString &err = QStringLiteral("00101000"))
{
    return {{QStringLiteral("tdate"), date}, {QStringLiteral("thour"), hour}, {QStringLiteral("q1"), q1},
            {QStringLiteral("m1"), m1},      {QStringLiteral("t1"), t1},      {QStringLiteral("p1"), p1},
            {QStringLiteral("q2"), q2},      {QStringLiteral("m2"), m2},      {QStringLiteral("t2"), t2},
            {QStringLiteral("p2"), p2},      {QStringLiteral("qk"), qk},      {QStringLiteral("v"), v},
            {QStringLiteral("dq"), dq},      {QStringLiteral("err"), err}};
}

// n daily rows of May 2012 with distinct values.
inline QVector<QVariantMap> dailyRows(int n)
{
    QVector<QVariantMap> rows;
    for (int i = 0; i < n; ++i)
        rows << excelRow(QDate(2012, 5, 1).addDays(i), 24, 10.5 + i, 20 + i, 70.25, 0.5, 4.25, 19, 40.5, 0.3, 6 + i,
                         1.5, 0.25);
    return rows;
}
