#include "integralv2.h"

#include "link/integralrow.h"
#include "link/metercodec.h"
#include "platform/messages.h"

#include <optional>

namespace {
using integral::Register;
// A total is whole only with its fine part: a refused fine part is asked
// for again before the total counts as not read.
constexpr Register kRegisters[] = {
    {0x18, 'K', true}, {0x19, 'K', true}, {0xE0, 'J'}, {0x1A, 'K', true}, {0x1B, 'K', true}, {0x2A, 'K'},
};

struct Channel {
    std::optional<float> block, fine;
    // Nothing unless both parts were read: the block value alone is not
    // the meter's total.
    std::optional<float> total() const
    {
        if (!block || !fine)
            return std::nullopt;
        return float(double(*block) + double(*fine));
    }
};

struct Values {
    Channel m1, q1, m2, q2;
    integral::DateTexts date;
};

std::optional<float> finePart(const QString &payload)
{
    const auto w = codec::fine24(payload, 0);
    if (!w)
        return std::nullopt;
    return float(*w * 0.000001);
}

void decode(int address, const QString &payload, Values &v)
{
    switch (address) {
    case 0x18:
        v.m1.fine = finePart(payload);
        break;
    case 0x19:
        v.q1.fine = finePart(payload);
        break;
    case 0x1A:
        v.m2.fine = finePart(payload);
        break;
    case 0x1B:
        v.q2.fine = finePart(payload);
        break;
    case 0xE0:
        v.m1.block = codec::meterFloat(payload, 0);
        v.q1.block = codec::meterFloat(payload, 4);
        v.m2.block = codec::meterFloat(payload, 8);
        v.q2.block = codec::meterFloat(payload, 12);
        break;
    case 0x2A:
        v.date = integral::dateTexts(payload);
        break;
    default:
        break;
    }
}
} // namespace

std::optional<integral::Row> ReadIntegralValuesV2(MeterExchange &link, ExchangeHost &host, const IntegralRequest &r)
{
    Values v;
    if (!integral::readRegisters(link, host, r, kRegisters,
                                 [&v](int address, const QString &payload) { decode(address, payload, v); }))
        return std::nullopt;

    const integral::MeterDate date = integral::meterDate(v.date.date);
    if (!date.digits) {
        Messages::inform(QStringLiteral("Интегральные параметры не записались, повторите ещё раз!!!"));
        return std::nullopt;
    }
    if (!date.date) {
        Messages::inform(QString::fromUtf8(integral::kNotWritten));
        return std::nullopt;
    }
    const auto q1 = v.q1.total(), m1 = v.m1.total(), q2 = v.q2.total(), m2 = v.m2.total();
    // Cumulative values never go below zero: a negative one is a misread,
    // and a row with nothing read at all tells nothing.
    const bool anyRead = q1 || m1 || q2 || m2;
    const bool anyNegative = (q1 && *q1 < 0) || (m1 && *m1 < 0) || (q2 && *q2 < 0) || (m2 && *m2 < 0);
    if (!anyRead || anyNegative) {
        Messages::inform(
            QStringLiteral("Интегральные параметры не записались, параметры теплопотребления отрицательные !!!"));
        return std::nullopt;
    }

    return integral::Row{*date.date, r.operatingTime, q1, m1, q2, m2, std::nullopt, v.date.month};
}
