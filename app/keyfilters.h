#pragma once
// Key-press rules of the entry fields: a typed ',' becomes '.' in number
// fields; some fields take digits only.

class QLineEdit;

namespace KeyFilters {
// A typed ',' is inserted as '.'; every other key passes unchanged.
void commaToPoint(QLineEdit *edit);
// Only '0' to '9' pass; every other character, Backspace included, is dropped.
void digitsOnly(QLineEdit *edit);
} // namespace KeyFilters
