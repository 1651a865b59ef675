#include "officelog.h"

#include <QDebug>

void officeLog(const QString &text) { qWarning().noquote() << "office:" << text; }
