// The alpha routines on frames of several sizes and row steps against the per-pixel rule,
// and the worked examples of both outputs.
#include "AlphaRoutines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace alpha;
using com::BYTE;

namespace {

// Integer division drops the fraction, which is a floor because the inputs are never negative.
// Each product is floored on its own: white gives 65 + 128 + 24 + 16 = 233 for Y, whereas flooring
// the sum once would give 235.
int Floor(int i, int thousandths) { return i * thousandths / 1000; }

// True when every channel lies in a box around the key colour, edges included. The tolerance is a
// percentage of 255, rounded down: 10 gives 25 steps either way.
bool IsKey(std::uint32_t p, const KeySettings &s)
{
    const int t = int(s.tolerance) * 255 / 100;
    // The key is a COLORREF with red lowest, the pixel has blue lowest. Taking the key's bytes
    // from the top down puts blue at index 0, in line with the pixel shift in the loop.
    const int key[3] = {int((s.keyColor >> 16) & 0xFF), int((s.keyColor >> 8) & 0xFF), int(s.keyColor & 0xFF)};
    for (int c = 0; c < 3; ++c) {
        const int v = int((p >> (8 * c)) & 0xFF);
        if (v < std::max(0, key[c] - t) || v > std::min(255, key[c] + t))
            return false;
    }
    return true;
}

// The expected ARGB pixel. The source's alpha is ignored in every case. With transparency off the
// pixel becomes opaque; with it on, a key pixel becomes 0 in all four bytes and others get the
// opacity as alpha, where 50 gives 12750 / 100 = 127, or 0x7F.
std::uint32_t ArgbRule(std::uint32_t p, const KeySettings &s)
{
    if (!s.enabled)
        return p | 0xFF000000u;
    const std::uint32_t q = p & 0x00FFFFFF;
    return IsKey(q, s) ? 0 : q | ((s.opacity * 255 / 100) << 24);
}

// The expected AYUV pixel, packed from the top byte down as alpha, Y, U, V. Unlike the ARGB rule,
// a key pixel keeps its colour and loses only its alpha. Pure red gives Y 65 + 16 = 0x51, U 128 -
// 37 = 0x5B and V 128 + 111 = 0xEF.
std::uint32_t AyuvRule(std::uint32_t p, const KeySettings &s)
{
    const int b = int(p & 0xFF), g = int((p >> 8) & 0xFF), r = int((p >> 16) & 0xFF);
    const int y = Floor(r, 257) + Floor(g, 504) + Floor(b, 98) + 16;
    const int u = Floor(b, 439) - Floor(g, 291) - Floor(r, 148) + 128;
    const int v = Floor(r, 439) - Floor(g, 368) - Floor(b, 71) + 128;
    std::uint32_t a = 0xFF;
    if (s.enabled)
        a = IsKey(p & 0x00FFFFFF, s) ? 0 : s.opacity * 255 / 100;
    return (a << 24) | (std::uint32_t(y) << 16) | (std::uint32_t(u) << 8) | std::uint32_t(v);
}

// Runs one colour through the routine as an aligned row of four equal pixels and returns the first
// result.
std::uint32_t Argb1(std::uint32_t in, const KeySettings &s)
{
    alignas(16) std::uint32_t src[4] = {in, in, in, in}, dst[4] = {};
    TransformArgb32(reinterpret_cast<const BYTE *>(src), 16, reinterpret_cast<BYTE *>(dst), 16, 4, 1, s);
    return dst[0];
}

std::uint32_t Ayuv1(std::uint32_t in, const KeySettings &s)
{
    std::uint32_t dst = 0;
    // One pixel in a row of 4 bytes. There is no output step to pass: this routine writes its rows
    // without gaps.
    TransformAyuv(reinterpret_cast<const BYTE *>(&in), 4, reinterpret_cast<BYTE *>(&dst), 1, 1, s);
    return dst;
}

// Enabled, tolerance 0, opacity 100, key black: only exact black is transparent.
constexpr KeySettings Defaults = {1, 0, 100, 0};

struct Example {
    KeySettings settings;
    std::uint32_t in, out;
};

TEST(AlphaRoutines, Argb32Examples)
{
    // Red 0xFF, green 0x80, blue 0, each with 25 steps of tolerance. In the examples blue 0x14
    // (20) is inside the box and 0x1A (26) is just outside, while red 0xF0 and green 0x78 fit in
    // both.
    const KeySettings orange = {1, 10, 100, 0x000080FF};
    const Example examples[] = {
        {Defaults, 0x00000000, 0x00000000},
        {Defaults, 0xFF000000, 0x00000000},
        {Defaults, 0x00010000, 0xFF010000},
        {orange, 0x00F07814, 0x00000000},
        {orange, 0x00F0781A, 0xFFF0781A},
        {{1, 0, 50, 0}, 0x00123456, 0x7F123456},
        {{1, 0, 50, 0}, 0x00000000, 0x00000000},
        {{0, 0, 100, 0}, 0x12345678, 0xFF345678},
        {{0, 0, 100, 0}, 0x00000000, 0xFF000000},
        // Tolerance 100 spans every channel: every pixel is the key colour.
        {{1, 100, 100, 0x00808080}, 0x00FF00FF, 0x00000000},
        {{1, 0, 0, 0}, 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const Example &e : examples) {
        EXPECT_EQ(Argb1(e.in, e.settings), e.out) << std::hex << e.in;
        // The rule is held to the same literals as the routine, because the whole-frame test
        // relies on it for its expected values.
        EXPECT_EQ(ArgbRule(e.in, e.settings), e.out) << std::hex << e.in;
    }
}

TEST(AlphaRoutines, AyuvExamples)
{
    const KeySettings off = {0, 0, 100, 0};
    const Example examples[] = {
        {off, 0x00000000, 0xFF108080}, {off, 0x00FFFFFF, 0xFFE98080}, {off, 0x00FF0000, 0xFF515BEF},
        {off, 0x0000FF00, 0xFF903623}, {off, 0x000000FF, 0xFF28EF6E}, {off, 0x00808080, 0xFF7C8180},
        // Transparency on: the key colour gets alpha 0, the others the opacity's alpha.
        {Defaults, 0xFF000000, 0x00108080}, {{1, 0, 50, 0}, 0x00FFFFFF, 0x7FE98080},
    };
    // Flooring each product also shows in the grey example: 0x808080 gives U 56 - 37 - 18 + 128 =
    // 129, one above neutral.
    for (const Example &e : examples) {
        EXPECT_EQ(Ayuv1(e.in, e.settings), e.out) << std::hex << e.in;
        EXPECT_EQ(AyuvRule(e.in, e.settings), e.out) << std::hex << e.in;
    }
}

TEST(AlphaRoutines, AyuvValuesStayInTheirRanges)
{
    // Each minimum starts at the top and each maximum at the bottom, so the first pixel replaces
    // them.
    int minY = 255, maxY = 0, minUV = 255, maxUV = 0;
    // Steps of 5 reach both 0 and 255, so black, white and the pure colours are among the samples.
    for (std::uint32_t r = 0; r < 256; r += 5)
        for (std::uint32_t g = 0; g < 256; g += 5)
            for (std::uint32_t b = 0; b < 256; b += 5) {
                const std::uint32_t p = Ayuv1((r << 16) | (g << 8) | b, {0, 0, 100, 0});
                const int y = int((p >> 16) & 0xFF), u = int((p >> 8) & 0xFF), v = int(p & 0xFF);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                minUV = std::min({minUV, u, v}), maxUV = std::max({maxUV, u, v});
            }
    EXPECT_EQ(minY, 16);
    EXPECT_EQ(maxY, 233);
    // The lowest chroma is 128 - 74 - 37 = 17 for U and 128 - 93 - 18 = 17 for V; the highest is
    // 128 + 111 = 239 for both.
    EXPECT_GE(minUV, 17);
    EXPECT_LE(maxUV, 239);
}

struct Frame {
    int width, height;
    int inPad, outPad; // extra bytes per row
    bool bottomUp;     // rows walked with a negative step
};

// Random pixels around the key colour, so that both sides of every box edge occur.
std::vector<BYTE> RandomRows(std::mt19937 &rng, int rowBytes, int height, std::uint32_t key)
{
    std::vector<BYTE> bytes(std::size_t(rowBytes) * std::size_t(height) + 16);
    std::uniform_int_distribution<int> near(-40, 40), any(0, 255), pick(0, 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The channel follows from the byte's position, which holds across rows only while
        // rowBytes is a multiple of 4. The key is expected in pixel order, blue lowest.
        const int channel = int(i % 4);
        const int k = channel < 3 ? int((key >> (8 * channel)) & 0xFF) : 0;
        // Three bytes in four fall within 40 of the key's channel, the rest anywhere from 0 to
        // 255. The fourth channel has no key value and stays near 0 instead.
        bytes[i] = BYTE(pick(rng) ? std::clamp(k + near(rng), 0, 255) : any(rng));
    }
    return bytes;
}

TEST(AlphaRoutines, WholeFramesFollowThePerPixelRule)
{
    const Frame frames[] = {{4, 1, 0, 0, false}, {8, 3, 16, 0, false}, {12, 5, 0, 32, true}, {64, 7, 48, 16, true}};
    // Besides ordinary settings these cover transparency off with a tolerance set, a tolerance of
    // 100 with opacity 0, and an enabled flag of 5, which must act like 1.
    const KeySettings settings[] = {Defaults, {1, 10, 100, 0x000080FF}, {1, 37, 63, 0x00204060},
                                    {0, 50, 50, 0x00FFFFFF}, {1, 100, 0, 0x00123456}, {5, 3, 99, 0x00F0F0F0}};
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const Frame &f : frames)
        for (const KeySettings &s : settings) {
            SCOPED_TRACE(testing::Message() << f.width << " x " << f.height << " tolerance " << s.tolerance);
            // Swaps red and blue to turn the COLORREF into pixel order: 0x000080FF becomes
            // 0x00FF8000.
            const std::uint32_t key =
                ((s.keyColor & 0xFF) << 16) | (s.keyColor & 0xFF00) | ((s.keyColor >> 16) & 0xFF);
            const int inRow = f.width * 4 + f.inPad, outRow = f.width * 4 + f.outPad;
            const std::vector<BYTE> in = RandomRows(rng, inRow, f.height, key);
            // The 0xAB fill exposes pixels that were not written and padding that was.
            std::vector<BYTE> argb(std::size_t(outRow) * f.height, 0xAB), ayuv(std::size_t(f.width) * 4 * f.height, 0xAB);
            const std::ptrdiff_t inStep = f.bottomUp ? -inRow : inRow, outStep = f.bottomUp ? -outRow : outRow;
            // A bottom-up walk starts at the last row in memory. The 12 x 5 frame has 48-byte
            // input rows, so it starts at byte 192 and steps by -48.
            const BYTE *inTop = in.data() + (f.bottomUp ? std::ptrdiff_t(f.height - 1) * inRow : 0);
            BYTE *outTop = argb.data() + (f.bottomUp ? std::ptrdiff_t(f.height - 1) * outRow : 0);
            TransformArgb32(inTop, inStep, outTop, outStep, f.width, f.height, s);
            // The AYUV output is packed and runs downwards in memory even when the input is walked
            // upwards, so its row y pairs with row y of the walk.
            TransformAyuv(inTop, inStep, ayuv.data(), f.width, f.height, s);
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    std::uint32_t p, a, v;
                    // memcpy reads the pixel from a byte buffer without breaking the aliasing
                    // rules. With a negative step, y * inStep moves back towards the start of the
                    // buffer.
                    std::memcpy(&p, inTop + y * inStep + x * 4, 4);
                    std::memcpy(&a, outTop + y * outStep + x * 4, 4);
                    std::memcpy(&v, ayuv.data() + (std::size_t(y) * f.width + x) * 4, 4);
                    ASSERT_EQ(a, ArgbRule(p, s)) << x << ", " << y << " of " << std::hex << p;
                    ASSERT_EQ(v, AyuvRule(p, s)) << x << ", " << y << " of " << std::hex << p;
                }
            // Padding at the ends of the output rows is left as it was.
            for (int y = 0; y < f.height; ++y)
                for (int i = f.width * 4; i < outRow; ++i)
                    ASSERT_EQ(argb[std::size_t(y) * outRow + i], 0xAB);
        }
}

TEST(AlphaRoutines, EmptyFramesWriteNothing)
{
    // Both buffers are valid and aligned, so only the zero or negative width or height can keep
    // the routines from writing.
    alignas(16) std::uint32_t src[4] = {1, 2, 3, 4};
    alignas(16) std::uint32_t dst[4] = {9, 9, 9, 9};
    const auto *in = reinterpret_cast<const BYTE *>(src);
    auto *out = reinterpret_cast<BYTE *>(dst);
    TransformArgb32(in, 16, out, 16, 0, 1, Defaults);
    TransformArgb32(in, 16, out, 16, 4, 0, Defaults);
    TransformArgb32(in, 16, out, 16, -4, 1, Defaults);
    TransformAyuv(in, 16, out, 0, 1, Defaults);
    TransformAyuv(in, 16, out, 4, -1, Defaults);
    for (std::uint32_t v : dst)
        EXPECT_EQ(v, 9u);
}

} // namespace
