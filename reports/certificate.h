#pragma once
// The heat-consumption certificate ("Справка" / "о потреблении тепловой
// энергии "): the meter's integral readings at the two ends of the
// integral period, their increments and the differences of the channels,
// from the integral table "S"+serial.
//
// Contract:
// - Every fill starts from an empty certificate, so a fill that finds no
//   table or no rows never shows another meter's figures.
// - An end of the period without a reading leaves its row blank, and then
//   the increments and the differences are blank too: cumulative totals
//   are never shown as consumption.
// - In volume mode both ends carry volumes summed over the daily archive
//   (through volumeSource()); an end whose sum cannot be made prints no
//   volume, and the volume increments and difference stay blank.
// - A value that is no number (Formats::isNumber) is left blank and its
//   row named in noNumbers.
// - Database errors are thrown (db::DbError); the statement reports them.
//
// The labels keep the names of the certificate forms, so that the two
// windows' certificates are told apart by their label tables only.

#include "compute/archiveselection.h"
#include "reports/bandreport.h"

#include <QMap>
#include <QString>

struct Certificate {
    ArchiveSelection::Window window = ArchiveSelection::Window::Current;
    QMap<QString, QString> labels; // label name -> text
    // The rows with a value left blank for being no number (an overflow of
    // the 32-bit readings), in the operator's words.
    QStringList noNumbers;
    QString text(const QString &label) const { return labels.value(label); }
};

// The empty certificate of a window: the fixed captions only.
Certificate emptyCertificate(ArchiveSelection::Window window);
// Fills the certificate of the selection's window from the integral period.
// flag: the meter's flag ("9C" inside: Gcal); variant: the heat variant.
Certificate FillConsumptionCertificate(const ArchiveSelection &selection, const QString &flag, int variant);
// The printed certificate; the current window prints its volume channel
// only when the selection asks for it.
report::Report certificateReport(const Certificate &certificate, const ArchiveSelection &selection);
