// The pixel routines against the plain per-pixel rules, on sizes that leave every kind of
// remainder around the blocks, walking rows forwards and backwards.
#include "RotateRoutines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Size {
    int width;
    int rows;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing parameter is reported
// as "33 x 17" instead of as raw bytes.
void PrintTo(const Size &s, std::ostream *os) { *os << s.width << " x " << s.rows; }

// Gives each pixel its own index as its value, so a pixel that lands in the wrong place fails the
// comparison. The set high byte keeps the values of these small buffers apart from the 0 and
// 0xDEADBEEF fills; index 5 is 0x01000005.
std::vector<std::uint32_t> Numbered(std::size_t n)
{
    std::vector<std::uint32_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0x01000000u + std::uint32_t(i);
    return v;
}

class TransposeSizes : public testing::TestWithParam<Size> {};

TEST_P(TransposeSizes, MatchesThePixelRuleInBothRowDirections)
{
    const auto [width, rows] = GetParam();
    // Input rows padded to a whole number of 16 bytes plus one pixel, output rows likewise.
    const int inPitch = width + 5;
    const int outPitch = rows + 3;
    const auto input = Numbered(std::size_t(inPitch) * rows);
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "input rows backwards" : "input rows forwards");
        // The fill marks pixels that were not written, which lets the padding check below notice a
        // write past a row's end.
        std::vector<std::uint32_t> out(std::size_t(outPitch) * width, 0xDEADBEEFu);
        const auto *in = reinterpret_cast<const std::uint8_t *>(input.data());
        std::ptrdiff_t inStep = std::ptrdiff_t(inPitch) * 4;
        // Walking backwards starts at the last row with a negative step. The offset needs the
        // positive step, so the negation comes after it: for 3 x 5 the pitch is 8 pixels, so the
        // pointer moves 4 * 32 = 128 bytes and the step becomes -32.
        if (backwards) {
            in += (rows - 1) * inStep;
            inStep = -inStep;
        }
        // Steps are in bytes, while width and rows are the input's counts in pixels; the output
        // has width rows of rows pixels each.
        rotate::TransposePixels(in, inStep, reinterpret_cast<std::uint8_t *>(out.data()), std::ptrdiff_t(outPitch) * 4,
                                width, rows);
        for (int j = 0; j < width; ++j) {
            for (int i = 0; i < rows; ++i) {
                // With 5 rows read backwards, output pixel 0 comes from input row 4.
                const int from = backwards ? rows - 1 - i : i;
                ASSERT_EQ(out[std::size_t(j) * outPitch + i], input[std::size_t(from) * inPitch + j])
                    << "output row " << j << " pixel " << i;
            }
            for (int pad = rows; pad < outPitch; ++pad)
                ASSERT_EQ(out[std::size_t(j) * outPitch + pad], 0xDEADBEEFu) << "padding of output row " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TransposeSizes,
                         testing::Values(Size{1, 1}, Size{2, 2}, Size{3, 5}, Size{5, 3}, Size{4, 4}, Size{32, 32},
                                         Size{33, 17}, Size{17, 33}, Size{70, 37}, Size{64, 96}),
                         [](const testing::TestParamInfo<Size> &info) {
                             // Test names may not contain spaces, so this differs from the text of
                             // PrintTo.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.rows);
                         });

// Small frames, and frames large enough to be written past the cache, with rows that are
// contiguous or padded and an output that starts off the 16-byte grid.
TEST(RowRoutines, CopyAndFlipMoveWholeRowsOnly)
{
    struct Case {
        int rows, rowPixels, pitch, outOffset;
    };
    const Case cases[] = {{5, 3, 4, 0}, {5, 4, 4, 1}, {300, 301, 305, 1}, {256, 256, 256, 0}, {256, 256, 256, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows of " << c.rowPixels << " pixels, pitch " << c.pitch
                                        << ", output offset " << c.outOffset);
        const auto input = Numbered(std::size_t(c.pitch) * c.rows);
        // Room for the leading offset as well, or the last row would run past the buffer.
        const std::size_t size = std::size_t(c.pitch) * c.rows + c.outOffset;
        std::vector<std::uint32_t> copied(size, 0), flipped(size, 0);
        const auto *in = reinterpret_cast<const std::uint8_t *>(input.data());
        const std::ptrdiff_t step = std::ptrdiff_t(c.pitch) * 4;
        rotate::CopyRows(in, step, reinterpret_cast<std::uint8_t *>(copied.data() + c.outOffset), step, c.rows,
                         std::size_t(c.rowPixels) * 4);
        rotate::FlipRows(in, step, reinterpret_cast<std::uint8_t *>(flipped.data() + c.outOffset), step, c.rows,
                         std::size_t(c.rowPixels) * 4);
        // Pixels ahead of the output's start must still hold the zero fill.
        for (int k = 0; k < c.outOffset; ++k) {
            ASSERT_EQ(copied[std::size_t(k)], 0u);
            ASSERT_EQ(flipped[std::size_t(k)], 0u);
        }
        for (int r = 0; r < c.rows; ++r)
            for (int x = 0; x < c.pitch; ++x) {
                const std::size_t at = std::size_t(c.outOffset) + std::size_t(r) * c.pitch + x;
                // The input's padding holds nonzero numbers, so zero is expected past rowPixels:
                // copying a whole pitch instead of the row's bytes would show here.
                const std::uint32_t want = x < c.rowPixels ? input[std::size_t(r) * c.pitch + x] : 0;
                const std::uint32_t wantFlipped =
                    x < c.rowPixels ? input[std::size_t(c.rows - 1 - r) * c.pitch + x] : 0;
                ASSERT_EQ(copied[at], want) << "row " << r << " pixel " << x;
                ASSERT_EQ(flipped[at], wantFlipped) << "row " << r << " pixel " << x;
            }
    }
}

} // namespace
