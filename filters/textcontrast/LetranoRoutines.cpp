/*
 * Reduces video regions to two colours by comparing each pixel's luma with a threshold. A caller
 * picks a histogram builder and a converter by FourCC, counts the luma levels of a region, may
 * merge several histograms with AddHistogram, and derives the threshold and the inversion flag
 * with ComputeThreshold. The converters read both from the region, so they must be stored there
 * before conversion. The routines keep no state between calls; everything passes through the
 * region, the buffers and the parameters.
 */
#include "LetranoRoutines.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace com;

// Indexed by colour number 0 to 7; ColoursOf masks the number to three bits, so both tables need
// exactly eight entries.
const DWORD ColorTableBT601[8] = {0x808010, 0xF05A51, 0x223691, 0x6EF029, 0x10A6AA, 0xDECA6A, 0x9210D2, 0x8080EB};
const DWORD ColorTableBT709[8] = {0x808010, 0xF0663F, 0x1A2AAD, 0x76F020, 0x109ABC, 0xE6D64E, 0x8A10DB, 0x8080EB};

namespace {

// Copying with memcpy avoids alignment and aliasing trouble at any byte address and still compiles
// to a plain load.
inline DWORD Load4(const BYTE *p)
{
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

// Every histogram row of the region: row 0, delta, 2 x delta, ... The luma bytes of a row are
// counted into eight tables in turn, summed into the histogram at the end: a level that
// repeats along a row (a plain background) then rarely waits for its previous count.
constexpr int Tables = 8;
using CountTables = LONG[Tables][HistogramLevels];
template <class CountRow>
void ForEachSampledRow(const CLetranoRegion &region, const BYTE *pIn, LONG *histogram, LONG delta, CountRow count)
{
    // Cleared before the delta test, so a delta below 1 gives an empty histogram and not stale
    // counts.
    std::memset(histogram, 0, HistogramLevels * sizeof(LONG));
    if (delta < 1)
        return;
    // Rounds down: height 10 with delta 3 samples rows 0, 3 and 6, and a region lower than delta
    // samples none.
    const LONG rows = region.height / delta;
    // Widened before multiplying, so that a large stride times delta is computed at pointer size.
    const std::ptrdiff_t step = std::ptrdiff_t(region.inStride) * delta;
    CountTables tables = {};
    for (LONG r = 0; r < rows; ++r)
        count(pIn + r * step, tables);
    for (int t = 0; t < Tables; ++t)
        for (int i = 0; i < HistogramLevels; ++i)
            histogram[i] += tables[t][i];
}

// The 4-byte pattern of a pixel pair of a colour 0x00VVUUYY: Y U Y V, or U Y V Y.
inline __m128i PairPattern(DWORD color, bool hdyc)
{
    const DWORD y = color & 0xFF, u = (color >> 8) & 0xFF, v = (color >> 16) & 0xFF;
    const DWORD pair = hdyc ? (u | y << 8 | v << 16 | y << 24) : (y | u << 8 | y << 16 | v << 24);
    return _mm_set1_epi32(int(pair));
}

// 0xFF in each byte at or below the threshold (unsigned).
inline __m128i AtOrBelow(__m128i x, __m128i threshold)
{
    // SSE2 has no unsigned byte comparison, but min(x, t) equals x exactly when x is at or below
    // t. A signed comparison would misplace levels from 128 up.
    return _mm_cmpeq_epi8(_mm_min_epu8(x, threshold), x);
}

// Takes a where the mask is set and b elsewhere, bit by bit, so mask bytes have to be 0x00 or
// 0xFF.
inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

struct Colours {
    __m128i a; // at or below the threshold
    __m128i b; // above it
    __m128i threshold;
};

inline Colours ColoursOf(const CLetranoRegion &region, const DWORD *table, bool hdyc, DWORD fg, DWORD bg)
{
    // Inversion swaps the two colours and leaves the comparison alone: normally dark pixels get
    // the foreground, when inverted the background.
    const DWORD ia = region.inverted ? bg : fg;
    const DWORD ib = region.inverted ? fg : bg;
    return {PairPattern(table[ia & 7], hdyc), PairPattern(table[ib & 7], hdyc),
            _mm_set1_epi8(char(BYTE(region.threshold & 0xFF)))};
}

// Packed input: 8 pixels a step; the luma byte of each pixel (even or odd) decides both of
// its output bytes.
template <bool Hdyc>
void ConvertPacked(const CLetranoRegion &region, const BYTE *pIn, BYTE *pOut, DWORD fg, DWORD bg)
{
    const Colours c = ColoursOf(region, Hdyc ? ColorTableBT709 : ColorTableBT601, Hdyc, fg, bg);
    const __m128i lumaBytes = _mm_set1_epi16(Hdyc ? short(0xFF00) : short(0x00FF));
    // Whole steps only: a width of 20 gives 2 steps, and the last 4 pixels of the output row are
    // not written.
    const LONG steps = region.width / 8;
    for (LONG r = 0; r < region.height; ++r) {
        const auto *s = reinterpret_cast<const __m128i *>(pIn + std::ptrdiff_t(r) * region.inStride);
        auto *d = reinterpret_cast<__m128i *>(pOut + std::ptrdiff_t(r) * region.outStride);
        for (LONG k = 0; k < steps; ++k) {
            // The aligned load and store need every input and output row to start on a 16-byte
            // boundary, so both strides must keep that alignment too.
            __m128i m = _mm_and_si128(AtOrBelow(_mm_load_si128(s + k), c.threshold), lumaBytes);
            // Copies each luma decision onto the chroma byte beside it. Luma is the high byte of
            // each 16-bit word in HDYC and the low byte in YUY2, hence the opposite shifts.
            m = Hdyc ? _mm_or_si128(m, _mm_srli_epi16(m, 8)) : _mm_or_si128(m, _mm_slli_epi16(m, 8));
            _mm_store_si128(d + k, Select(m, c.a, c.b));
        }
    }
}

// Packed input: two luma bytes in each group of 4, bytes 0 and 2 (shift 0) or 1 and 3 (shift 8).
template <int Shift> void BuildHistogramPacked(const CLetranoRegion &region, const BYTE *pIn, LONG *histogram, LONG delta)
{
    const LONG groups = region.width / 2;
    ForEachSampledRow(region, pIn, histogram, delta, [&](const BYTE *row, CountTables &t) {
        LONG g = 0;
        // Four groups hold eight luma bytes, one for each count table.
        for (; g + 3 < groups; g += 4) {
            const DWORD a = Load4(row + 4 * g) >> Shift, b = Load4(row + 4 * g + 4) >> Shift;
            const DWORD c = Load4(row + 4 * g + 8) >> Shift, d = Load4(row + 4 * g + 12) >> Shift;
            ++t[0][a & 0xFF];
            ++t[1][(a >> 16) & 0xFF];
            ++t[2][b & 0xFF];
            ++t[3][(b >> 16) & 0xFF];
            ++t[4][c & 0xFF];
            ++t[5][(c >> 16) & 0xFF];
            ++t[6][d & 0xFF];
            ++t[7][(d >> 16) & 0xFF];
        }
        // Finishes the up to three groups left over, so no read goes past the last whole group.
        for (; g < groups; ++g) {
            const DWORD v = Load4(row + 4 * g) >> Shift;
            ++t[0][v & 0xFF];
            ++t[1][(v >> 16) & 0xFF];
        }
    });
}

} // namespace

void BuildHistogramPlanar(const CLetranoRegion &region, const BYTE *pIn, LONG *histogram, LONG delta)
{
    const LONG groups = region.width / 4;
    ForEachSampledRow(region, pIn, histogram, delta, [&](const BYTE *row, CountTables &t) {
        LONG g = 0;
        // Sixteen bytes at a time; sixteen equal ones (a plain stretch of the picture) are
        // counted at once.
        for (; g + 3 < groups; g += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 4 * g));
            // Compares each byte with its right neighbour. The top byte is compared with a
            // shifted-in zero and says nothing, so 15 set bits are enough to prove all sixteen
            // equal.
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_srli_si128(x, 1))) & 0x7FFF) == 0x7FFF) {
                // g is a multiple of 4 here, so g & 4 alternates between tables 0 and 4 and
                // neighbouring plain blocks do not wait on the same counter.
                t[g & 4][row[4 * g]] += 16;
                continue;
            }
            for (int half = 0; half < 2; ++half) {
                std::uint64_t a;
                std::memcpy(&a, row + 4 * g + 8 * half, 8);
                ++t[0][a & 0xFF];
                ++t[1][(a >> 8) & 0xFF];
                ++t[2][(a >> 16) & 0xFF];
                ++t[3][(a >> 24) & 0xFF];
                ++t[4][(a >> 32) & 0xFF];
                ++t[5][(a >> 40) & 0xFF];
                ++t[6][(a >> 48) & 0xFF];
                ++t[7][a >> 56];
            }
        }
        // The remaining pixels go in fours; a width of 30 is counted up to pixel 28.
        for (; g < groups; ++g) {
            const DWORD v = Load4(row + 4 * g);
            ++t[0][v & 0xFF];
            ++t[1][(v >> 8) & 0xFF];
            ++t[2][(v >> 16) & 0xFF];
            ++t[3][v >> 24];
        }
    });
}

void BuildHistogramYUY2(const CLetranoRegion &region, const BYTE *pIn, LONG *histogram, LONG delta)
{
    BuildHistogramPacked<0>(region, pIn, histogram, delta);
}

void BuildHistogramHDYC(const CLetranoRegion &region, const BYTE *pIn, LONG *histogram, LONG delta)
{
    BuildHistogramPacked<8>(region, pIn, histogram, delta);
}

// Reads the luma plane alone, so the input's chroma layout does not matter. Rows of both buffers
// must be 16-byte aligned, and width is covered in whole steps of 16 pixels.
void ConvertPlanarToYUY2(const CLetranoRegion &region, const BYTE *pIn, BYTE *pOut, DWORD fg, DWORD bg)
{
    const Colours c = ColoursOf(region, ColorTableBT601, false, fg, bg);
    const LONG steps = region.width / 16;
    for (LONG r = 0; r < region.height; ++r) {
        const auto *s = reinterpret_cast<const __m128i *>(pIn + std::ptrdiff_t(r) * region.inStride);
        auto *d = reinterpret_cast<__m128i *>(pOut + std::ptrdiff_t(r) * region.outStride);
        for (LONG k = 0; k < steps; ++k) {
            const __m128i m = AtOrBelow(_mm_load_si128(s + k), c.threshold);
            // One input byte becomes two output bytes, luma and chroma. Interleaving the mask with
            // itself doubles each decision, and the low and high halves fill two output registers.
            _mm_store_si128(d + 2 * k, Select(_mm_unpacklo_epi8(m, m), c.a, c.b));
            _mm_store_si128(d + 2 * k + 1, Select(_mm_unpackhi_epi8(m, m), c.a, c.b));
        }
    }
}

void ConvertYUY2(const CLetranoRegion &region, const BYTE *pIn, BYTE *pOut, DWORD fg, DWORD bg)
{
    ConvertPacked<false>(region, pIn, pOut, fg, bg);
}

void ConvertHDYC(const CLetranoRegion &region, const BYTE *pIn, BYTE *pOut, DWORD fg, DWORD bg)
{
    ConvertPacked<true>(region, pIn, pOut, fg, bg);
}

// These formats all begin with a full-size plane of 8-bit luma, which is why one builder and one
// converter serve them all.
bool IsPlanarFourCC(DWORD fourCC)
{
    return fourCC == FOURCC_I420 || fourCC == FOURCC_IYUV || fourCC == FOURCC_YV12 || fourCC == FOURCC_NV12;
}

HistogramBuilder HistogramBuilderFor(DWORD inFourCC)
{
    if (IsPlanarFourCC(inFourCC))
        return BuildHistogramPlanar;
    if (inFourCC == FOURCC_YUY2)
        return BuildHistogramYUY2;
    if (inFourCC == FOURCC_HDYC)
        return BuildHistogramHDYC;
    return nullptr;
}

// Null means the pair is not supported, so callers must test the result. Planar input is written
// as YUY2, while packed input keeps its own format.
Converter ConverterFor(DWORD inFourCC, DWORD outFourCC)
{
    if (IsPlanarFourCC(inFourCC) && outFourCC == FOURCC_YUY2)
        return ConvertPlanarToYUY2;
    if (inFourCC == FOURCC_YUY2 && outFourCC == FOURCC_YUY2)
        return ConvertYUY2;
    if (inFourCC == FOURCC_HDYC && outFourCC == FOURCC_HDYC)
        return ConvertHDYC;
    return nullptr;
}

void AddHistogram(LONG *destination, const LONG *source)
{
    const auto d = reinterpret_cast<std::uintptr_t>(destination);
    const auto s = reinterpret_cast<std::uintptr_t>(source);
    const std::uintptr_t bytes = HistogramLevels * sizeof(LONG);
    // Separate arrays can be added four levels at a time. Overlapping ones take the plain loop,
    // where each sum is stored before the next level is read.
    if (d + bytes <= s || s + bytes <= d) {
        for (int i = 0; i < HistogramLevels; i += 4) {
            auto *pd = reinterpret_cast<__m128i *>(destination + i);
            const __m128i sum = _mm_add_epi32(_mm_loadu_si128(pd),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i)));
            _mm_storeu_si128(pd, sum);
        }
        return;
    }
    for (int i = 0; i < HistogramLevels; ++i)
        destination[i] += source[i];
}

// Repeatedly moves the threshold to the midpoint between the mean dark and mean bright level. With
// 100 pixels at 20, 100 at 200, start 128 and convergence 2, the first pass gives (20 + 200) / 2 =
// 110, a move of 18; the second gives 110 again and ends the loop.
ThresholdResult ComputeThreshold(const LONG *h, const ThresholdParams &params)
{
    // Counts and sums in 64 bits: 255 times the pixels of a large frame passes 2^31.
    LONGLONG t = params.start;
    LONGLONG next = t;
    LONGLONG darkCount = 0, brightCount = 0;
    for (;;) {
        LONGLONG darkSum = 0, brightSum = 0;
        darkCount = brightCount = 0;
        for (LONG i = 0; i < HistogramLevels; ++i) {
            if (i <= t) {
                darkCount += h[i];
                darkSum += LONGLONG(i) * h[i];
            } else {
                brightCount += h[i];
                brightSum += LONGLONG(i) * h[i];
            }
        }
        // An empty side has mean 0, which avoids a division by zero; a histogram with no pixels at
        // all yields 0 before the limits are applied.
        const LONGLONG darkMean = darkCount ? darkSum / darkCount : 0;
        const LONGLONG brightMean = brightCount ? brightSum / brightCount : 0;
        next = (darkMean + brightMean) / 2;
        const LONGLONG moved = next > t ? next - t : t - next;
        if (moved <= params.convergence)
            break;
        t = next;
    }
    // The lower limit is applied first and the upper one last, so the maximum wins should the two
    // cross.
    LONGLONG raised = next < params.minimum ? params.minimum : next;
    const LONG result = LONG(raised >= params.maximum ? params.maximum : raised);
    // A threshold resting on either limit does not invert; strictly between them, the dark pixels
    // must outnumber the bright ones by more than invertRatio times.
    const bool inverted = params.autoInvert && result > params.minimum && result < params.maximum &&
                          darkCount > LONGLONG(params.invertRatio) * brightCount;
    // The counts belong to the split used in the last pass, not to a new split at the returned
    // threshold.
    return {result, inverted, LONG(darkCount), LONG(brightCount)};
}

// Sums each pixel's distance from the threshold, so strong contrast gives a large value: 100
// pixels at 20 and 100 at 200 around 110 give 9000 + 9000 = 18000.
LONG ComputeHistogramSpread(const LONG *h, LONG threshold)
{
    // Summed in 64 bits; a spread beyond the field's range is the largest one.
    LONGLONG spread = 0;
    for (LONG i = 0; i < HistogramLevels; ++i)
        spread += LONGLONG(i > threshold ? i - threshold : threshold - i) * h[i];
    return LONG(std::min<LONGLONG>(spread, std::numeric_limits<LONG>::max()));
}
