#pragma once
// The office's own words (its exceptions, why it could not start or show a
// workbook) are for the program's log, never for the operator: every such
// text of office/ goes through here.

#include <QString>

void officeLog(const QString &text);
