/*
 * Sends every office text to the program log under one fixed source title.
 */
#include "officelog.h"

#include "platform/log.h"

void officeLog(const QString &text) { Log::write(QStringLiteral("Офис (MS Excel)"), text); }
