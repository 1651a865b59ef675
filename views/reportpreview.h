#pragma once
// The print preview of a composite report: Qt's preview dialog over the
// pages, with printing and a "Сохранить в PDF" button. The commands call
// reportPreview(); tests install one that keeps the reports instead.

#include "reports/bandreport.h"

#include <QVector>
#include <functional>

class QWidget;

using ReportPreview = std::function<void(const QVector<report::Report> &reports, QWidget *owner)>;

// The preview in use; returns when the preview window is closed.
ReportPreview &reportPreview();
// Shows Qt's print preview dialog, modal over the owner.
void showPrintPreview(const QVector<report::Report> &reports, QWidget *owner);
