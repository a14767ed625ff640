#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The digits of a printed non-negative number ("0012.3400" or "1.2340e+05") without leading
// and trailing zeros, and the point: value = 0.d1d2d3... x 10^point. All zeros: no digits,
// point untouched.
void fixedTextDigits(const char *s, std::string &digits, int &point)
{
    digits.clear();
    int intDigits = 0, first = -1, n = 0;
    bool fraction = false;
    for (; *s; ++s) {
        if (*s == '.') {
            fraction = true;
            continue;
        }
        if (!fraction) ++intDigits;
        if (first < 0 && *s != '0') first = n;
        if (first >= 0) digits += *s;
        ++n;
    }
    if (first < 0) return;
    point = intDigits - first;
    digits.erase(digits.find_last_not_of('0') + 1);
}

void exponentTextDigits(const char *s, std::string &digits, int &point)
{
    digits.clear();
    for (; *s && *s != 'e'; ++s)
        if (*s != '.') digits += *s;
    point = std::atoi(s + 1) + 1;
    digits.erase(digits.find_last_not_of('0') + 1);
}

// The exact decimal digits of |v| (no leading zeros) and the position of the decimal point:
// value = 0.d1d2d3... x 10^point.
void exactDigits(double v, std::string &digits, int &point)
{
    std::vector<char> buf(1100);
    std::snprintf(buf.data(), buf.size(), "%.1074f", std::fabs(v));
    point = 0;
    fixedTextDigits(buf.data(), digits, point);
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

// The point of a > 0 as its exact expansion has it; false when a rounding of the printed
// digits could have carried into a new leading digit (a just below a power of ten).
bool exactPoint(double a, int &point)
{
    if (a >= 1 && a < 1e19) {
        std::uint64_t u = std::uint64_t(a);   // the integer part, exact
        point = 0;
        for (; u; u /= 10) ++point;
        return true;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.19e", a);
    if (buf[0] == '1' && std::strncmp(buf + 2, "0000000000000000000", 19) == 0) return false;
    point = std::atoi(buf + 22) + 1;
    return true;
}

// Whether a > 0 lies exactly half-way between two multiples of 10^-fraction (a negative
// fraction: of 10, 100, ...). With a = m x 2^e and m odd, a x 10^fraction x 2 must be an odd
// integer.
bool halfWay(double a, int fraction)
{
    int e = 0;
    const double f = std::frexp(a, &e);
    std::uint64_t m = std::uint64_t(std::ldexp(f, 53));
    e -= 53;
    const int zeros = __builtin_ctzll(m);
    m >>= zeros;
    e += zeros;
    if (fraction >= 0) return e == -(fraction + 1);
    const int g = -fraction;
    if (e != g - 1 || g > 22) return false;
    std::uint64_t five = 1;
    for (int i = 0; i < g; ++i) five *= 5;
    return m % five == 0;
}

// |v| rounded half away from zero to keep(point) significant digits, where point is that of
// the exact value: the same digits and point as the exact expansion rounded by roundDigits.
// The printed digits round to nearest, which differs only in a half-way case: there the
// expansion is short and printed exactly.
template <class Keep> void roundedDigits(double v, Keep keepFor, std::string &digits, int &point)
{
    const double a = std::fabs(v);
    digits.clear();
    point = 0;
    if (a == 0) return;
    if (!exactPoint(a, point)) {
        exactDigits(v, digits, point);
        roundDigits(digits, point, keepFor(point));
        return;
    }
    const int keep = keepFor(point), fraction = keep - point;
    if (keep < 0) return;   // below a tenth of the last place: nothing is left
    if (halfWay(a, fraction)) {
        std::vector<char> buf(std::size_t(std::max(fraction + 1, 0)) + 330);
        std::snprintf(buf.data(), buf.size(), "%.*f", std::max(fraction + 1, 0), a);
        fixedTextDigits(buf.data(), digits, point);
        roundDigits(digits, point, keep);
        return;
    }
    char buf[64];
    if (keep >= 1 && keep <= 40) {
        std::snprintf(buf, sizeof buf, "%.*e", keep - 1, a);
        exponentTextDigits(buf, digits, point);
    } else if (keep == 0 && fraction <= 40) {
        std::snprintf(buf, sizeof buf, "%.*f", fraction, a);
        fixedTextDigits(buf, digits, point);
    } else {
        exactDigits(v, digits, point);
        roundDigits(digits, point, keep);
    }
}

// The common case of a fixed form, from the value's binary digits with integers alone: a
// value below 10^15 with at most four decimals, whose rounding falls on its last decimal.
// |value| = m x 2^e exactly, so |value| x 10^decimals rounded half away from zero is
// m x 10^decimals shifted right by -e, plus one when the first bit shifted out is set. False,
// with nothing written, for any other case.
bool fixedExactly(double value, int precision, int decimals, QChar sep, QString &text)
{
    static constexpr double Powers[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    static constexpr std::uint64_t Scales[] = {1, 10, 100, 1000, 10000};
    const double a = std::fabs(value);
    if (decimals < 0 || decimals > 4 || precision < 1 || !(a < 1e15)) return false;
    int point = a >= 1 ? 1 : 0;   // integer digits
    while (point > 0 && a >= Powers[point - 1]) ++point;
    if (point + decimals > precision) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = int(bits >> 52);
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (biased ? std::uint64_t(1) << 52 : 0);
    const int shift = 1075 - (biased ? biased : 1);   // at least 3 below 10^15
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * Scales[decimals];
    const std::uint64_t q = shift >= 68 ? 0 : std::uint64_t(scaled >> shift) + std::uint64_t((scaled >> (shift - 1)) & 1);
    const std::uint64_t whole = q / Scales[decimals];
    int wholeDigits = 1;
    for (std::uint64_t u = whole; u >= 10; u /= 10) ++wholeDigits;
    // A rounding that carries into one digit more than the precision takes the exponent form.
    if (wholeDigits > precision) return false;
    char buf[32];
    char *at = buf + sizeof buf;
    std::uint64_t rest = q;
    for (int k = 0; k < decimals; ++k, rest /= 10) *--at = char('0' + rest % 10);
    if (decimals > 0) *--at = '.';
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (value < 0 && q != 0) *--at = '-';
    text = QString::fromLatin1(at, qsizetype(buf + sizeof buf - at));
    if (decimals > 0 && sep != QLatin1Char('.')) text[text.size() - decimals - 1] = sep;
    return true;
}

} // namespace

QString FloatDefaultText(double value)
{
    std::string digits;
    int point = 0;
    roundedDigits(value, [](int) { return 15; }, digits, point);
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
    QString fast;
    if (fixedExactly(value, precision, decimals, sep, fast)) return fast;
    std::string digits;
    int point = 0;
    // One rounding, at whichever comes first: the last significant digit or the last decimal.
    roundedDigits(value, [&](int p) { return p <= precision ? std::min(precision, p + decimals) : precision; }, digits,
                  point);
    const bool negative = value < 0 && !digits.empty();
    if (!digits.empty() && point > precision) {
        // Exponent form: d.ddd with at most precision digits, then E+n.
        std::string m = digits.substr(0, std::size_t(precision));
        QString t = QString::fromStdString((negative ? "-" : "") + m.substr(0, 1));
        if (m.size() > 1) t += sep + QString::fromStdString(m.substr(1));
        return t + QStringLiteral("E+%1").arg(point - 1);
    }
    // Sign, integer digits, a place for the separator, decimals.
    std::string t;
    if (negative) t += '-';
    for (int k = 0; k < point; ++k) t += k < int(digits.size()) ? digits[std::size_t(k)] : '0';
    if (point <= 0) t += '0';
    const std::size_t at = t.size();
    if (decimals > 0) t += '.';
    for (int k = 0; k < decimals; ++k) {
        const int idx = point + k;
        t += idx >= 0 && idx < int(digits.size()) ? digits[std::size_t(idx)] : '0';
    }
    QString text = QString::fromLatin1(t.data(), qsizetype(t.size()));
    if (decimals > 0) text[at] = sep;
    return text;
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

bool ReadDecimalText(const QString &text, QChar localeSeparator, double &value)
{
    return TryParseTypedNumber(text, localeSeparator, value) ||
           (localeSeparator != QLatin1Char('.') && TryParseTypedNumber(text, QLatin1Char('.'), value));
}

QString GeneralNumberText(double value, QChar sep, int precision)
{
    if (!std::isfinite(value)) return QString::number(value);
    std::string digits;
    int point = 0;
    roundedDigits(value, [&](int) { return precision; }, digits, point);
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
