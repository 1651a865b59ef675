/*
 * Reads the integral values of a version-3 meter. readRegisters fills Values through decode, and
 * ReadIntegralValuesV3 then checks the date, joins each mass with its millions from version 3.7 on
 * and builds the row. A value whose register was refused or could not be decoded stays null in
 * that row.
 */
#include "integralv3.h"

#include "link/integralrow.h"
#include "link/metercodec.h"
#include "platform/messages.h"

#include <optional>

namespace {
using integral::Register;
constexpr Register kRegisters[] = {
    {0x18, 'K'}, {0x19, 'K'}, {0x29, 'K'}, {0x2A, 'K'}, {0x1A, 'K'}, {0x1B, 'K'}, {0x2B, 'K'},
    {0x2C, 'K'}, {0x2D, 'K'}, {0x35, 'K'}, {0x31, 'K'}, {0xF4, 'J'}, {0xF6, 'J'},
};

struct Values {
    std::optional<float> m1, q1, m2, q2, v;
    std::optional<int> millionsM1, millionsM2;
    QString dateText, monthText;
};

void decode(int address, const QString &payload, Values &v)
{
    switch (address) {
    case 0x29:
        v.m1 = codec::meterFloat(payload, 0);
        break;
    case 0x2A:
        v.q1 = codec::meterFloat(payload, 0);
        break;
    case 0x2B:
        v.m2 = codec::meterFloat(payload, 0);
        break;
    case 0x2C:
        v.q2 = codec::meterFloat(payload, 0);
        break;
    case 0x2D:
        // V is scaled only when it was decoded: a MeterFloat of 1234.0 is stored as 123.4.
        if (const auto f = codec::meterFloat(payload, 0))
            v.v = float(double(*f) * 0.1);
        break;
    case 0x31: {
        const integral::DateTexts t = integral::dateTexts(payload);
        v.dateText = t.date;
        v.monthText = t.month;
        break;
    }
    case 0xF4:
    case 0xF6:
        if (const auto w = codec::word16(payload, 0))
            (address == 0xF4 ? v.millionsM1 : v.millionsM2) = int(*w);
        break;
    default:
        break;
    }
}

// A mass of version 3.7 and later is whole only with its millions.
std::optional<float> withMillions(std::optional<float> mass, std::optional<int> millions)
{
    // A missing or negative mass passes through unchanged, and a mass without its millions becomes
    // empty. For example, 250000.5 with millions 3 gives 3250000.5.
    if (!mass || *mass < 0)
        return mass;
    if (!millions)
        return std::nullopt;
    return float(double(*mass) + double(*millions) * 1000000.0);
}

} // namespace

std::optional<integral::Row> ReadIntegralValuesV3(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r)
{
    Values v;
    // The millions of the masses come last; meters before 3.7 have none.
    const std::span<const Register> registers(kRegisters,
                                              r.version >= 37 ? std::size(kRegisters) : std::size(kRegisters) - 2);
    if (!integral::readRegisters(link, host, r, registers,
                                 [&v](int address, const QString &payload) { decode(address, payload, v); }))
        return std::nullopt;

    // An unread date register leaves dateText empty, which meterDate rejects by its length.
    const auto date = integral::meterDate(v.dateText).date;
    if (!date) {
        Messages::inform(QStringLiteral("Ощибка при чтении текущей даты из прибора!!"));
        return std::nullopt;
    }
    if (r.version >= 37) {
        v.m1 = withMillions(v.m1, v.millionsM1);
        v.m2 = withMillions(v.m2, v.millionsM2);
    }
    // Only a volume that was not read stops the row here; the other values may stay empty.
    if (!v.v) {
        Messages::inform(QStringLiteral("Интегральные параметры не записались, объём отрицательный!!!"));
        return std::nullopt;
    }

    return integral::Row{*date, r.operatingTime, v.q1, v.m1, v.q2, v.m2, v.v, v.monthText};
}
