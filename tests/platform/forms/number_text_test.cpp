/*
 * Holds the conversions between numbers and text to exact expected results. The parsing tests set
 * apart readers that answer 0 for a bad text from those that report failure and leave the result
 * alone. For FormatFixed, hand-written tables come first; then two tests work out the expected
 * text independently, one from integers alone, one in exactFixed from the full decimal expansion,
 * and compare thousands of values. No test depends on another or on shared state.
 */
#include "forms/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <cstdio>
#include <algorithm>

using namespace forms;

TEST(ParseNumber, TableOfTexts)
{
    // Leading spaces are accepted but not trailing ones or a tab, and a text that is not wholly a
    // number gives 0, as does 1e400, which overflows a double. A caller cannot tell such a 0 from
    // a typed one.
    struct Case { const char *text; double value; } cases[] = {
        {"12.5", 12.5}, {" 12.5", 12.5}, {"   -3", -3}, {"12.5 ", 0}, {"12,5", 0}, {"1E3", 1000},
        {"1e-2", 0.01}, {"+7", 7}, {"", 0}, {" ", 0}, {".5", 0.5}, {"5.", 5}, {"1E", 0}, {"E3", 0},
        {"-", 0}, {"1.2.3", 0}, {"0x10", 0}, {" 1.00000000000000E+0000", 1}, {"\t1", 0}, {"1e400", 0},
    };
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(ParseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ParseInteger, CutsTheFractionTowardZero)
{
    EXPECT_EQ(ParseInteger("200"), 200);
    EXPECT_EQ(ParseInteger("2.9"), 2);
    EXPECT_EQ(ParseInteger("-2.9"), -2);
    EXPECT_EQ(ParseInteger("abc"), 0);
    EXPECT_EQ(ParseInteger("1E12"), 2147483647);
}

TEST(StrictInteger, OnlyWholeIntegers)
{
    int v = 5;
    EXPECT_TRUE(TryStrictInteger(" 42 ", v));
    EXPECT_EQ(v, 42);
    // On failure v keeps its value: the 42 of the first call survives both refusals.
    EXPECT_FALSE(TryStrictInteger("4.2", v));
    EXPECT_FALSE(TryStrictInteger("", v));
    EXPECT_EQ(v, 42);
}

TEST(FloatDefaultText, WriterForm)
{
    // The first column holds a blank or the minus, then come 15 significant digits and an exponent
    // of a sign and four digits. 9.999999999999999 has 16 nines, so rounding to 15 carries into a
    // new digit and the exponent becomes 1.
    struct Case { double v; const char *text; } cases[] = {
        {1.0, " 1.00000000000000E+0000"},
        {0.0, " 0.00000000000000E+0000"},
        {-2.5, "-2.50000000000000E+0000"},
        {0.00125, " 1.25000000000000E-0003"},
        {12345.678, " 1.23456780000000E+0004"},
        {0.1, " 1.00000000000000E-0001"},
        {9.999999999999999, " 1.00000000000000E+0001"},
        {1e-300, " 1.00000000000000E-0300"},
    };
    for (const Case &c : cases) EXPECT_EQ(FloatDefaultText(c.v).toStdString(), c.text) << c.v;
    // What the writer writes, the reader reads back.
    for (double v : {0.0123456789012345, -987.654321, 3.0}) EXPECT_NEAR(ParseNumber(FloatDefaultText(v)), v, std::abs(v) * 1e-14);
}

TEST(FormatFixed, PrecisionThenDecimals)
{
    // prec limits the significant digits, dec sets the decimals shown. 12.345 with 3 and 2 keeps
    // 12.3 and is filled up to 12.30; 1234.5 with 3 has four digits before the point, so it turns
    // to 1.23E+3. A value that rounds to zero loses its minus.
    struct Case { double v; int prec, dec; const char *text; } cases[] = {
        {3.14159, 3, 2, "3.14"}, {12.345, 3, 2, "12.30"}, {123.4, 3, 2, "123.00"},
        {25.4, 12, 3, "25.400"}, {-25.4, 12, 3, "-25.400"}, {0.0005, 12, 3, "0.001"}, {-0.0004, 12, 3, "0.000"},
        {2.5, 8, 0, "3"}, {-2.5, 8, 0, "-3"}, {1.0625, 8, 3, "1.063"}, {-1.0625, 8, 3, "-1.063"}, {999.9996, 8, 3, "1000.000"},
        {0, 8, 3, "0.000"}, {12.3456789, 5, 3, "12.346"}, {1234.5, 3, 2, "1.23E+3"},
    };
    for (const Case &c : cases) EXPECT_EQ(FormatFixed(c.v, c.prec, c.dec).toStdString(), c.text) << c.v;
    EXPECT_EQ(FormatFixed(25.4, 12, 3, QLatin1Char(',')).toStdString(), "25,400");
}

TEST(FormatFixed, RoundsTheExactValueOfTheNumber)
{
    // 2.675 is stored a little below 2.675, 1.125 exactly: rounding works on what is stored.
    EXPECT_EQ(FormatFixed(2.675, 15, 2).toStdString(), "2.67");
    EXPECT_EQ(FormatFixed(1.125, 15, 2).toStdString(), "1.13");
    EXPECT_EQ(FormatFixed(-1.125, 15, 2).toStdString(), "-1.13");
    // Single-precision values as the databases deliver them.
    EXPECT_EQ(FormatFixed(double(12.345f), 8, 3).toStdString(), "12.345");
}

TEST(FormatFixed, HalfWayLargeAndTinyValues)
{
    // Values stored exactly half-way between two texts, roundings that carry into a new digit,
    // the exponent form, the largest and the smallest doubles.
    struct Case { double v; int prec, dec; const char *text; } cases[] = {
        {0.125, 15, 2, "0.13"}, {-0.125, 15, 2, "-0.13"},
        {0.375, 15, 2, "0.38"}, {2.5, 15, 0, "3"},
        {-2.5, 15, 0, "-3"}, {0.5, 15, 0, "1"},
        {0.0625, 15, 3, "0.063"}, {1.0005, 15, 3, "1.000"},
        {1023.9375, 15, 3, "1023.938"}, {0.0005, 15, 3, "0.001"},
        {-0.0005, 15, 3, "-0.001"}, {0.00049999999999999998, 15, 3, "0.001"},
        {9.9995, 15, 3, "9.999"}, {999.9995, 8, 3, "1000.000"},
        {99999.95, 6, 2, "99999.90"}, {125.0, 2, 0, "1.3E+2"},
        {-135.0, 2, 1, "-1.4E+2"}, {1250.0, 3, 3, "1.25E+3"},
        {15.0, 1, 0, "2E+1"}, {25.0, 1, 3, "3E+1"},
        {4503599627370497.0, 15, 3, "4.5035996273705E+15"}, {9007199254740993.0, 15, 0, "9.00719925474099E+15"},
        {1e22, 15, 3, "1E+22"}, {1e23, 15, 3, "1E+23"},
        {1e23, 18, 3, "9.99999999999999916E+22"}, {12345678901234567890.0, 18, 3, "1.23456789012345672E+19"},
        {1.7976931348623157e308, 15, 3, "1.79769313486232E+308"}, {123456789.0, 8, 3, "1.2345679E+8"},
        {99999999.5, 8, 3, "1E+8"}, {999999.5, 5, 3, "1E+6"},
        {5e-324, 15, 3, "0.000"}, {1e-300, 18, 4, "0.0000"},
        {0.1, 15, 3, "0.100"}, {2.675, 15, 2, "2.67"},
        {double(12.345f), 8, 3, "12.345"}, {0.045, 3, 2, "0.04"},
        {-0.0, 15, 3, "0.000"}, {-0.0004, 15, 3, "0.000"},
    };
    // Some values only look half-way: 0.045 is stored a little below and gives 0.04, 0.0005 a
    // little above and gives 0.001. The exponent form is chosen after rounding: 99999999.5 has
    // eight digits before the point, but rounding to 8 makes it 100000000 and so 1E+8.
    for (const Case &c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.prec, c.dec).toStdString(), c.text) << c.v << " " << c.prec << " " << c.dec;
}

TEST(FormatFixed, MultiplesOfPowersOfTwoRoundHalfAwayFromZero)
{
    // n / 2^k is stored exactly; its text at d decimals follows from integers alone.
    for (std::int64_t n = -3000; n <= 3000; n += 7)
        for (int k = 1; k <= 12; ++k)
            for (int d = 0; d <= 4; ++d) {
                std::int64_t scale = 1;
                for (int i = 0; i < d; ++i) scale *= 10;
                // q is |n| times 10^d and r its whole part after division by 2^k, raised by one
                // when the remainder is half of 2^k or more. For 3 / 2^3 at two decimals: q = 300,
                // r = 37, remainder 4, twice 4 reaches 8, so r = 38 and the text is 0.38.
                const std::int64_t q = (n < 0 ? -n : n) * scale;
                std::int64_t r = q >> k;
                if (2 * (q - (r << k)) >= (std::int64_t(1) << k)) ++r;
                std::string text = (n < 0 && r != 0 ? "-" : "") + std::to_string(r / scale);
                if (d > 0) {
                    const std::string frac = std::to_string(r % scale);
                    text += "." + std::string(std::size_t(d) - frac.size(), '0') + frac;
                }
                const double v = std::ldexp(double(n), -k);
                ASSERT_EQ(FormatFixed(v, 15, d).toStdString(), text) << n << " / 2^" << k << " at " << d;
            }
}

namespace {

// The fixed form written out from the value's exact decimal expansion: rounded half away from
// zero at whichever comes first, the last significant digit or the last decimal.
std::string exactFixed(double value, int precision, int decimals)
{
    // As many decimals as the value's lowest binary digit needs: the whole expansion.
    int exponent = 0;
    std::frexp(value, &exponent);
    // frexp gives a fraction of 53 bits from 0.5 up to 1, times 2^exponent, so the lowest bit
    // stands at 2^(exponent - 53) and needs 53 - exponent decimals; 1074 is enough for the
    // smallest double.
    const int places = std::clamp(53 - exponent, 0, 1074);
    std::string text(std::size_t(places) + 400, '\0');
    text.resize(std::size_t(std::snprintf(text.data(), text.size(), "%.*f", places, std::fabs(value))));
    // The values tested here lie below 2^52 in size, so at least one decimal is printed and there
    // is a dot to find.
    const std::size_t dot = text.find('.');
    std::string digits = text.substr(0, dot) + text.substr(dot + 1);
    // From here the value reads as 0.digits times 10^point. Leading zeros are dropped and point
    // lowered to match: 0.0005 leaves the digits from the 5 on and point = -3.
    int point = int(dot);
    while (!digits.empty() && digits[0] == '0') {
        digits.erase(0, 1);
        --point;
    }
    if (digits.find_first_not_of('0') == std::string::npos) digits.clear();
    // The number of digits left after rounding: 12.345 with precision 3 and 2 decimals has point
    // 2, so keep = min(3, 4) = 3. A value too large for the precision ignores the decimals, since
    // it takes the exponent form.
    const int keep = point <= precision ? std::min(precision, point + decimals) : precision;
    if (!digits.empty() && keep < 0) digits.clear();
    if (!digits.empty() && int(digits.size()) > keep) {
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        int j = keep - 1;
        for (; up && j >= 0 && digits[std::size_t(j)] == '9'; --j) digits[std::size_t(j)] = '0';
        if (up && j >= 0) ++digits[std::size_t(j)];
        // Each kept digit was 9, or none was kept: 0.0005 at three decimals has keep = 0 and a 5
        // next, so a 1 is put in, point goes from -3 to -2 and the text becomes 0.001.
        if (up && j < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    const std::string sign = value < 0 && !digits.empty() ? "-" : "";
    if (!digits.empty() && point > precision) {
        const std::string m = digits.substr(0, std::size_t(precision));
        return sign + m.substr(0, 1) + (m.size() > 1 ? "." + m.substr(1) : "") + "E+" + std::to_string(point - 1);
    }
    // Places outside the kept digits read as 0, which fills both the zeros after the point of a
    // small value and the missing decimals at the end.
    const auto digit = [&](int i) { return i >= 0 && i < int(digits.size()) ? digits[std::size_t(i)] : '0'; };
    std::string out = sign;
    for (int k = 0; k < point; ++k) out += digit(k);
    if (point <= 0) out += '0';
    if (decimals > 0) out += '.';
    for (int k = 0; k < decimals; ++k) out += digit(point + k);
    return out;
}

} // namespace

TEST(FormatFixed, EqualsTheExactExpansionRounded)
{
    // Coordinates as the DXF export writes them, decimal fractions and their neighbours,
    // values near the limits of the digits, and random values of every size.
    std::vector<double> values;
    for (int k = 0; k < 376; ++k) values.push_back((376 - (300 + 40 * (k % 2) + k / 7)) * 0.0123 * 100);
    for (int n = -20000; n <= 20000; n += 173)
        for (double scale : {1e-4, 1e-3, 0.01, 1.0, 1e6, 1e11})
            for (double v : {n * scale, std::nextafter(n * scale, 1e300), std::nextafter(n * scale, -1e300)}) values.push_back(v);
    for (double v : {999.9995, 999.99949999999, 99999999999.9996, 999999999999.9996, 9999999999999.9996, 1e15 - 0.5, 1e15, 0.0,
                     -0.0, 5e-324, 0.0005, -0.0004999})
        values.push_back(v);
    std::uint64_t seed = 17;
    for (int i = 0; i < 4000; ++i) {
        // The fixed seed and unsigned arithmetic, which wraps at 2^64, give the same values on
        // each run. The upper 53 bits make a fraction below 1 without rounding, scaled by 2^-60 to
        // 2^39.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        values.push_back(std::ldexp(double(seed >> 11) / double(1ull << 53), int(seed % 100) - 60) * ((seed >> 7) % 2 ? 1 : -1));
    }
    for (double v : values)
        for (const auto &[precision, decimals] : {std::pair{15, 3}, {8, 3}, {8, 2}, {5, 3}, {18, 4}, {3, 5}, {12, 0}, {20, 8}})
            ASSERT_EQ(FormatFixed(v, precision, decimals).toStdString(), exactFixed(v, precision, decimals))
                << v << " " << precision << " " << decimals;
    EXPECT_EQ(FormatFixed(-0.0004, 8, 3, QLatin1Char(',')).toStdString(), "0,000");
    EXPECT_EQ(FormatFixed(-1234.5678, 8, 3, QLatin1Char(',')).toStdString(), "-1234,568");
}

TEST(TypedNumber, OnlyTheGivenSeparator)
{
    struct Case { const char *text; QChar sep; bool ok; double value; } cases[] = {
        {"12.5", '.', true, 12.5}, {" 12.5 ", '.', true, 12.5}, {"12,5", ',', true, 12.5}, {"12.5", ',', false, 0},
        {"12,5", '.', false, 0},   {"-3", ',', true, -3},        {"1E2", ',', true, 100},  {"", '.', false, 0},
        {"abc", '.', false, 0},    {"1,2,3", ',', false, 0},
    };
    for (const Case &c : cases) {
        // A mark: a refused text must leave the -99 in v.
        double v = -99;
        EXPECT_EQ(TryParseTypedNumber(QString::fromLatin1(c.text), c.sep, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99) << c.text;
    }
}

TEST(GeneralNumberText, FifteenDigitsWithoutTrailingZeros)
{
    // 15 significant digits hide the binary remainder of 0.1 + 0.2. 0.00001 still stands in fixed
    // form, 0.0000012 gets an exponent; unlike FormatFixed's, a positive exponent has no plus
    // sign, as in 1.5E20.
    struct Case { double v; const char *text; } cases[] = {
        {30, "30"}, {0.2, "0.2"}, {0.1 + 0.2, "0.3"}, {-12.75, "-12.75"}, {0, "0"}, {0.00001, "0.00001"},
        {0.0000012, "1.2E-6"}, {123456789012345.0, "123456789012345"}, {1.5e20, "1.5E20"}, {1.0 / 3, "0.333333333333333"},
    };
    for (const Case &c : cases) EXPECT_EQ(GeneralNumberText(c.v, '.').toStdString(), c.text) << c.v;
    EXPECT_EQ(GeneralNumberText(0.25, ',').toStdString(), "0,25");
}

TEST(GeneralNumberText, FewerDigits)
{
    // With 10 digits, 9999999999.5 rounds up to eleven digits before the point and so becomes
    // 1E10, while 1234567890 just fits.
    struct Case { double v; const char *text; } cases[] = {
        {1.0 / 3, "0.3333333333"}, {0.005, "0.005"}, {1.2000000000000028 / 300, "0.004"},
        {12345678901.0, "1.23456789E10"}, {9999999999.5, "1E10"}, {1234567890.0, "1234567890"},
    };
    for (const Case &c : cases) EXPECT_EQ(GeneralNumberText(c.v, '.', 10).toStdString(), c.text) << c.v;
}
