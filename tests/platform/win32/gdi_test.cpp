// Bitmaps and pictures: DIB sections and the contexts they are selected into, rows read
// back in bottom-up order, and the picture library's bitmaps over caller memory, drawing
// with blending, locking and its refusals before start-up.
#include "win32/Error.h"
#include "win32/Gdi.h"
#include "win32/GdiPlus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace win32;

namespace {

// Fills an uncompressed one-plane header. The colour count stays 0, which for 1-bit pixels means
// the full table of two entries. A negative height passes through unchanged and stands for
// top-down rows.
BITMAPINFO Header(LONG width, LONG height, WORD bits)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    return bmi;
}

TEST(DibSections, ABitmapIsSelectedIntoOneContextAtATime)
{
    BITMAPINFO bmi = Header(2, 2, 32);
    void *bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    // The displaced bitmap has to be kept: selecting it again is what releases bm from this
    // context.
    HBITMAP stock = SelectObject(a, bm);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    EXPECT_FALSE(DeleteObject(bm)); // still selected
    EXPECT_EQ(SelectObject(a, stock), bm);
    // The same selection that failed two steps earlier works now, because a has its stock bitmap
    // back.
    EXPECT_NE(SelectObject(b, bm), nullptr);
    EXPECT_TRUE(DeleteDC(b)); // deleting the context lets the bitmap go
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(bm));
}

TEST(DibSections, RowsComeBackFromTheBottomAndTablesThroughAMemoryContext)
{
    // The same three values are read under a bottom-up (3) and a top-down (-3) section.
    for (LONG height : {3, -3}) {
        BITMAPINFO bmi = Header(1, height, 32);
        void *bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bm, nullptr);
        // A row is one 32-bit pixel, so rows need no padding and three DWORDs fill the section
        // exactly.
        const DWORD memory[3] = {1, 2, 3};
        std::memcpy(bits, memory, sizeof memory);
        HDC screen = GetDC(nullptr);
        ASSERT_NE(screen, nullptr);
        DWORD rows[2] = {};
        // The query's height is positive in both passes, so rows are asked for bottom-up whatever
        // the section's own order is.
        BITMAPINFO query = Header(1, 3, 32);
        EXPECT_EQ(GetDIBits(screen, bm, 1, 2, rows, &query, DIB_RGB_COLORS), 2);
        // Rows 1 and 2 from the bottom: memory order for a bottom-up section, reversed otherwise.
        EXPECT_EQ(rows[0], 2u);
        // With height 3, memory[0] is the bottom row, so rows 1 and 2 hold 2 and 3. With -3 it is
        // the top row, the order from the bottom is 3, 2, 1, and the same rows hold 2 and 1.
        EXPECT_EQ(rows[1], height > 0 ? 3u : 1u);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
        EXPECT_TRUE(DeleteObject(bm));
    }
    // BITMAPINFO declares a single colour entry, but a 1-bit section reads two, so the structure
    // is laid over a larger zeroed buffer.
    std::vector<BYTE> buffer(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    auto *bmi = reinterpret_cast<BITMAPINFO *>(buffer.data());
    *bmi = Header(8, 1, 1);
    // RGBQUAD runs blue, green, red, so the 3 is the red part.
    bmi->bmiColors[0] = {1, 2, 3, 0};
    HBITMAP bm = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The colour table calls take a context, not a bitmap, and work on whichever section is
    // selected there.
    HBITMAP old = SelectObject(dc, bm);
    RGBQUAD table[2] = {};
    EXPECT_EQ(GetDIBColorTable(dc, 0, 2, table), 2u);
    EXPECT_EQ(table[0].rgbRed, 3); // copied from the header's table
    const RGBQUAD white{255, 255, 255, 0};
    // Five entries are offered from index 1 of a two-entry table, so one is set. The cut must come
    // before the source is read, since white is a single entry.
    EXPECT_EQ(SetDIBColorTable(dc, 1, 5, &white), 1u); // cut to the table
    EXPECT_EQ(GetDIBColorTable(dc, 1, 1, table), 1u);
    EXPECT_EQ(table[0].rgbGreen, 255);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(DibSections, RefusesWhatNoSectionCanBe)
{
    // Zero width, zero height and an unsupported depth each fail on their own, with the other
    // values valid.
    for (BITMAPINFO bmi : {Header(0, 2, 24), Header(2, 0, 24), Header(2, 2, 12)}) {
        EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
        EXPECT_EQ(GetLastError(), 87u);
    }
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(1)), nullptr);
}

// Starts the picture library for each test and shuts it down afterwards. The live count is checked
// last, so a test that forgets to dispose of an image fails in TearDown.
class PictureLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    void TearDown() override
    {
        GdiplusShutdown(m_token);
        EXPECT_EQ(LiveImageCount(), 0);
    }
    UINT_PTR m_token = 0;
};

TEST_F(PictureLibrary, DrawingBlendsOverWhatIsThereInTheTargetsLayout)
{
    // Source: 2 x 1 ARGB, one opaque and one half transparent pixel.
    DWORD src[2] = {0xFF102030, 0x80FF0000};
    GpBitmap *source = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 8, PixelFormat32bppARGB, reinterpret_cast<BYTE *>(src), &source), Ok);
    // Target: 2 x 2 RGB over bottom-up memory (negative stride), filled with blue.
    DWORD memory[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    GpBitmap *target = nullptr;
    // The first scan line is memory + 2, and the stride of -8 bytes steps back two pixels to
    // memory[0] for the second.
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, -8, PixelFormat32bppRGB, reinterpret_cast<BYTE *>(memory + 2), &target),
              Ok);
    GpGraphics *g = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(target, &g), Ok);
    ASSERT_EQ(GdipDrawImageI(g, source, 0, 0), Ok);
    GdipDeleteGraphics(g);
    // The top row is the second row in memory.
    EXPECT_EQ(memory[2], 0xFF102030u);
    // Alpha 0x80 is 128 of 255: red becomes 255 * 128 / 255 = 0x80 and the blue beneath keeps 255
    // * 127 / 255 = 0x7F.
    EXPECT_EQ(memory[3], 0xFF80007Fu);
    EXPECT_EQ(memory[0], 0xFF0000FFu);
    GdipDisposeImage(source);
    GdipDisposeImage(target);
}

TEST_F(PictureLibrary, LocksInTheOwnFormatOnce)
{
    GpBitmap *b = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat24bppRGB, nullptr, &b), Ok);
    BitmapData data{};
    // A lock in another format is refused without leaving the bitmap locked, or the next call
    // would fail.
    EXPECT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), NotImplemented);
    ASSERT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    // Three pixels of 3 bytes make 9, rounded up to a multiple of four.
    EXPECT_EQ(data.Stride, 12);
    EXPECT_EQ(data.Width, 3u);
    BitmapData again{};
    EXPECT_EQ(GdipBitmapLockBits(b, nullptr, ImageLockModeRead, PixelFormat24bppRGB, &again), WrongState);
    EXPECT_EQ(GdipBitmapUnlockBits(b, &data), Ok);
    EXPECT_EQ(GdipBitmapUnlockBits(b, &data), WrongState);
    GpBitmap *indexed = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat8bppIndexed, nullptr, &indexed), Ok);
    GpGraphics *g = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(indexed, &g), OutOfMemory);
    INT size = 0;
    EXPECT_EQ(GdipGetImagePaletteSize(indexed, &size), Ok);
    // Two 4-byte fields, flags and count, come before 256 colours of 4 bytes: 1032 bytes.
    EXPECT_EQ(size, 8 + 256 * 4);
    GdipDisposeImage(indexed);
    GdipDisposeImage(b);
    EXPECT_EQ(GdipDisposeImage(b), InvalidParameter);
}

// Uses no fixture on purpose: the calls must meet a library that is not running, which holds after
// other tests because the fixture shuts it down each time.
TEST(PictureLibraryNotStarted, RefuseEveryCall)
{
    GpBitmap *b = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromFile(u"x.png", &b), GdiplusNotInitialized);
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppRGB, nullptr, &b), GdiplusNotInitialized);
    UINT_PTR token = 0;
    GdiplusStartupInput v2;
    v2.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &v2, nullptr), InvalidParameter);
}

} // namespace
