/*
 * Each KeyFilter is a child QObject of its line edit and filters that edit's key presses.
 * Returning true from eventFilter swallows the key, and returning false lets the edit handle it.
 */
#include "keyfilters.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
class KeyFilter : public QObject {
public:
    enum class Rule { CommaToPoint, DigitsOnly };
    // The edit is the parent, so the filter created with new in the functions below is deleted
    // together with its edit.
    KeyFilter(QLineEdit *edit, Rule rule) : QObject(edit), m_edit(edit), m_rule(rule)
    {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.isEmpty())
            return false; // arrows and other keys without a character
        if (m_rule == Rule::CommaToPoint) {
            if (text != QLatin1String(","))
                return false;
            // The point goes in at the cursor through QLineEdit::insert, and the comma itself is
            // swallowed.
            m_edit->insert(QStringLiteral("."));
            return true;
        }
        // Only a single character from '0' to '9' passes. Backspace carries a non-empty control
        // text and is therefore dropped; keys with empty text returned earlier.
        return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
    }

private:
    QLineEdit *m_edit;
    Rule m_rule;
};
} // namespace

void KeyFilters::commaToPoint(QLineEdit *edit) { new KeyFilter(edit, KeyFilter::Rule::CommaToPoint); }
void KeyFilters::digitsOnly(QLineEdit *edit) { new KeyFilter(edit, KeyFilter::Rule::DigitsOnly); }
