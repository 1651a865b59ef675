#pragma once
// Program-wide conversion settings: date separator, short date format and
// decimal separator. The main window sets them on every activation and the
// poll at its start; the integral readers switch the short date format to
// day first. Every date/number <-> text conversion of the program goes
// through here so that all of them follow the format in force.
//
// Number formatting as the stored data files expect: the value is first cut to
// 15 significant decimal digits, then rounded to the wanted decimals with
// ties going away from zero (2.675 -> "2.68", -0.125 -> "-0.13").

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class Formats {
public:
    // Short date format in the program's notation ("yyyy.mm.dd", "dd.mm.yyyy").
    static void setShortDateFormat(const QString &format);
    static QString shortDateFormat();
    static void setDateSeparator(QChar c);
    static QChar dateSeparator();
    static void setDecimalSeparator(QChar c);
    static QChar decimalSeparator();
    // The state the main window establishes: '.', "yyyy.mm.dd", '.'.
    static void resetToProgramDefaults();

    // Date as text in the short date format now in force.
    static QString dateToText(const QDate &date);
    // Date and time: short date format, a blank, "hh:mm:ss".
    static QString dateTimeToText(const QDateTime &dt);
    // Parses text in the short date format now in force.
    static std::optional<QDate> textToDate(const QString &text);

    // Fixed-point text with `decimals` digits behind the decimal separator.
    static QString fixed(double value, int decimals);
    // The value that fixed() prints, read back: what is stored when the
    // formatted text goes into the SQL.
    static double fixedValue(double value, int decimals);
    // Same as fixed() after passing the value through a 32-bit float.
    static QString fixedSingle(float value, int decimals) { return fixed(double(value), decimals); }

    // True for a value the program prints and stores as a number: finite and
    // within the range of the 32-bit floats its quantities are held in. An
    // overflow (an infinity, a sum past that range, a 300-digit product) is
    // no number: printed blank and stored as NULL.
    static bool isNumber(double value);

    // General format: up to 15 significant digits, no trailing zeros, the
    // decimal separator in force ("-12.4", "20", "0.123").
    static QString general(double value);
    // Text typed by the operator as a number, with the decimal separator in
    // force and blanks around it allowed; nothing when it is no finite number.
    static std::optional<double> textToFloat(const QString &text);

    // Explicit "dd.mm.yyyy", used for dates in the data file and messages.
    static QString ddmmyyyy(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

    // Converts a date format in the program's notation to Qt's ("mm" -> "MM").
    static QString toQtDateFormat(const QString &format);
};
