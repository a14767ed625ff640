#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace forms {

bool TryParseNumber(const QString &text, double &out)
{
    const std::string s = text.toStdString();
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    std::size_t start = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t ed = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++ed; }
        if (ed == 0) return false;
    }
    if (i != n) return false;
    // from_chars reads "." whatever the C locale says (strtod would follow it).
    if (s[start] == '+') ++start;
    double v = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + n, v);
    if (r.ec != std::errc() || r.ptr != s.data() + n || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double ParseNumber(const QString &text)
{
    double v = 0;
    return TryParseNumber(text, v) ? v : 0;
}

namespace {

// The exact decimal digits of |v| (no leading zeros) and the position of the decimal point:
// value = 0.d1d2d3... x 10^point.
void exactDigits(double v, std::string &digits, int &point)
{
    char buf[1100];
    std::snprintf(buf, sizeof buf, "%.1074f", std::fabs(v));
    std::string s(buf);
    std::size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    std::string all = intPart + frac;
    point = int(intPart.size());
    std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) { digits.clear(); point = 0; return; }
    point -= int(first);
    all.erase(0, first);
    std::size_t last = all.find_last_not_of('0');
    all.erase(last + 1);
    digits = all;
}

// Rounds digits to keep `keep` of them, half away from zero; may carry into a new digit.
void roundDigits(std::string &digits, int &point, int keep)
{
    if (keep < 0) { digits.clear(); return; }
    if (int(digits.size()) <= keep) return;
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int j = keep - 1;
        while (j >= 0 && digits[j] == '9') { digits[j] = '0'; --j; }
        if (j < 0) { digits.insert(digits.begin(), '1'); ++point; digits.pop_back(); if (keep == 0) digits = "1"; }
        else ++digits[j];
    }
    std::size_t last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 0 : last + 1);
}

} // namespace

QString FloatDefaultText(double value)
{
    std::string digits;
    int point = 0;
    exactDigits(value, digits, point);
    roundDigits(digits, point, 15);
    int exp = digits.empty() ? 0 : point - 1;
    digits.resize(15, '0');
    char buf[64];
    const bool negative = value < 0 && digits != std::string(15, '0');
    std::snprintf(buf, sizeof buf, "%c%c.%sE%c%04d", negative ? '-' : ' ', digits[0], digits.substr(1).c_str(), exp < 0 ? '-' : '+', std::abs(exp));
    return QString::fromLatin1(buf);
}

QString FormatFixed(double value, int precision, int decimals, QChar sep)
{
    if (!std::isfinite(value)) return QString::number(value);
    std::string digits;
    int point = 0;
    exactDigits(value, digits, point);
    // One rounding, at whichever comes first: the last significant digit or the last decimal.
    if (point <= precision) roundDigits(digits, point, std::min(precision, point + decimals));
    else roundDigits(digits, point, precision);
    const bool negative = value < 0 && !digits.empty();
    if (!digits.empty() && point > precision) {
        // Exponent form: d.ddd with at most precision digits, then E+n.
        std::string m = digits.substr(0, std::size_t(precision));
        QString t = QString::fromStdString((negative ? "-" : "") + m.substr(0, 1));
        if (m.size() > 1) t += sep + QString::fromStdString(m.substr(1));
        return t + QStringLiteral("E+%1").arg(point - 1);
    }
    std::string intPart, frac;
    for (int k = 0; k < point; ++k) intPart += k < int(digits.size()) ? digits[std::size_t(k)] : '0';
    if (intPart.empty()) intPart = "0";
    for (int k = 0; k < decimals; ++k) {
        const int idx = point + k;
        frac += idx >= 0 && idx < int(digits.size()) ? digits[std::size_t(idx)] : '0';
    }
    QString t = QString::fromStdString((negative ? "-" : "") + intPart);
    if (decimals > 0) t += sep + QString::fromStdString(frac);
    return t;
}

QChar LocaleDecimalSeparator()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QLatin1Char('.') : p.at(0);
}

bool TryParseTypedNumber(const QString &text, QChar sep, double &out)
{
    QString t = text.trimmed();
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.'))) return false;
        t.replace(sep, QLatin1Char('.'));
    }
    return TryParseNumber(t, out);
}

QString GeneralNumberText(double value, QChar sep, int precision)
{
    if (!std::isfinite(value)) return QString::number(value);
    std::string digits;
    int point = 0;
    exactDigits(value, digits, point);
    roundDigits(digits, point, precision);
    if (digits.empty()) return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (point > precision || point < -4) {
        QString t = sign + QChar(digits[0]);
        if (digits.size() > 1) t += sep + QString::fromStdString(digits.substr(1));
        return t + QStringLiteral("E%1").arg(point - 1);
    }
    std::string intPart, frac;
    for (int k = 0; k < point; ++k) intPart += k < int(digits.size()) ? digits[std::size_t(k)] : '0';
    if (intPart.empty()) intPart = "0";
    if (point < 0) frac = std::string(std::size_t(-point), '0') + digits;
    else if (point < int(digits.size())) frac = digits.substr(std::size_t(point));
    QString t = sign + QString::fromStdString(intPart);
    if (!frac.empty()) t += sep + QString::fromStdString(frac);
    return t;
}

int ParseInteger(const QString &text)
{
    double v = std::trunc(ParseNumber(text));
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return int(v);
}

bool TryStrictInteger(const QString &text, int &out)
{
    bool ok = false;
    int v = text.trimmed().toInt(&ok, 10);
    if (ok) out = v;
    return ok;
}

} // namespace forms
