/*
 * Parses the operator's cold-water temperature, rejecting negative and non-finite values, and
 * writes it into the meter row matched by zavnom.
 */
#include "coldwatertemperature.h"

#include "platform/database.h"
#include "platform/formats.h"

#include <cmath>

const QString ColdWaterTemperature::kInvalid = QStringLiteral("Invalid parametr");

std::optional<double> ColdWaterTemperature::parse(const QString &text)
{
    const std::optional<double> number = Formats::textToFloat(text);
    if (!number)
        return std::nullopt;
    // Going through float first means the one-decimal value is rounded from the float, not from
    // the typed double.
    const float value = float(*number);
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    // One decimal, as the value reaches the table; -0 reads as 0.
    return Formats::fixedValue(double(value), 1) + 0.0;
}

void ColdWaterTemperature::store(const QString &zavnom, double value)
{
    db::Database::exec(QStringLiteral("update shetchik set TXW = ? where zavnom = ?"), {value, zavnom});
}
