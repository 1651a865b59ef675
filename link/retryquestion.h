#pragma once
// The operator's question after repeated failures of one request: asked
// after the 7th failure and after every 6 more, with a pause of a
// millisecond between attempts.

#include <QString>
#include <utility>

class RetryQuestion {
public:
    explicit RetryQuestion(QString question) : m_question(std::move(question)) {}
    // Counts a failure; false when the operator answered No (give up).
    bool failed();

private:
    QString m_question;
    int m_failures = 0;
};
