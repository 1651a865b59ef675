#include "formats.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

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

void Formats::resetToProgramDefaults()
{
    state() = State{};
}

QString Formats::toQtDateFormat(const QString &format)
{
    // The original notation uses "mm" for the month in a date-only format and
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
    // 15 significant digits, as the original's float-to-text conversion.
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

double Formats::fixedValue(double value, int decimals)
{
    QString text = fixed(value, decimals);
    text.replace(state().decimalSep, QLatin1Char('.'));
    return text.toDouble();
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
