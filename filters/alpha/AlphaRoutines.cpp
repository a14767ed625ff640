/*
 * Turns rows of 32-bit RGB into pixels with alpha by testing each colour against a box around the
 * key colour. The AYUV loop takes its box from MakeKeyBox, while the ARGB32 loop builds the same
 * bounds with saturating bytes, so a change to the rounding or clamping belongs in both. The
 * tables are constant and nothing is kept between calls; each call works from the settings it is
 * given.
 */
#include "AlphaRoutines.h"

#include <emmintrin.h>

#include <array>
#include <cstring>

using namespace com;

namespace alpha {

namespace {

// T[i] = floor(i x c) with c in thousandths, exact in integers.
using Table = std::array<std::int16_t, 256>;
// The largest product used is 255 x 504 = 128520, giving 128, so each entry fits 16 bits.
constexpr Table MakeTable(int thousandths)
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[std::size_t(i)] = std::int16_t(i * thousandths / 1000);
    return t;
}
constexpr Table T071 = MakeTable(71), T148 = MakeTable(148), T257 = MakeTable(257), T291 = MakeTable(291),
                T368 = MakeTable(368), T439 = MakeTable(439), T504 = MakeTable(504), T098 = MakeTable(98);

// Turns COLORREF order into pixel order and clears byte 3: 0x00112233 becomes 0x00332211.
std::uint32_t SwapRedBlue(win32::COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Both bounds are inclusive and byte 3 is ignored; one channel outside is enough to fail.
bool InBox(std::uint32_t q, const KeyBox &box)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t v = (q >> shift) & 0xFF;
        if (v < ((box.lo >> shift) & 0xFF) || v > ((box.hi >> shift) & 0xFF))
            return false;
    }
    return true;
}

} // namespace

KeyBox MakeKeyBox(const KeySettings &settings)
{
    const std::uint32_t key = SwapRedBlue(settings.keyColor);
    // Integer division rounds down: tolerance 10 gives 2550 / 100 = 25. A key channel of 16 then
    // spans 0 to 41, the lower end clamped from -9.
    const int t = int(settings.tolerance * 255 / 100);
    // Opacity 50 gives 127, so alpha is 0x7F000000. Opacity must not exceed 100, or the value
    // outgrows byte 3.
    KeyBox box{0, 0, (settings.opacity * 255 / 100) << 24};
    for (int shift = 0; shift < 24; shift += 8) {
        const int channel = int((key >> shift) & 0xFF);
        // Clamping keeps each bound within its own byte, so the shifted values cannot spill into
        // the next channel.
        const int lo = channel - t < 0 ? 0 : channel - t;
        const int hi = channel + t > 255 ? 255 : channel + t;
        box.lo |= std::uint32_t(lo) << shift;
        box.hi |= std::uint32_t(hi) << shift;
    }
    return box;
}

void TransformArgb32(const BYTE *in, std::ptrdiff_t inStride, BYTE *out, std::ptrdiff_t outStride, LONG width,
                     LONG height, const KeySettings &settings)
{
    if (width <= 0 || height <= 0)
        return;
    const LONG steps = width / 4;
    if (!settings.enabled) {
        const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
        for (LONG y = 0; y < height; ++y, in += inStride, out += outStride) {
            const auto *src = reinterpret_cast<const __m128i *>(in);
            auto *dst = reinterpret_cast<__m128i *>(out);
            // The unaligned loads and stores let rows start at any address.
            for (LONG i = 0; i < steps; ++i)
                _mm_storeu_si128(dst + i, _mm_or_si128(_mm_loadu_si128(src + i), opaque));
        }
        return;
    }
    // The box is computed with saturating byte arithmetic; byte 3 of the box spans 0 to 255,
    // so the cleared byte 3 of every pixel always lies inside it.
    const std::uint32_t key = SwapRedBlue(settings.keyColor);
    const BYTE t = BYTE(settings.tolerance * 255 / 100);
    const __m128i keys = _mm_set1_epi32(int(key));
    // The multiplication copies t into the three colour bytes: tolerance 25 gives 63, or
    // 0x003F3F3F. Byte 3 stays 0.
    const __m128i tol = _mm_set1_epi32(int(std::uint32_t(t) * 0x010101u));
    const __m128i lo = _mm_subs_epu8(keys, tol);
    const __m128i hi = _mm_or_si128(_mm_adds_epu8(keys, tol), _mm_set1_epi32(int(0xFF000000u)));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i alpha = _mm_set1_epi32(int((settings.opacity * 255 / 100) << 24));
    const __m128i ones = _mm_set1_epi32(-1);
    for (LONG y = 0; y < height; ++y, in += inStride, out += outStride) {
        const auto *src = reinterpret_cast<const __m128i *>(in);
        auto *dst = reinterpret_cast<__m128i *>(out);
        for (LONG i = 0; i < steps; ++i) {
            const __m128i q = _mm_and_si128(_mm_loadu_si128(src + i), colour);
            // Each byte at least lo and at most hi: max(q, lo) == q and min(q, hi) == q.
            const __m128i inside = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(q, lo), q),
                                                 _mm_cmpeq_epi8(_mm_min_epu8(q, hi), q));
            // A pixel is keyed only when all four of its bytes passed; the 32-bit comparison turns
            // that into a mask for the whole pixel.
            const __m128i key4 = _mm_cmpeq_epi32(inside, ones);
            // Keyed pixels lose their colour as well as their alpha, becoming 0.
            _mm_storeu_si128(dst + i, _mm_andnot_si128(key4, _mm_or_si128(q, alpha)));
        }
    }
}

void TransformAyuv(const BYTE *in, std::ptrdiff_t inStride, BYTE *out, LONG width, LONG height,
                   const KeySettings &settings)
{
    TransformAyuv(in, inStride, out, std::ptrdiff_t(width) * 4, width, height, settings);
}

void TransformAyuv(const BYTE *in, std::ptrdiff_t inStride, BYTE *out, std::ptrdiff_t outStride, LONG width,
                   LONG height, const KeySettings &settings)
{
    if (width <= 0 || height <= 0)
        return;
    const KeyBox box = MakeKeyBox(settings);
    const bool enabled = settings.enabled != 0;
    for (LONG y = 0; y < height; ++y, in += inStride, out += outStride) {
        for (LONG x = 0; x < width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, in + std::ptrdiff_t(x) * 4, 4);
            const std::size_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
            // The sums need no clamping: Y runs from 16 to 233, U and V from 17 to 239. White
            // gives 65 + 128 + 24 + 16 = 233 for Y, and 128 for both U and V.
            const std::uint32_t Y = std::uint32_t(T257[r] + T504[g] + T098[b] + 16);
            const std::uint32_t U = std::uint32_t(T439[b] - T291[g] - T148[r] + 128);
            const std::uint32_t V = std::uint32_t(T439[r] - T368[g] - T071[b] + 128);
            std::uint32_t a = 0xFF000000u;
            if (enabled)
                a = InBox(p & 0x00FFFFFF, box) ? 0 : box.alpha;
            const std::uint32_t pixel = a | (Y << 16) | (U << 8) | V;
            std::memcpy(out + std::ptrdiff_t(x) * 4, &pixel, 4);
        }
    }
}

} // namespace alpha
