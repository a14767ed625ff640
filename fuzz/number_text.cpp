// Number texts: every reader over the input as Windows-1252 text, and every writer over the
// number read and over the input's first eight bytes taken as a double. What a writer gives
// reads back as the same number.
#include "FuzzSupport.h"

#include "forms/NumberText.h"
#include "forms/TextFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A written text must read back within the digits it keeps.
void expectReadsBack(const QString &text, double value, double relative)
{
    double back = 0;
    if (!forms::TryParseNumber(text, back) || std::fabs(back - value) > std::fabs(value) * relative) std::abort();
}

void writeAll(double v, int precision, int decimals)
{
    const QString general = forms::GeneralNumberText(v, QLatin1Char('.'), precision);
    forms::FormatFixed(v, precision, decimals, QLatin1Char(','));
    forms::GeneralNumberText(v, QLatin1Char(','), precision);
    // Fifteen digits of a value within a rounding of the largest double read as infinity.
    if (!std::isfinite(v) || std::fabs(v) > 1.7976931348623e308) return;
    expectReadsBack(forms::FloatDefaultText(v), v, 1e-14);
    if (precision >= 15) expectReadsBack(general, v, 1e-14);
    double typed = 0;
    if (!forms::TryParseTypedNumber(forms::GeneralNumberText(v, QLatin1Char(','), 15), QLatin1Char(','), typed))
        std::abort();
}

} // namespace

STATION_FUZZ_TARGET(number_text)
{
    fuzz::Reader in(data, size);
    const int precision = 1 + in.byte() % 20;
    const int decimals = in.byte() % 21;
    double raw = 0;
    const QByteArray bytes = in.rest();
    std::memcpy(&raw, bytes.constData(), std::min<std::size_t>(sizeof raw, std::size_t(bytes.size())));
    const QString text = forms::fromAnsi(bytes);

    double parsed = forms::ParseNumber(text);
    forms::ParseInteger(text);
    int strict = 0;
    forms::TryStrictInteger(text, strict);
    double typed = 0;
    forms::TryParseTypedNumber(text, QLatin1Char(','), typed);
    forms::TryParseTypedNumber(text, QLatin1Char('.'), typed);

    writeAll(parsed, precision, decimals);
    writeAll(typed, precision, decimals);
    writeAll(raw, precision, decimals);
    return 0;
}
