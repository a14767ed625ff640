/*
 * Copies, flips and transposes rows of 32-bit pixels between two buffers that must not overlap,
 * finding a row as base pointer plus index times a signed step. The transpose runs 4x4 SSE2 blocks
 * tile by tile and finishes the edges pixel by pixel. It serves turning and mirroring alike, as
 * the caller chooses the start rows and the signs of the steps.
 */
#include "RotateRoutines.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace rotate {

void CopyRows(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep, int rows,
              std::size_t rowBytes)
{
    if (rows <= 0)
        return;
    // Padded or backward layouts fail this test and are copied row by row, which leaves bytes
    // beyond rowBytes untouched.
    if (inStep == outStep && inStep > 0 && std::size_t(inStep) == rowBytes) {
        // Contiguous rows on both sides: one block.
        std::memcpy(out, in, rowBytes * std::size_t(rows));
        return;
    }
    for (int i = 0; i < rows; ++i)
        std::memcpy(out + i * outStep, in + i * inStep, rowBytes);
}

void FlipRows(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep, int rows,
              std::size_t rowBytes)
{
    for (int i = 0; i < rows; ++i)
        std::memcpy(out + std::ptrdiff_t(rows - 1 - i) * outStep, in + i * inStep, rowBytes);
}

namespace {

// Square tiles of this many pixels keep one tile of input and output in the first-level cache.
constexpr int Tile = 32;

inline std::uint32_t Pixel(const std::uint8_t *row, int x)
{
    std::uint32_t v;
    // memcpy makes no demand on the alignment of the row.
    std::memcpy(&v, row + std::size_t(x) * 4, 4);
    return v;
}

inline void SetPixel(std::uint8_t *row, int x, std::uint32_t v)
{
    std::memcpy(row + std::size_t(x) * 4, &v, 4);
}

// Four input rows from row i, pixels j..j+3, become four output rows from row j, pixels i..i+3.
inline void Transpose4x4(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep,
                         int i, int j)
{
    const std::uint8_t *s = in + i * inStep + std::ptrdiff_t(j) * 4;
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + inStep));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * inStep));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 3 * inStep));
    // With input rows a, b, c and d, t0 is a0 b0 a1 b1 and t1 is c0 d0 c1 d1. Their low halves
    // join to a0 b0 c0 d0, the first output row, their high halves to the second; t2 and t3 do the
    // same for pixels 2 and 3.
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
    const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
    const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
    std::uint8_t *d = out + j * outStep + std::ptrdiff_t(i) * 4;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + outStep), _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * outStep), _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 3 * outStep), _mm_unpackhi_epi64(t2, t3));
}

} // namespace

void TransposePixels(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep,
                     int width, int rows)
{
    if (width <= 0 || rows <= 0)
        return;
    // 70 pixels by 50 rows give 68 by 48 for the blocks, leaving two columns and two rows to the
    // loops at the end.
    const int rows4 = rows & ~3;
    const int width4 = width & ~3;
    // Tile has to stay a multiple of 4, or blocks would run across tile edges.
    for (int i0 = 0; i0 < rows4; i0 += Tile) {
        const int i1 = std::min(i0 + Tile, rows4);
        for (int j0 = 0; j0 < width4; j0 += Tile) {
            const int j1 = std::min(j0 + Tile, width4);
            for (int i = i0; i < i1; i += 4)
                for (int j = j0; j < j1; j += 4)
                    Transpose4x4(in, inStep, out, outStep, i, j);
        }
    }
    // The columns right of the last group of four, then the rows below it.
    for (int i = 0; i < rows4; ++i)
        for (int j = width4; j < width; ++j)
            SetPixel(out + j * outStep, i, Pixel(in + i * inStep, j));
    // These rows take the full width, corner included; the loop above stops at rows4, so no pixel
    // is written twice.
    for (int i = rows4; i < rows; ++i)
        for (int j = 0; j < width; ++j)
            SetPixel(out + j * outStep, i, Pixel(in + i * inStep, j));
}

} // namespace rotate
