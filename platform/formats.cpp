#include "formats.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {
struct State {
    QString shortDate = QStringLiteral("yyyy.mm.dd");
    QChar dateSep = QLatin1Char('.');
    QChar decimalSep = QLatin1Char('.');
};
State &state()
{
    static State s;
    return s;
}
} // namespace

void Formats::setShortDateFormat(const QString &format) { state().shortDate = format; }
QString Formats::shortDateFormat() { return state().shortDate; }
void Formats::setDateSeparator(QChar c) { state().dateSep = c; }
QChar Formats::dateSeparator() { return state().dateSep; }
void Formats::setDecimalSeparator(QChar c) { state().decimalSep = c; }
QChar Formats::decimalSeparator() { return state().decimalSep; }

void Formats::resetToProgramDefaults() { state() = State{}; }

QString Formats::toQtDateFormat(const QString &format)
{
    // The program's notation uses "mm" for the month in a date-only format and
    // '/' for "the date separator in force".
    QString f = format;
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1Char('/'), state().dateSep);
    return f;
}

QString Formats::dateToText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return date.toString(toQtDateFormat(state().shortDate));
}

QString Formats::dateTimeToText(const QDateTime &dt)
{
    return dateToText(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
}

std::optional<QDate> Formats::textToDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), toQtDateFormat(state().shortDate));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString Formats::fixed(double value, int decimals)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    if (decimals < 0)
        decimals = 0;
    // 15 significant digits, as every stored number was written.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.dddddddddddddde[+-]XX
    const QByteArray s(buf);
    const bool negative = s.startsWith('-');
    const int ePos = s.indexOf('e');
    QByteArray digits = s.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // drop the point: 15 digits
    int exponent = s.mid(ePos + 1).toInt();
    // Value = 0.digits * 10^(exponent+1). Integer digits count = exponent + 1.
    int intCount = exponent + 1;
    // Round to `decimals` behind the point: keep intCount + decimals digits.
    const int keep = intCount + decimals;
    QByteArray kept;
    if (keep < 0) {
        kept = "0";
        intCount = 1;
    } else if (keep >= digits.size()) {
        kept = digits + QByteArray(keep - digits.size(), '0');
    } else {
        kept = digits.left(keep);
        const bool roundUp = digits.at(keep) >= '5';
        if (roundUp) {
            int i = kept.size() - 1;
            while (i >= 0) {
                if (kept[i] == '9') {
                    kept[i] = '0';
                    --i;
                } else {
                    kept[i] = char(kept[i] + 1);
                    break;
                }
            }
            if (i < 0) {
                kept.prepend('1');
                ++intCount;
            }
        }
        if (kept.isEmpty())
            kept = "0";
    }
    // Place the point: kept has intCount + decimals digits (or fewer when
    // intCount was negative).
    QByteArray intPart, fracPart;
    if (intCount <= 0) {
        intPart = "0";
        fracPart = QByteArray(-intCount, '0') + kept;
        fracPart = fracPart.left(decimals);
        fracPart += QByteArray(decimals - fracPart.size(), '0');
    } else {
        intPart = kept.left(intCount);
        fracPart = kept.mid(intCount);
        fracPart += QByteArray(decimals - fracPart.size(), '0');
    }
    while (intPart.size() > 1 && intPart.startsWith('0'))
        intPart.remove(0, 1);
    const QByteArray all = intPart + fracPart;
    const bool allZero = all.count('0') == all.size();
    QString out;
    if (negative && !allZero)
        out += QLatin1Char('-');
    out += QString::fromLatin1(intPart);
    if (decimals > 0) {
        out += state().decimalSep;
        out += QString::fromLatin1(fracPart);
    }
    return out;
}

namespace {
// What fixed() prints, worked out without text objects: the 15 significant
// digits, cut behind the last decimal and rounded half up, are a whole
// number K, and the value is K x 10^-decimals.
double fixedValueByDigits(double value, int decimals)
{
    char sci[32];
    const auto [sciEnd, sciError] = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    int exponent = 0;
    const char *e = std::find(static_cast<const char *>(sci), static_cast<const char *>(sciEnd), 'e');
    if (std::isfinite(value) && sciError == std::errc() && e != sciEnd)
        std::from_chars(e + (e[1] == '+' ? 2 : 1), sciEnd, exponent);
    const int keep = exponent + 1 + decimals;
    if (!std::isfinite(value) || sciError != std::errc() || keep > 40) {
        QString text = Formats::fixed(value, decimals);
        text.replace(state().decimalSep, QLatin1Char('.'));
        return text.toDouble();
    }
    const bool negative = sci[0] == '-';
    char digits[15];
    int count = 0;
    for (const char *c = sci + (negative ? 1 : 0); c < e && count < 15; ++c)
        if (*c != '.')
            digits[count++] = *c;
    if (keep < 0 || (keep == 0 && digits[0] < '5'))
        return 0.0;

    char text[64];
    text[0] = '0'; // room for a carry out of the first digit
    char *const k = text + 1;
    const int cut = std::min(keep, count);
    char *out = k;
    for (int i = 0; i < cut; ++i)
        *out++ = digits[i];
    if (cut < count && digits[cut] >= '5') {
        char *c = out - 1;
        while (c >= k && *c == '9')
            *c-- = '0';
        if (c >= k)
            ++*c;
        else
            text[0] = '1';
    }
    out = std::fill_n(out, keep - cut, '0');
    *out++ = 'e';
    *out++ = '-';
    out = std::to_chars(out, text + sizeof text, decimals).ptr;
    double result = 0;
    std::from_chars(text, out, result);
    // A value that rounds to zero carries no sign.
    return result == 0.0 ? 0.0 : (negative ? -result : result);
}
} // namespace

double Formats::fixedValue(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // Most values need no digits at all: while the value times 10^decimals
    // stays below 10^12, the cut to 15 significant digits moves it by less
    // than 0.001, so unless its fraction lies near a half, rounding the 15
    // digits half up gives the integer nearest to it. K and 10^decimals are
    // exact doubles, so K / 10^decimals is the double nearest to the text
    // K x 10^-decimals, as reading that text gives.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    if (std::isfinite(value) && decimals <= 12) {
        const double scaled = std::fabs(value) * kPow10[decimals];
        if (scaled < 1e12) {
            // Below 10^12, cutting the fraction off is the floor.
            const double whole = double(static_cast<std::int64_t>(scaled));
            const double fraction = scaled - whole;
            if (std::fabs(fraction - 0.5) > 0.01) {
                const double k = fraction > 0.5 ? whole + 1 : whole;
                if (k == 0)
                    return 0.0;
                return std::signbit(value) ? -k / kPow10[decimals] : k / kPow10[decimals];
            }
        }
    }
    return fixedValueByDigits(value, decimals);
}

bool Formats::isNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

QString Formats::general(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), state().decimalSep);
    return text;
}

std::optional<double> Formats::textToFloat(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty() || (t.contains(QLatin1Char('.')) && state().decimalSep != QLatin1Char('.')))
        return std::nullopt;
    t.replace(state().decimalSep, QLatin1Char('.'));
    // Plain decimal notation with an optional exponent; no "inf" or "nan".
    for (QChar c : t) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
