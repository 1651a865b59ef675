#pragma once
// The register read of the live statistics windows: one request, silent
// retries, the operator's question, the echo cut and the hex check.
//
// A failed exchange sets the gauge's maximum to 6 and lets events through;
// the 7th failure in a row, and every 6th after each Yes, asks
// "Ошибка в обмене с РК52 с номером N !  Повторить ?"; No ends the reader.
// Besides the operator's answer the retries end when the reading is no
// longer wanted (the window closes or a newer refresh took over) and after
// the 10th question answered Yes ("Нет ответа от прибора"), so a dead line
// cannot hold the window for ever.
// A reply left with anything but upper-case hex after its echo ends the
// reader with "Не понятен ответ от прибора \r возможно разрушился протокол
// обмена". An accepted reply steps the gauge and yields the payload.

#include <QString>
#include <optional>

class MeterExchange;

// What a live reader needs of the window that runs it.
class StatHost {
public:
    virtual ~StatHost() = default;
    virtual void setProgress(int value) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void stepProgress() = 0;
    virtual void pump() = 0;
    // The reading under way is no longer wanted: end it quietly.
    virtual bool abandoned() = 0;
};

// The line and the meter a statistics window reads.
struct StatLine {
    MeterExchange &exchange;
    StatHost &host;
    int nomer = 0;       // network number in every request and question
    bool noEcho = false; // a controller on the line: replies without echo
};

struct StatRegister {
    int address;
    char letter; // 'K' short register, 'J' 16-byte block, 'L' current flow
};

// The retry question; the flow readers' text has no leading blanks.
QString StatRetryQuestion(int nomer, bool leadingBlanks = true);

// The payload of one register, or nothing when the reader must end.
std::optional<QString> ReadStatRegister(const StatLine &line, StatRegister reg, const QString &question);

inline constexpr int kStatMaxQuestions = 10;
