#pragma once
// Lets the GUI process pending events from inside a long handler (a poll,
// a dial-up), so the operator can tick the stop box or press cancel.

#include <QCoreApplication>

inline void processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
