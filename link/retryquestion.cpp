/*
 * Counts failures, pausing a millisecond each; the failure after six counted asks, and No returns
 * false.
 */
#include "retryquestion.h"

#include "platform/messages.h"

#include <QThread>

bool RetryQuestion::failed()
{
    if (m_failures > 5) {
        m_failures = 0;
        if (!Messages::askYesNo(m_question))
            return false;
    }
    QThread::msleep(1);
    ++m_failures;
    return true;
}
