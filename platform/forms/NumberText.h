#pragma once
// Every number text the programs read or write.
#include <QChar>
#include <QString>

namespace forms {

// The decimal number that the whole text forms: leading blanks skipped, optional sign,
// digits with an optional "." and fraction, optional exponent (E/e, sign, digits).
// Anything else, also a trailing blank, a decimal comma or an empty text, gives 0.
double ParseNumber(const QString &text);
// The same, telling whether the text is such a number (out is left alone when it is not).
bool TryParseNumber(const QString &text, double &out);

// The text-file writer's default float form: blank or "-", one digit, ".", 14 digits,
// "E", sign and 4 exponent digits (" 1.00000000000000E+0000").
QString FloatDefaultText(double value);

// Fixed-point text: the value reduced to `precision` significant digits, then written with
// exactly `decimals` decimals; rounding is half away from zero on the value's exact decimal
// expansion. More integer digits than `precision` give the exponent form "d.ddE+n".
QString FormatFixed(double value, int precision, int decimals, QChar decimalSeparator = QLatin1Char('.'));

// The decimal separator of the operator's number format (QLocale()).
QChar LocaleDecimalSeparator();

// A number typed by the operator: blanks around it allowed, `decimalSeparator` as the only
// separator, optional sign and exponent. False for anything else (out is left alone).
bool TryParseTypedNumber(const QString &text, QChar decimalSeparator, double &out);
// A typed number with the locale's decimal separator or the point, blanks around it allowed.
// False when the text is no number; value is then left alone.
bool ReadDecimalText(const QString &text, QChar localeSeparator, double &value);
// The general number text: up to `precision` significant digits without trailing zeros,
// fixed-point from 0.00001 up to `precision` integer digits, else "d.dddE-n" / "d.dddEn".
QString GeneralNumberText(double value, QChar decimalSeparator, int precision = 15);

// Integer text as the programs read it: the number of ParseNumber with its fraction cut off.
int ParseInteger(const QString &text);

// An integer read directly: the whole text (blanks around allowed) must be a decimal integer.
bool TryStrictInteger(const QString &text, int &out);

// The error texts of a failed conversion, as the conversion error box shows them.
inline QString NotAFloatText(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}
inline QString NotAnIntegerText(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace forms
