#pragma once
// The real cold-water temperature at the heat source (shetchik.TXW) that
// the operator types for a meter: a decimal number with the program's
// decimal separator, not below 0, held as a 32-bit float and stored with
// one decimal. The value is bound; failures of the update throw
// db::DbError.

#include <QString>
#include <optional>

class ColdWaterTemperature {
public:
    static const QString kInvalid; // "Invalid parametr"

    // The value that the typed text stores; nothing when the text is no
    // number or a negative one.
    static std::optional<double> parse(const QString &text);
    // Writes the value into the meter's row.
    static void store(const QString &zavnom, double value);
};
