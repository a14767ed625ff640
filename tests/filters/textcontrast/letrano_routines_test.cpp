// The Letrano routines on synthetic frames: histogram rows and bytes, the mean-split
// threshold with its limits and colour swap, the spread, histogram sums, and the three
// converters against the per-pixel rule, with guard bytes around every output row.
#include "LetranoRoutines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace com;

namespace {

using Histogram = std::array<LONG, 256>;

// A 16-byte aligned block of bytes.
struct Aligned {
    explicit Aligned(std::size_t n, BYTE fill = 0)
        : size(n), p(static_cast<BYTE *>(std::aligned_alloc(16, (n + 15) / 16 * 16)), std::free)
    {
        std::memset(p.get(), fill, size);
    }
    BYTE *get() const { return p.get(); }
    BYTE &operator[](std::size_t i) const { return p.get()[i]; }
    std::size_t size;
    std::unique_ptr<BYTE, decltype(&std::free)> p;
};

// Luma of pixel (x, y) of a test picture.
BYTE LumaAt(int x, int y)
{
    return BYTE((x * 37 + y * 91 + (x * y) % 13) & 0xFF);
}

ThresholdParams Params(LONG start, LONG min = 0, LONG max = 255, bool autoInvert = false, LONG ratio = 1,
                       LONG convergence = 2)
{
    return {start, convergence, min, max, autoInvert, ratio};
}

TEST(LetranoHistograms, CountEveryDeltaRowAndOnlyTheLumaBytes)
{
    // 16 x 7 pixels; delta 3 counts rows 0 and 3 (7 / 3 = 2 rows), not row 6.
    const int width = 16, height = 7, delta = 3;
    struct Format {
        const char *name;
        HistogramBuilder build;
        int bytesPerPixel;
        int lumaByte; // place of the first luma byte in a pixel pair
    };
    const Format formats[] = {{"planar", BuildHistogramPlanar, 1, 0},
                              {"YUY2", BuildHistogramYUY2, 2, 0},
                              {"HDYC", BuildHistogramHDYC, 2, 1}};
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        const int stride = width * f.bytesPerPixel + 16;
        Aligned frame(std::size_t(stride) * height, 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                BYTE *row = frame.get() + y * stride;
                if (f.bytesPerPixel == 1) {
                    row[x] = LumaAt(x, y);
                } else {
                    row[2 * x + f.lumaByte] = LumaAt(x, y);
                    row[2 * x + 1 - f.lumaByte] = BYTE(0xF0 + (x & 1)); // chroma, never counted
                }
            }
        const CLetranoRegion region{width, height, stride, 0, 0, 0, 0, 0, 0};
        Histogram h;
        h.fill(-5);
        f.build(region, frame.get(), h.data(), delta);
        Histogram expected{};
        for (int y : {0, 3})
            for (int x = 0; x < width; ++x)
                ++expected[LumaAt(x, y)];
        EXPECT_EQ(h, expected);

        // A region with fewer rows than delta: an empty histogram.
        const CLetranoRegion shallow{width, 2, stride, 0, 0, 0, 0, 0, 0};
        f.build(shallow, frame.get(), h.data(), delta);
        EXPECT_EQ(h, Histogram{});
    }
}

TEST(LetranoHistograms, CountsEqualOneCountAPixelOnAnyWidthAndPicture)
{
    // The counts of every level, whatever the counting order: pictures of long runs of one
    // level, of every level, of one level throughout, of one level but for every sixteenth
    // byte, and of runs of sixteen that straddle sixteen-byte steps; widths with an odd number
    // of pixel pairs; every delta from 1 to 4.
    struct Format {
        const char *name;
        HistogramBuilder build;
        int bytesPerPixel, lumaByte;
    };
    const Format formats[] = {{"planar", BuildHistogramPlanar, 1, 0},
                              {"YUY2", BuildHistogramYUY2, 2, 0},
                              {"HDYC", BuildHistogramHDYC, 2, 1}};
    std::uint32_t seed = 99;
    const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (const Format &f : formats)
        for (const int width : {4, 6, 10, 16, 24, 1922})
            for (int picture = 0; picture < 5; ++picture) {
                SCOPED_TRACE(std::string(f.name) + " width " + std::to_string(width) + " picture " + std::to_string(picture));
                const int height = 13, stride = (width * f.bytesPerPixel + 15) / 16 * 16;
                Aligned frame(std::size_t(stride) * height, 0x77);
                std::vector<BYTE> luma(std::size_t(width) * height);
                for (std::size_t i = 0; i < luma.size(); ++i)
                    luma[i] = picture == 0   ? BYTE(170 + (i / 37) % 5)
                              : picture == 1 ? BYTE(next())
                              : picture == 2 ? BYTE(255)
                              : picture == 3 ? BYTE(i % 16 == 15 ? 9 : 200)
                                             : BYTE(40 + (i + 8) / 16 % 2);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        frame[std::size_t(y) * stride + std::size_t(x) * f.bytesPerPixel + f.lumaByte] =
                            luma[std::size_t(y) * width + x];
                const CLetranoRegion region{width, height, stride, 0, 0, 0, 0, 0, 0};
                const int counted = f.bytesPerPixel == 1 ? width / 4 * 4 : width / 2 * 2;
                for (LONG delta = 1; delta <= 4; ++delta) {
                    Histogram h, expected{};
                    h.fill(-1);
                    f.build(region, frame.get(), h.data(), delta);
                    for (int y = 0; y + delta <= height; y += delta)
                        for (int x = 0; x < counted; ++x)
                            ++expected[luma[std::size_t(y) * width + x]];
                    EXPECT_EQ(h, expected) << "delta " << delta;
                }
            }
}

TEST(LetranoThreshold, IteratesTheMeanSplit)
{
    Histogram plain{};
    plain[200] = 1000;
    ThresholdResult r = ComputeThreshold(plain.data(), Params(100));
    EXPECT_EQ(r.threshold, 100); // dark side empty: (0 + 200) / 2 at once
    EXPECT_EQ(r.darkCount, 0);
    EXPECT_EQ(r.brightCount, 1000);

    Histogram bimodal{};
    bimodal[40] = 500;
    bimodal[200] = 500;
    EXPECT_EQ(ComputeThreshold(bimodal.data(), Params(100)).threshold, 120);

    // Several passes: start 10 puts 40 and 200 on the bright side first.
    Histogram skewed{};
    skewed[30] = 900;
    skewed[220] = 100;
    // 10: dark side empty, bright mean 49 -> 24; 24: the same split -> 24, which stops.
    EXPECT_EQ(ComputeThreshold(skewed.data(), Params(10)).threshold, 24);
    // 40: dark {30} 30, bright {220} 220 -> 125; 125 again: stops at 125.
    EXPECT_EQ(ComputeThreshold(skewed.data(), Params(40)).threshold, 125);

    // The stop rule: a move of exactly the convergence ends the iteration with the new value.
    Histogram near{};
    near[100] = 10;
    near[110] = 10;
    EXPECT_EQ(ComputeThreshold(near.data(), Params(103, 0, 255, false, 1, 2)).threshold, 105);
    EXPECT_EQ(ComputeThreshold(near.data(), Params(107, 0, 255, false, 1, 2)).threshold, 105);

    // An empty histogram ends at 0, then the limits apply.
    Histogram empty{};
    EXPECT_EQ(ComputeThreshold(empty.data(), Params(100)).threshold, 0);
    EXPECT_EQ(ComputeThreshold(empty.data(), Params(100, 30, 255)).threshold, 30);
}

TEST(LetranoThreshold, SumsOfALargeFrameAreExact)
{
    // 4096 x 2160 counted: 64 columns at 20, the rest at 255. 255 times the pixels passes 2^31.
    Histogram large{};
    large[20] = 64 * 2160;
    large[255] = 4032 * 2160;
    EXPECT_EQ(ComputeThreshold(large.data(), Params(100)).threshold, 137);
    EXPECT_EQ(ComputeHistogramSpread(large.data(), 137), 117 * 64 * 2160 + 118 * 4032 * 2160);
    // A spread beyond the field's range is the largest one.
    EXPECT_EQ(ComputeHistogramSpread(large.data(), 0), INT32_MAX);
}

TEST(LetranoThreshold, LimitsWithTheMaximumWinning)
{
    Histogram bimodal{};
    bimodal[40] = 500;
    bimodal[200] = 500;
    EXPECT_EQ(ComputeThreshold(bimodal.data(), Params(100, 130, 255)).threshold, 130);
    EXPECT_EQ(ComputeThreshold(bimodal.data(), Params(100, 0, 110)).threshold, 110);
    EXPECT_EQ(ComputeThreshold(bimodal.data(), Params(100, 200, 100)).threshold, 100);
    EXPECT_EQ(ComputeThreshold(bimodal.data(), Params(100, 0, 120)).threshold, 120);
}

TEST(LetranoThreshold, SwapsColoursWhenDarkOutweighsBright)
{
    Histogram dark{};
    dark[40] = 700;
    dark[200] = 300;
    ThresholdResult r = ComputeThreshold(dark.data(), Params(100, 0, 255, true, 1));
    EXPECT_EQ(r.threshold, 120);
    EXPECT_TRUE(r.inverted);
    // The ratio: 700 > 2 x 300, not 3 x 300.
    EXPECT_TRUE(ComputeThreshold(dark.data(), Params(100, 0, 255, true, 2)).inverted);
    EXPECT_FALSE(ComputeThreshold(dark.data(), Params(100, 0, 255, true, 3)).inverted);
    // Not allowed (switch off, or local mode), or a result on a limit: never swapped.
    EXPECT_FALSE(ComputeThreshold(dark.data(), Params(100, 0, 255, false, 1)).inverted);
    EXPECT_FALSE(ComputeThreshold(dark.data(), Params(100, 120, 255, true, 1)).inverted);
    EXPECT_FALSE(ComputeThreshold(dark.data(), Params(100, 0, 120, true, 1)).inverted);
    // Equal counts are not more.
    Histogram even{};
    even[40] = 500;
    even[200] = 500;
    EXPECT_FALSE(ComputeThreshold(even.data(), Params(100, 0, 255, true, 1)).inverted);
}

TEST(LetranoThreshold, SpreadAndSums)
{
    Histogram h{};
    h[90] = 3;
    h[100] = 7;
    h[130] = 2;
    EXPECT_EQ(ComputeHistogramSpread(h.data(), 100), 3 * 10 + 2 * 30);
    EXPECT_EQ(ComputeHistogramSpread(h.data(), 0), 3 * 90 + 7 * 100 + 2 * 130);

    Histogram total{};
    total[5] = 1;
    AddHistogram(total.data(), h.data());
    AddHistogram(total.data(), h.data());
    EXPECT_EQ(total[5], 1);
    EXPECT_EQ(total[90], 6);
    EXPECT_EQ(total[100], 14);
    EXPECT_EQ(total[130], 4);
    EXPECT_EQ(total[255], 0);

    // Overlapping histograms add one count at a time, in level order.
    std::vector<LONG> block(260);
    for (int i = 0; i < 260; ++i)
        block[i] = 1;
    AddHistogram(block.data() + 1, block.data());
    EXPECT_EQ(block[0], 1);
    for (int i = 1; i <= 256; ++i)
        ASSERT_EQ(block[i], i + 1) << i;
    EXPECT_EQ(block[257], 1);
}

TEST(LetranoRoutineChoice, ByFourCC)
{
    EXPECT_EQ(HistogramBuilderFor(FOURCC_I420), BuildHistogramPlanar);
    EXPECT_EQ(HistogramBuilderFor(FOURCC_IYUV), BuildHistogramPlanar);
    EXPECT_EQ(HistogramBuilderFor(FOURCC_YV12), BuildHistogramPlanar);
    EXPECT_EQ(HistogramBuilderFor(FOURCC_NV12), BuildHistogramPlanar);
    EXPECT_EQ(HistogramBuilderFor(FOURCC_YUY2), BuildHistogramYUY2);
    EXPECT_EQ(HistogramBuilderFor(FOURCC_HDYC), BuildHistogramHDYC);
    EXPECT_EQ(HistogramBuilderFor(0), nullptr);
    EXPECT_EQ(ConverterFor(FOURCC_NV12, FOURCC_YUY2), ConvertPlanarToYUY2);
    EXPECT_EQ(ConverterFor(FOURCC_YUY2, FOURCC_YUY2), ConvertYUY2);
    EXPECT_EQ(ConverterFor(FOURCC_HDYC, FOURCC_HDYC), ConvertHDYC);
    EXPECT_EQ(ConverterFor(FOURCC_YUY2, FOURCC_HDYC), nullptr);
    EXPECT_EQ(ConverterFor(FOURCC_HDYC, FOURCC_YUY2), nullptr);
    EXPECT_EQ(ConverterFor(FOURCC_I420, FOURCC_HDYC), nullptr);
}

struct ConvertCase {
    const char *name;
    Converter convert;
    bool planarIn;
    bool hdyc;
    int width, height;
    LONG threshold;
    DWORD fg, bg;
    bool inverted;
};
void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

class Converters : public testing::TestWithParam<ConvertCase> {};

TEST_P(Converters, FollowThePixelRuleAndStayInTheirRows)
{
    const ConvertCase &c = GetParam();
    const int inBpp = c.planarIn ? 1 : 2;
    const int inStride = c.width * inBpp + 32;
    const int outStride = c.width * 2 + 32;
    Aligned in(std::size_t(inStride) * c.height, 0x5A);
    const int lumaByte = c.hdyc ? 1 : 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            BYTE *row = in.get() + y * inStride;
            if (c.planarIn)
                row[x] = LumaAt(x, y);
            else
                row[2 * x + lumaByte] = LumaAt(x, y), row[2 * x + 1 - lumaByte] = 0x33;
        }
    Aligned out(std::size_t(outStride) * c.height, 0xCD);
    const CLetranoRegion region{c.width, c.height, inStride, 0, outStride, 0, c.threshold, 0, c.inverted ? 1 : 0};
    c.convert(region, in.get(), out.get(), c.fg, c.bg);

    const DWORD *table = c.hdyc ? ColorTableBT709 : ColorTableBT601;
    const DWORD a = table[c.inverted ? c.bg : c.fg];
    const DWORD b = table[c.inverted ? c.fg : c.bg];
    for (int y = 0; y < c.height; ++y) {
        const BYTE *row = out.get() + y * outStride;
        for (int x = 0; x < c.width; ++x) {
            const DWORD colour = LumaAt(x, y) <= BYTE(c.threshold) ? a : b;
            const BYTE Y = colour & 0xFF, U = (colour >> 8) & 0xFF, V = (colour >> 16) & 0xFF;
            const BYTE chroma = (x & 1) ? V : U;
            const BYTE first = c.hdyc ? chroma : Y, second = c.hdyc ? Y : chroma;
            ASSERT_EQ(row[2 * x], first) << "row " << y << " pixel " << x;
            ASSERT_EQ(row[2 * x + 1], second) << "row " << y << " pixel " << x;
        }
        for (int g = c.width * 2; g < outStride; ++g)
            ASSERT_EQ(row[g], 0xCD) << "guard of row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Converters,
    testing::Values(ConvertCase{"PlanarBlackOnWhite", ConvertPlanarToYUY2, true, false, 48, 5, 100, 0, 7, false},
                    ConvertCase{"PlanarInverted", ConvertPlanarToYUY2, true, false, 16, 3, 128, 1, 4, true},
                    ConvertCase{"PlanarThreshold255", ConvertPlanarToYUY2, true, false, 32, 2, 255, 2, 5, false},
                    ConvertCase{"PlanarThreshold0", ConvertPlanarToYUY2, true, false, 32, 2, 0, 3, 6, false},
                    ConvertCase{"Yuy2", ConvertYUY2, false, false, 24, 6, 90, 0, 7, false},
                    ConvertCase{"Yuy2Inverted", ConvertYUY2, false, false, 8, 4, 200, 6, 2, true},
                    ConvertCase{"Hdyc", ConvertHDYC, false, true, 40, 3, 150, 1, 3, false},
                    ConvertCase{"HdycInverted", ConvertHDYC, false, true, 8, 9, 60, 0, 7, true}),
    [](const testing::TestParamInfo<ConvertCase> &info) { return std::string(info.param.name); });

TEST(LetranoConverters, PairSplitByTheThreshold)
{
    // Two pixels: the first dark (at the threshold itself), the second bright, Black on White.
    Aligned packed(16), planar(16), out(32);
    for (int i = 0; i < 8; ++i) {
        packed[2 * i] = i % 2 ? 101 : 100;
        packed[2 * i + 1] = 128;
        planar[i] = i % 2 ? 101 : 100;
        planar[i + 8] = i % 2 ? 101 : 100;
    }
    const CLetranoRegion region{8, 1, 16, 0, 16, 0, 100, 0, 0};
    ConvertYUY2(region, packed.get(), out.get(), 0, 7);
    EXPECT_EQ(std::vector<BYTE>(out.get(), out.get() + 4), (std::vector<BYTE>{16, 128, 235, 128}));

    const CLetranoRegion planarRegion{16, 1, 16, 0, 32, 0, 100, 0, 0};
    ConvertPlanarToYUY2(planarRegion, planar.get(), out.get(), 0, 7);
    EXPECT_EQ(std::vector<BYTE>(out.get(), out.get() + 4), (std::vector<BYTE>{16, 128, 235, 128}));

    // HDYC: U Y0 V Y1, luma in the odd bytes.
    for (int i = 0; i < 8; ++i) {
        packed[2 * i] = 128;
        packed[2 * i + 1] = i % 2 ? 101 : 100;
    }
    ConvertHDYC(region, packed.get(), out.get(), 0, 7);
    EXPECT_EQ(std::vector<BYTE>(out.get(), out.get() + 4), (std::vector<BYTE>{128, 16, 128, 235}));

    // Red on Yellow in YUY2 (BT.601): U of the dark pixel's colour, V of the bright one's.
    for (int i = 0; i < 8; ++i) {
        packed[2 * i] = i % 2 ? 101 : 100;
        packed[2 * i + 1] = 128;
    }
    ConvertYUY2(region, packed.get(), out.get(), 1, 6);
    EXPECT_EQ(std::vector<BYTE>(out.get(), out.get() + 4), (std::vector<BYTE>{81, 90, 210, 146}));
}

} // namespace
