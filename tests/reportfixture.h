#pragma once
// Tables and captures for the report tests: a subscriber with its meter,
// archive and integral rows put straight into the database, a command host
// without a window, and a preview that keeps the reports it is shown.

#include "archivefixture.h"
#include "compute/volumesource.h"
#include "data/datamodule.h"
#include "platform/database.h"
#include "reports/bandreport.h"
#include "testsupport.h"
#include "views/archivecommands.h"
#include "views/reportpreview.h"

#include <QStringList>

class NoWindowHost final : public ArchiveCommandHost {
public:
    QWidget *owner() override { return nullptr; }
    void setProgress(int) override {}
};

// Keeps what the commands preview, laid out in pages; on the way out it
// puts back the real preview and the real volume source.
class CapturedPreview {
public:
    CapturedPreview()
    {
        reportPreview() = [this](const QVector<report::Report> &reports, QWidget *) {
            ++shown;
            this->reports = reports;
            pages = report::layout(reports);
        };
    }
    ~CapturedPreview()
    {
        reportPreview() = showPrintPreview;
        resetVolumeSource();
    }
    int shown = 0;
    QVector<report::Report> reports;
    QVector<report::Page> pages;
};

// The subscriber "Школа 5" with meter kSerial, its archive table of the
// window's layout and its integral table.
struct ReportDatabase {
    static constexpr const char *kSerial = "00001234";
    explicit ReportDatabase(ArchiveSelection::Window window = ArchiveSelection::Window::Current,
                            const QVariantMap &meter = {})
    {
        db::Database::createIfMissing(TDataModule1::kAbonent, TDataModule1::abonentDef());
        db::Database::createIfMissing(TDataModule1::kShetchik, TDataModule1::shetchikDef());
        addSubscriber(QStringLiteral("Школа 5"), QStringLiteral("ул. Мира, 1"),
                      {{"zavnom", kSerial}, {"nomer", 7}, {"TR", "2024.01.03 10:00:00"}, {"D", 0.25}, {"DR", 20.0}});
        QVariantMap m{{"zavnom", kSerial},
                      {"vnar", "1234"},
                      {"variant", "1"},
                      {"TCW", "5"},
                      {"flag", "XX"},
                      {"du1", 1},
                      {"du2", 2},
                      {"TXW", 4.5},
                      {"nvers", window == ArchiveSelection::Window::Current ? "3.5" : "2.1"}};
        for (auto it = meter.cbegin(); it != meter.cend(); ++it)
            m[it.key()] = it.value();
        addRow(TDataModule1::kShetchik, m);
        db::Database::createIfMissing(archive(), window == ArchiveSelection::Window::Current
                                                     ? TDataModule1::archiveNewDef()
                                                     : TDataModule1::archiveOldDef());
        db::Database::createIfMissing(integral(), TDataModule1::integralDef());
    }
    static QString archive() { return db::archiveTableName(kSerial); }
    static QString integral() { return db::integralTableName(kSerial); }

    static ArchiveSelection selection(ArchiveSelection::Window window = ArchiveSelection::Window::Current)
    {
        ArchiveSelection s;
        s.window = window;
        s.zavnom = kSerial;
        s.name = QStringLiteral("Школа 5");
        s.adress = QStringLiteral("ул. Мира, 1");
        s.archiveFrom = QDate(2024, 1, 1);
        s.archiveTo = QDate(2024, 1, 31);
        s.integralFrom = QDate(2024, 1, 1);
        s.integralTo = QDate(2024, 1, 31);
        s.certificate = false;
        return s;
    }
};

// The text right of a label on the same line of a band of the page.
inline QString valueRightOf(const report::Page &page, report::BandKind kind, const QString &label)
{
    for (const report::PlacedBand &b : page.bands) {
        if (b.kind != kind)
            continue;
        for (const report::Cell &c : b.band.cells) {
            if (c.text != label)
                continue;
            const report::Cell *best = nullptr;
            for (const report::Cell &d : b.band.cells)
                if (qAbs(d.y - c.y) < 0.01 && d.x > c.x && !d.text.isEmpty() && (!best || d.x < best->x))
                    best = &d;
            return best ? best->text : QString();
        }
    }
    return QStringLiteral("<no label>");
}
