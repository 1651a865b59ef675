/*
 * Turns typed text into the number a store keeps, at 32-bit precision.
 */
#include "bookkeeping.h"

#include "platform/database.h"
#include "platform/formats.h"

#include <cmath>

std::optional<double> typedNumber(const QString &text, int decimals)
{
    const std::optional<double> number = Formats::textToFloat(text);
    // A value beyond float range turns infinite in the cast and is refused.
    if (!number || !std::isfinite(float(*number)))
        return std::nullopt;
    return Formats::fixedValue(double(float(*number)), decimals);
}
