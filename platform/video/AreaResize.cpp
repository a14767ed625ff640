#include "video/AreaResize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace video {

// The source pixels one output pixel covers along one axis, with their shares in 256ths
// (summing to 256): the output pixel is the mean of the area it covers, so a line one source
// pixel wide still reaches the smaller picture, as a fainter line.
AreaResizePlan::Axis AreaResizePlan::axis(int sourceLength, int outLength)
{
    Axis a;
    a.first.resize(size_t(outLength));
    a.start.reserve(size_t(outLength) + 1);
    const double step = double(sourceLength) / outLength;
    for (int o = 0; o < outLength; ++o) {
        const double from = o * step, to = std::min(double(sourceLength), (o + 1) * step);
        const int first = std::min(int(from), sourceLength - 1);
        const int last = std::max(first, std::min(int(std::ceil(to)) - 1, sourceLength - 1));
        a.first[size_t(o)] = first;
        a.start.push_back(uint32_t(a.weights.size()));
        uint32_t sum = 0;
        size_t largest = a.weights.size();
        for (int j = first; j <= last; ++j) {
            const double share = std::max(0.0, std::min(to, j + 1.0) - std::max(from, double(j))) / (to - from);
            a.weights.push_back(uint32_t(std::lround(share * 256)));
            sum += a.weights.back();
            if (a.weights.back() > a.weights[largest]) largest = a.weights.size() - 1;
        }
        a.weights[largest] += 256 - sum;   // the rounding's rest
        a.mostTaps = std::max(a.mostTaps, uint32_t(last - first + 1));
    }
    a.start.push_back(uint32_t(a.weights.size()));
    return a;
}

AreaResizePlan::AreaResizePlan(const QRect &area, int w, int h)
    : area_(area), w_(w), h_(h), rows_(axis(area.height(), h)), columns_(axis(area.width(), w))
{
#if defined(__SSE2__)
    const auto withinOne = [](const Axis &a) {
        return std::all_of(a.weights.begin(), a.weights.end(), [](uint32_t v) { return v <= 256; });
    };
    simd_ = area.width() * 3 >= 16 && withinOne(rows_) && withinOne(columns_);
#endif
    if (!simd_) return;
    pairs_ = (columns_.mostTaps + 1) / 2;
    pairWeights_.assign(size_t(w) * pairs_ * 4, 0);
    for (int x = 0; x < w; ++x) {
        const uint32_t from = columns_.start[size_t(x)], n = columns_.start[size_t(x) + 1] - from;
        for (uint32_t k = 0; k < n; ++k)
            for (uint32_t copy = 0; copy < 4; ++copy)
                pairWeights_[(size_t(x) * pairs_ + k / 2) * 4 + copy] |= columns_.weights[from + k] << (16 * (k % 2));
    }
}

void AreaResizePlan::run(const Frame &in, Frame &out) const
{
    if (simd_) runSimd(in, out);
    else runPlain(in, out);
}

// Per output row: the covered source rows summed by their shares, then the covered columns of
// that sum. Integer sums, so any order of adding gives the same pixels.
void AreaResizePlan::runPlain(const Frame &in, Frame &out) const
{
    const size_t rowBytes = size_t(area_.width()) * 3;
    std::vector<uint32_t> sum(rowBytes);
    for (int y = 0; y < h_; ++y) {
        std::fill(sum.begin(), sum.end(), 0u);
        for (uint32_t k = rows_.start[size_t(y)]; k < rows_.start[size_t(y) + 1]; ++k) {
            const uint32_t wy = rows_.weights[k];
            if (wy == 0) continue;
            const int row = area_.top() + rows_.first[size_t(y)] + int(k - rows_.start[size_t(y)]);
            const uint8_t *src = in.row(row) + size_t(area_.left()) * 3;
            for (size_t i = 0; i < rowBytes; ++i) sum[i] += wy * src[i];
        }
        uint8_t *dst = out.row(y);
        for (int x = 0; x < w_; ++x) {
            const uint32_t *p = sum.data() + size_t(columns_.first[size_t(x)]) * 3;
            uint32_t red = 0, green = 0, blue = 0;
            for (uint32_t k = columns_.start[size_t(x)]; k < columns_.start[size_t(x) + 1]; ++k) {
                const uint32_t wx = columns_.weights[k];
                red += wx * p[0];
                green += wx * p[1];
                blue += wx * p[2];
                p += 3;
            }
            dst[0] = uint8_t((red + 32768) >> 16);
            dst[1] = uint8_t((green + 32768) >> 16);
            dst[2] = uint8_t((blue + 32768) >> 16);
            dst += 3;
        }
    }
}

#if defined(__SSE2__)

namespace {

struct Share {
    __m128i lanes;   // one share in every 16-bit lane
};

// The sum of the covered rows, 16 bytes at a time in 16-bit lanes: shares of at most 256 that
// add up to 256 keep every sum of bytes within 65280. Stored less 32768, as signed lanes.
template <int Taps>
inline void sumChunk(const uint8_t *src, size_t stride, const Share *wy, int taps, int16_t *to)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = zero, hi = zero;
    const int n = Taps > 0 ? Taps : taps;
    for (int k = 0; k < n; ++k, src += stride) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
        lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), wy[k].lanes));
        hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), wy[k].lanes));
    }
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_xor_si128(lo, flip));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 8), _mm_xor_si128(hi, flip));
}

template <int Taps>
void sumRows(const uint8_t *src, size_t stride, size_t bytes, const Share *wy, int taps, int16_t *sums)
{
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) sumChunk<Taps>(src + i, stride, wy, taps, sums + i);
    // The last chunk again from 16 bytes before the end: the overlap is written twice alike.
    if (i < bytes) sumChunk<Taps>(src + bytes - 16, stride, wy, taps, sums + bytes - 16);
}

// One output pixel from the summed row: its covered columns in pairs, the two columns of a
// pair interleaved channel by channel and multiplied by their shares in one step. The lanes
// were stored less 32768, which the shares' total of 256 gives back as 2^23.
template <int Pairs> inline __m128i scalePixel(const int16_t *p, const uint32_t *w, uint32_t pairs)
{
    __m128i acc = _mm_set1_epi32((1 << 23) + (1 << 15));
    const uint32_t n = Pairs > 0 ? uint32_t(Pairs) : pairs;
    for (uint32_t j = 0; j < n; ++j, p += 6, w += 4) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 3));
        const __m128i shares = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), shares));
    }
    return _mm_srli_epi32(acc, 16);   // red, green, blue and a lane of no use
}

// Two pixels' bytes (red, green, blue, unused, twice) as six bytes in the low bits.
inline uint64_t twoPixels(uint64_t v) { return (v & 0xFFFFFFu) | ((v >> 8) & 0xFFFFFF000000u); }

template <int Pairs>
void scaleRow(const int16_t *sums, const int *first, const uint32_t *weights, uint32_t pairs, int w, uint8_t *dst)
{
    int x = 0;
    // Four pixels at a time, written as two 8-byte stores of six bytes each: the last two bytes
    // are the next pixels', written again after.
    const uint32_t step = pairs * 4;   // the shares of one pixel
    for (; x + 5 < w; x += 4, weights += 4 * step) {
        const __m128i a = scalePixel<Pairs>(sums + size_t(first[x]) * 3, weights, pairs);
        const __m128i b = scalePixel<Pairs>(sums + size_t(first[x + 1]) * 3, weights + step, pairs);
        const __m128i c = scalePixel<Pairs>(sums + size_t(first[x + 2]) * 3, weights + 2 * step, pairs);
        const __m128i d = scalePixel<Pairs>(sums + size_t(first[x + 3]) * 3, weights + 3 * step, pairs);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        uint64_t ab, cd;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&ab), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&cd), _mm_unpackhi_epi64(bytes, bytes));
        ab = twoPixels(ab);
        cd = twoPixels(cd);
        std::memcpy(dst + size_t(x) * 3, &ab, 8);
        std::memcpy(dst + size_t(x) * 3 + 6, &cd, 8);
    }
    for (; x < w; ++x, weights += step) {
        const __m128i a = scalePixel<Pairs>(sums + size_t(first[x]) * 3, weights, pairs);
        const uint32_t pa = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a)));
        std::memcpy(dst + size_t(x) * 3, &pa, x + 1 < w ? 4 : 3);
    }
}

} // namespace

void AreaResizePlan::runSimd(const Frame &in, Frame &out) const
{
    const size_t rowBytes = size_t(area_.width()) * 3, stride = size_t(in.bytesPerLine());
    // Room after the row for the columns a pixel's padded pairs reach; they are multiplied by 0.
    std::vector<int16_t> sums(rowBytes + size_t(pairs_) * 6 + 8);
    std::vector<Share> wy(rows_.mostTaps);
    const uint8_t *origin = in.row(area_.top()) + size_t(area_.left()) * 3;
    for (int y = 0; y < h_; ++y) {
        const uint32_t from = rows_.start[size_t(y)], taps = rows_.start[size_t(y) + 1] - from;
        for (uint32_t k = 0; k < taps; ++k) wy[k].lanes = _mm_set1_epi16(short(rows_.weights[from + k]));
        const uint8_t *src = origin + size_t(rows_.first[size_t(y)]) * stride;
        switch (taps) {
        case 1: sumRows<1>(src, stride, rowBytes, wy.data(), 1, sums.data()); break;
        case 2: sumRows<2>(src, stride, rowBytes, wy.data(), 2, sums.data()); break;
        case 3: sumRows<3>(src, stride, rowBytes, wy.data(), 3, sums.data()); break;
        case 4: sumRows<4>(src, stride, rowBytes, wy.data(), 4, sums.data()); break;
        default: sumRows<0>(src, stride, rowBytes, wy.data(), int(taps), sums.data()); break;
        }
        const int *first = columns_.first.data();
        const uint32_t *weights = pairWeights_.data();
        uint8_t *dst = out.row(y);
        switch (pairs_) {
        case 1: scaleRow<1>(sums.data(), first, weights, 1, w_, dst); break;
        case 2: scaleRow<2>(sums.data(), first, weights, 2, w_, dst); break;
        default: scaleRow<0>(sums.data(), first, weights, pairs_, w_, dst); break;
        }
    }
}

#else

void AreaResizePlan::runSimd(const Frame &in, Frame &out) const { runPlain(in, out); }

#endif

} // namespace video
