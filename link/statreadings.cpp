/*
 * Decodes the statistics payloads into display text. Each reader requests its register list
 * through ReadStatRegister and returns nothing if any read ends. Otherwise it turns payload
 * characters, reordered by position and read as hex, decimal digits or meter floats, into the
 * label texts, honouring the meter version and the heat-calculation variant. Sensor temperatures
 * go through a sixteen-row code table with straight-line interpolation.
 */
#include "statreadings.h"

#include "link/metercodec.h"
#include "platform/formats.h"
#include "platform/messages.h"

#include <cmath>
#include <span>

// Codes rise by 0x100 per row; the search in CodeToTemperature relies on this ascending order.
const TemperatureCode TemperatureCodeTable[16] = {
    {0x2500, 0.0},   {0x2600, 10.6},  {0x2700, 21.1},  {0x2800, 31.7},  {0x2900, 42.4},  {0x2A00, 53.1},
    {0x2B00, 63.8},  {0x2C00, 74.6},  {0x2D00, 85.3},  {0x2E00, 96.2},  {0x2F00, 107.0}, {0x3000, 117.9},
    {0x3100, 128.9}, {0x3200, 139.9}, {0x3300, 150.9}, {0x3400, 161.9},
};

std::optional<double> CodeToTemperature(std::int64_t code)
{
    if (code == -1)
        return std::nullopt;
    // The table's degrees are used cut to whole ones.
    auto used = [](int i) { return std::trunc(TemperatureCodeTable[i].stored); };
    // Interpolation uses the truncated degrees of both rows: code 0x2580 lies halfway between
    // 0x2500 (0) and 0x2600 (10), giving 5.0. Codes below the first row or above the last give
    // nothing.
    for (int i = 0; i < 16; ++i) {
        const int c = TemperatureCodeTable[i].code;
        if (code == c)
            return used(i);
        const int before = i > 0 ? TemperatureCodeTable[i - 1].code : 0;
        if (i > 0 && before < code && code < c)
            return double(code - before) * (used(i) - used(i - 1)) / double(c - before) + used(i - 1);
    }
    return std::nullopt;
}

namespace stats {

namespace {
const QString kBlanks37(37, QLatin1Char(' '));
const QString kBlanks32(32, QLatin1Char(' '));

// Characters of the payload by their numbers from 1.
QString chars(const QString &payload, std::initializer_list<int> positions)
{
    // A position past the end of the payload adds nothing, so a short payload yields a shorter
    // text.
    QString out;
    for (int p : positions)
        out += payload.mid(p - 1, 1);
    return out;
}

std::int64_t hexChars(const QString &payload, std::initializer_list<int> positions)
{
    return codec::hexValueOr(chars(payload, positions));
}

// Variant 1 shows both channels, 2 only channel 1, 3 only channel 2; any other variant, 4
// included, shows neither.
bool channelShown(int channel, int variant) { return variant == 1 || variant == (channel == 1 ? 2 : 3); }

QString hiddenNotice(int variant, const QString &what)
{
    return QStringLiteral("В варианте расчёта тепла ") + QString::number(variant) + QLatin1Char(' ') + what +
           QStringLiteral(" не выводится");
}

// Reads the registers in order; nothing when one of them ended the reader.
std::optional<QList<QString>> readAll(const Reading &r, std::span<const StatRegister> registers,
                                      const QString &question)
{
    // Stops at the first register that ends; payloads already read are dropped. Payloads keep the
    // order of the register list, which the readers index by position.
    QList<QString> payloads;
    for (const StatRegister &reg : registers) {
        const auto payload = ReadStatRegister(r.line, reg, question);
        if (!payload)
            return std::nullopt;
        payloads << *payload;
    }
    return payloads;
}

double meterFloatText(const QString &payload, int byteIndex)
{
    // A payload with no decodable float reads as 0.
    return double(codec::meterFloat(payload, byteIndex).value_or(0.0f));
}
} // namespace

QString flowText(const QString &payload)
{
    // The bytes come low first, so reversing them puts the most significant digits first; the
    // point falls after three digits.
    return chars(payload, {5, 6, 3}) + QLatin1Char('.') + chars(payload, {4, 1, 2});
}

bool flowAnswered(const QString &text)
{
    // Only upper-case A to F count as hex letters here.
    for (QChar c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            return false;
    return true;
}

// For example, 12.5 with a counter of 3 gives 3000012.5.
double massWithMillions(float mass, unsigned millions) { return double(mass) + double(millions) * 1000000.0; }

std::optional<std::int32_t> int32Text(const QString &payload)
{
    // A payload under eight characters or with a non-hex character gives nothing.
    const auto v = codec::hexValue(chars(payload, {3, 4, 1, 2, 7, 8, 5, 6}));
    if (!v || payload.size() < 8)
        return std::nullopt;
    return std::int32_t(std::uint32_t(*v));
}

std::optional<ChannelLines> readChannel(const Reading &r, int channel)
{
    const bool first = channel == 1;
    // Payload indexes follow this list: 0 the temperature code, 1 pressure, 2 and 3 the fine mass
    // and heat counters, 4 the totals block.
    const StatRegister registers[] = {
        {first ? 0x10 : 0x14, 'K'},
        {first ? 0x11 : 0x15, 'K'},
        {first ? 0x18 : 0x1A, 'K'},
        {first ? 0x19 : 0x1B, 'K'},
        {0xE0, 'J'},
    };
    r.line.host.setProgress(0);
    r.line.host.setProgressMaximum(5);
    const auto p = readAll(r, registers, StatRetryQuestion(r.line.nomer));
    if (!p)
        return std::nullopt;

    const QString n = QString::number(channel);
    ChannelLines lines;
    const bool shown = channelShown(channel, r.variant);
    // Meters below 2.0 get no totals: mass and heat stay empty strings, shown or not.
    const bool totals = r.version >= 20;
    if (totals && shown) {
        // The totals of both channels come in one block: M1 Q1 M2 Q2.
        const int at = first ? 0 : 8;
        // The fine counter adds millionths: a block float of 10.5 and a counter of 250000 give
        // 10.750.
        const double m = meterFloatText((*p)[4], at) + double(hexChars((*p)[2], {3, 4, 1, 2, 5, 6})) * 0.000001;
        const double q = meterFloatText((*p)[4], at + 4) + double(hexChars((*p)[3], {3, 4, 1, 2, 5, 6})) * 0.000001;
        lines.mass =
            QStringLiteral("M") + n + QLatin1Char('=') + kBlanks37 + Formats::fixed(m, 3) + QStringLiteral(" тонн");
        lines.heat = QStringLiteral("Q") + n + QLatin1Char('=') + kBlanks37 + Formats::fixed(q, 3) +
                     QStringLiteral("  ") + r.heatUnit;
    } else if (totals) {
        lines.mass = hiddenNotice(r.variant, QStringLiteral("M") + n);
        lines.heat = hiddenNotice(r.variant, QStringLiteral("Q") + n);
    }
    if (shown) {
        // Channel 2 keeps its pressure in byte 0 alone.
        const QString pressure = first ? chars((*p)[1], {3, 4, 1, 2}) : chars((*p)[1], {1, 2});
        // Otherwise the value is hundredths of a megapascal: 0096 is 150, shown as 1.50.
        if (pressure == QStringLiteral("FFFF") || pressure == QStringLiteral("FF"))
            lines.pressure = QStringLiteral("Нет ответа от датчика давления");
        else
            lines.pressure = QStringLiteral("p") + n + QStringLiteral("(МПа) = ") +
                             Formats::fixed(double(codec::hexValueOr(pressure)) * 0.01, 2);
    } else {
        lines.pressure = hiddenNotice(r.variant, (first ? QStringLiteral("p") : QStringLiteral("P")) + n);
    }
    // Temperature is decoded whatever the variant; a code outside the table reads as no answer
    // from the sensor.
    if (const auto t = CodeToTemperature(hexChars((*p)[0], {3, 4, 1, 2})))
        lines.temperature = QStringLiteral("t") + n + QStringLiteral("(град) = ") + Formats::fixed(*t, 2);
    else
        lines.temperature = QStringLiteral("Нет ответа от датчика температуры");
    return lines;
}

std::optional<FlowLines> readFlows(const Reading &r, int channel)
{
    const bool first = channel == 1;
    // Index 0 is mass flow, index 1 heat power.
    const StatRegister registers[] = {{first ? 0x00 : 0x01, 'L'}, {first ? 0x02 : 0x03, 'L'}};
    r.line.host.setProgress(0);
    r.line.host.setProgressMaximum(2);
    const auto p = readAll(r, registers, StatRetryQuestion(r.line.nomer, false));
    // Progress is reset whether or not the read succeeded.
    r.line.host.setProgress(0);
    if (!p)
        return std::nullopt;

    const QString n = QString::number(channel);
    FlowLines lines;
    // A hidden channel returns its notices without decoding the payloads.
    if (!channelShown(channel, r.variant)) {
        lines.heatPower = hiddenNotice(r.variant, QStringLiteral("q") + n);
        lines.massFlow = hiddenNotice(r.variant, QStringLiteral("m") + n);
        return lines;
    }
    const QString noAnswer = QStringLiteral("   :    Нет ответа от датчика расхода");
    const QString heat = flowText((*p)[1]);
    lines.heatPower = flowAnswered(heat) ? QStringLiteral("q") + n + QLatin1Char('=') + kBlanks32 + heat +
                                               QStringLiteral("  ") + r.heatUnit + QStringLiteral("/час")
                                         : QStringLiteral("q") + n + noAnswer;
    const QString mass = flowText((*p)[0]);
    lines.massFlow = flowAnswered(mass) ? QStringLiteral("m") + n + QLatin1Char('=') + kBlanks32 + mass +
                                              (first ? QStringLiteral("     тонн/час") : QStringLiteral("  тонн/час"))
                                        : QStringLiteral("m") + n + noAnswer;
    return lines;
}

SensorStates sensorStates(int channel, const QString &bitText, int variant)
{
    const QString n = QString::number(channel);
    // Bit b is character 8 - b of the bit text, so bit 0 is the last character; in 00010001 bits 0
    // and 4 are set.
    auto bit = [&bitText](int b) { return bitText.mid(7 - b, 1) == QLatin1String("1"); };
    SensorStates s;
    // Bit 0 (no answer) wins over bit 1 (alarm) for pressure.
    if (bit(0))
        s.pressure = QStringLiteral("p") + n + QStringLiteral(" : нет ответа от датчика давления");
    else if (bit(1))
        s.pressure = QStringLiteral("p") + n + QStringLiteral(" : Авария");
    else
        s.pressure = QStringLiteral("p") + n + QStringLiteral(" : Норма");
    // Bit 2 is one alarm for both mass and heat; on a hidden channel these lines stay empty.
    if (channelShown(channel, variant)) {
        const QString state = bit(2) ? QStringLiteral(" : Авария") : QStringLiteral(" : Норма");
        s.mass = QStringLiteral("m") + n + state;
        s.heat = QStringLiteral("q") + n + state;
    }
    // Bit 4 (above max) wins over bit 5 (below min); bits 3, 6 and 7 are not read.
    if (bit(4))
        s.temperature = QStringLiteral("t") + n + QStringLiteral(" > max");
    else if (bit(5))
        s.temperature = QStringLiteral("t") + n + QStringLiteral(" < min");
    else
        s.temperature = QStringLiteral("t") + n + QStringLiteral(" : Норма");
    return s;
}

std::optional<PipeLines> readPipe(const Reading &r, int channel, int deviceVersion)
{
    const bool first = channel == 1;
    // Channel 1 reads page 1, channel 2 page 2; both end with the status register and then the
    // millions register.
    const StatRegister page1[] = {{0x18, 'K'}, {0x19, 'K'}, {0x29, 'K'}, {0x2A, 'K'}, {0x2E, 'K'}, {0xF4, 'J'}};
    const StatRegister page2[] = {{0x2B, 'K'}, {0x2C, 'K'}, {0x1A, 'K'}, {0x1B, 'K'}, {0x2E, 'K'}, {0xF6, 'J'}};
    // Meters before 3.7 keep no millions counters.
    const std::span<const StatRegister> registers(first ? page1 : page2, deviceVersion >= 37 ? 6 : 5);
    // The maximum is six even when only five registers are read.
    r.line.host.setProgress(0);
    r.line.host.setProgressMaximum(6);
    const auto p = readAll(r, registers, StatRetryQuestion(r.line.nomer));
    if (!p)
        return std::nullopt;

    // Mass sits at index 2 on page 1 and at index 0 on page 2; heat follows it.
    const int massAt = first ? 2 : 0;
    const QString n = QString::number(channel);
    PipeLines lines;
    if (channelShown(channel, r.variant)) {
        double mass = meterFloatText((*p)[massAt], 0);
        // The counter is the word at byte 0 of the last register; a missing one adds nothing.
        if (deviceVersion >= 37)
            mass = massWithMillions(float(mass), codec::word16((*p)[5], 0).value_or(0));
        const double heat = meterFloatText((*p)[massAt + 1], 0);
        lines.mass =
            QStringLiteral("M") + n + QLatin1Char('=') + kBlanks37 + Formats::fixed(mass, 3) + QStringLiteral(" тонн");
        lines.heat = QStringLiteral("Q") + n + QLatin1Char('=') + kBlanks37 + Formats::fixed(heat, 3) +
                     (first ? QStringLiteral("  ") : QStringLiteral(" ")) + r.heatUnit;
    } else {
        const QString tail =
            QStringLiteral(" в варианте тепла ") + QString::number(r.variant) + QStringLiteral(" не выводится");
        lines.mass = QStringLiteral("M") + n + tail;
        lines.heat = QStringLiteral("Q") + n + tail;
    }
    // Status is byte 2 of register 0x2E for channel 1 and byte 3 for channel 2; an unreadable byte
    // gives 0, which reads as all normal.
    const unsigned status = codec::byteAt((*p)[4], first ? 2 : 3).value_or(0);
    lines.states = sensorStates(channel, codec::ByteToBitText(status), r.variant);
    r.line.host.setProgress(0);
    return lines;
}

std::optional<ColdWaterLines> readColdWater(const Reading &r)
{
    const StatRegister registers[] = {{0x35, 'K'}, {0x2D, 'K'}, {0x0D, 'K'}};
    r.line.host.setProgress(0);
    r.line.host.setProgressMaximum(3);
    QList<QString> p;
    bool fineKnown = false;
    std::int32_t fineCount = 0;
    // Read one by one rather than through readAll so that the fine counter is checked as soon as
    // it arrives; its message does not stop the remaining reads.
    for (const StatRegister &reg : registers) {
        const auto payload = ReadStatRegister(r.line, reg, StatRetryQuestion(r.line.nomer));
        if (!payload)
            return std::nullopt;
        p << *payload;
        if (reg.address == 0x35) {
            const auto count = int32Text(*payload);
            // A counter that does not parse leaves the volume lines empty without a message; only
            // -1 is reported.
            fineKnown = count && *count != -1;
            fineCount = count.value_or(0);
            // The meter has no fine part to give; the page goes on without
            // the volume instead of ending the program.
            if (count == -1)
                Messages::inform(QStringLiteral("Ошибка при преобразование числа(q1)\nстрока: ") +
                                 chars(*payload, {3, 4, 1, 2, 7, 8, 5, 6}) + QLatin1Char(' '));
        }
    }

    ColdWaterLines lines;
    if (fineKnown) {
        const bool hundredths = r.version >= 38;
        // Meters from 3.8 count hundredths of a cubic metre, earlier ones tenths: a count of 1234
        // is 12.34 or 123.4.
        const double fine = double(fineCount) * (hundredths ? 0.01 : 0.1);
        // The register holds tenths of a cubic metre: whole ones, cut toward
        // zero. A float past the 64-bit integers has no whole number: the
        // line shows no volume.
        const double tenths = std::trunc(meterFloatText(p[1], 0));
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        QString volume;
        // NaN fails both comparisons and is reported too.
        if (tenths >= -kLimit && tenths < kLimit)
            volume = Formats::fixed(double(static_cast<long long>(tenths) / 10) + fine, 3);
        else
            Messages::inform(QStringLiteral("Объём холодной воды V3 не является числом: строка V3 оставлена пустой"));
        // The V3 line is set even when the volume text stayed empty.
        lines.volume = QStringLiteral("V3=") + QString(38, QLatin1Char(' ')) + volume + QStringLiteral(" m3");
        lines.finePart = QStringLiteral("v3 =") + QString(23, QLatin1Char(' ')) +
                         Formats::fixed(fine, hundredths ? 2 : 1) + QStringLiteral(" m3");
    }
    // The temperature is byte 0 of register 0x0D, shown in decimal with two digits: 7 becomes 07.
    if (r.variant == 1)
        lines.temperature = QStringLiteral("Температура холодной воды =") + QString(20, QLatin1Char(' ')) +
                            QStringLiteral("%1").arg(codec::byteAt(p[2], 0).value_or(0), 2, 10, QLatin1Char('0')) +
                            QStringLiteral(" град.");
    else
        lines.temperature = QStringLiteral("В варианте тепла ") + QString::number(r.variant) +
                            QStringLiteral(" температура холодной воды не выводится ");
    return lines;
}

} // namespace stats
