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
        std::vector<std::uint32_t> out(std::size_t(outPitch) * width, 0xDEADBEEFu);
        const auto *in = reinterpret_cast<const std::uint8_t *>(input.data());
        std::ptrdiff_t inStep = std::ptrdiff_t(inPitch) * 4;
        if (backwards) {
            in += (rows - 1) * inStep;
            inStep = -inStep;
        }
        rotate::TransposePixels(in, inStep, reinterpret_cast<std::uint8_t *>(out.data()), std::ptrdiff_t(outPitch) * 4,
                                width, rows);
        for (int j = 0; j < width; ++j) {
            for (int i = 0; i < rows; ++i) {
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
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.rows);
                         });

TEST(RowRoutines, CopyAndFlipMoveWholeRowsOnly)
{
    const int rows = 5, rowPixels = 3, pitch = 4;
    const auto input = Numbered(std::size_t(pitch) * rows);
    std::vector<std::uint32_t> copied(std::size_t(pitch) * rows, 0);
    std::vector<std::uint32_t> flipped(std::size_t(pitch) * rows, 0);
    const auto *in = reinterpret_cast<const std::uint8_t *>(input.data());
    rotate::CopyRows(in, pitch * 4, reinterpret_cast<std::uint8_t *>(copied.data()), pitch * 4, rows, rowPixels * 4);
    rotate::FlipRows(in, pitch * 4, reinterpret_cast<std::uint8_t *>(flipped.data()), pitch * 4, rows, rowPixels * 4);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < pitch; ++x) {
            const std::uint32_t want = x < rowPixels ? input[std::size_t(r) * pitch + x] : 0;
            const std::uint32_t wantFlipped = x < rowPixels ? input[std::size_t(rows - 1 - r) * pitch + x] : 0;
            EXPECT_EQ(copied[std::size_t(r) * pitch + x], want);
            EXPECT_EQ(flipped[std::size_t(r) * pitch + x], wantFlipped);
        }
}

} // namespace
