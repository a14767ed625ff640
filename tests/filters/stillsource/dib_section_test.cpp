// The picture holder: DIB sections of each bit count with their row layout and colour
// table, the header the system reports, and real picture files of each kind loaded into it:
// rows copied where the file's format is one a DIB holds, drawn otherwise; files that are
// missing, cut short or no picture at all leave the picture there was.
#include "DIBSection.h"
#include "PictureFiles.h"

#include "win32/Error.h"

#include <QImageWriter>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

using namespace win32;
namespace fs = std::filesystem;
using com::HRESULT;

namespace {

class DibSection : public testing::Test {
protected:
    void SetUp() override
    {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
        m_dir = fs::temp_directory_path() / ("dib_section_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        GdiplusShutdown(m_token);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        EXPECT_EQ(LiveImageCount(), 0);
    }
    std::u16string Path(const std::string &name) const { return (m_dir / name).u16string(); }
    std::u16string Write(const std::string &name, const pictures::Bytes &bytes) const
    {
        pictures::WriteFile(m_dir / name, bytes);
        return Path(name);
    }
    // The header and colour table the section reports.
    static std::vector<BYTE> Info(CDIBSection &dib)
    {
        UINT size = 0;
        EXPECT_EQ(dib.GetBitmapInfo(nullptr, &size), com::S_OK);
        std::vector<BYTE> info(size);
        EXPECT_EQ(dib.GetBitmapInfo(reinterpret_cast<BITMAPINFO *>(info.data()), &size), com::S_OK);
        return info;
    }
    static std::vector<BYTE> Memory(const CDIBSection &dib)
    {
        return std::vector<BYTE>(dib.Bits(), dib.Bits() + dib.ImageSize());
    }

    UINT_PTR m_token = 0;
    fs::path m_dir;
};

// A 3 x 2 RGB picture, bottom row first, rows padded to 12 bytes.
pictures::Bytes Rows24()
{
    return {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 11, 21, 31, 41, 51, 61, 71, 81, 91, 0, 0, 0};
}

TEST_F(DibSection, RowsAreDwordAlignedAndBottomUp)
{
    CDIBSection dib;
    ASSERT_EQ(dib.Create(3, 5, 24), com::S_OK);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 5);
    EXPECT_EQ(dib.BitCount(), 24);
    EXPECT_EQ(dib.Stride(), -12);
    EXPECT_EQ(dib.FirstRow(), dib.Bits() + 4 * 12);
    EXPECT_EQ(dib.ImageSize(), 60u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(dib.Bits()) % 16, 0u);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(dib.Handle(), sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, 5); // bottom-up
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    const std::vector<BYTE> info = Info(dib);
    ASSERT_EQ(info.size(), 40u);
    const auto *h = reinterpret_cast<const BITMAPINFOHEADER *>(info.data());
    EXPECT_EQ(h->biSizeImage, 60u);
    EXPECT_EQ(h->biCompression, BI_RGB);
    dib.Destroy();
    EXPECT_EQ(dib.Handle(), nullptr);
    EXPECT_EQ(dib.ImageSize(), 0u);
}

TEST_F(DibSection, InfoSizeByFormat)
{
    struct Case {
        DWORD size, compression;
        WORD bits;
        DWORD used;
        UINT expected;
    } cases[] = {
        {40, BI_RGB, 8, 0, 1064}, {40, BI_RGB, 24, 0, 40},    {40, BI_RGB, 8, 16, 104}, {40, BI_RGB, 1, 0, 48},
        {40, BI_BITFIELDS, 16, 0, 52}, {108, BI_BITFIELDS, 32, 0, 108}, {40, 0x32595559, 16, 0, 40},
    };
    for (const Case &c : cases) {
        BITMAPINFOHEADER h{};
        h.biSize = c.size;
        h.biCompression = c.compression;
        h.biBitCount = c.bits;
        h.biClrUsed = c.used;
        EXPECT_EQ(CDIBSection::GetBitmapInfoSize(&h), c.expected) << c.bits << " bits";
    }
}

TEST_F(DibSection, BitmapInfoRefusals)
{
    CDIBSection dib;
    UINT size = 100;
    BYTE buffer[100];
    EXPECT_EQ(dib.GetBitmapInfo(reinterpret_cast<BITMAPINFO *>(buffer), &size), com::E_HANDLE);
    ASSERT_EQ(dib.Create(4, 4, 8), com::S_OK);
    size = 39;
    EXPECT_EQ(dib.GetBitmapInfo(reinterpret_cast<BITMAPINFO *>(buffer), &size), com::E_INVALIDARG);
    EXPECT_EQ(dib.GetBitmapInfo(nullptr, nullptr, &size), com::E_INVALIDARG);
    EXPECT_EQ(dib.GetBitmapInfo(nullptr, static_cast<UINT *>(nullptr)), com::E_INVALIDARG);
    // A buffer too small for the colour table gets the header and the size it needs.
    size = 100;
    EXPECT_EQ(dib.GetBitmapInfo(reinterpret_cast<BITMAPINFO *>(buffer), &size), com::S_OK);
    EXPECT_EQ(size, 1064u);
    {
        ScopedGdiFaults faults({.noScreenDC = true});
        size = 0;
        EXPECT_EQ(dib.GetBitmapInfo(nullptr, &size), com::HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(dib.SetColorTable(1, nullptr), com::E_INVALIDARG);
    CDIBSection empty;
    RGBQUAD c{};
    EXPECT_EQ(empty.SetColorTable(1, &c), com::E_HANDLE);
}

TEST_F(DibSection, SectionFailuresLeaveNoBitmap)
{
    const int before = LiveBitmapCount();
    {
        ScopedGdiFaults faults({.noDibSections = true});
        CDIBSection dib;
        EXPECT_EQ(dib.Create(4, 4, 24), com::HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(dib.Handle(), nullptr);
    }
    {
        ScopedGdiFaults faults({.noColorTables = true});
        CDIBSection dib;
        EXPECT_EQ(dib.Create(4, 4, 8), com::E_FAIL);
        EXPECT_EQ(dib.Handle(), nullptr);
    }
    {
        ScopedGdiFaults faults({.noMemoryDC = true});
        CDIBSection dib;
        EXPECT_EQ(dib.Create(4, 4, 4), com::HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    }
    EXPECT_EQ(LiveBitmapCount(), before);
}

TEST_F(DibSection, Bmp24IsCopiedRowForRow)
{
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("rgb.bmp", pictures::Bmp(3, 2, 24, Rows24())).c_str()), com::S_OK);
    EXPECT_EQ(dib.BitCount(), 24);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(Memory(dib), Rows24());
}

TEST_F(DibSection, PngWithAlphaKeepsItsAlpha)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x80102030); // top left
    image.setPixel(1, 0, 0xFF405060);
    image.setPixel(0, 1, 0x00708090);
    image.setPixel(1, 1, 0x10A0B0C0);
    ASSERT_TRUE(pictures::Save(image, m_dir / "alpha.png", "PNG"));
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Path("alpha.png").c_str()), com::S_OK);
    EXPECT_EQ(dib.BitCount(), 32);
    // Bottom row first, each pixel B, G, R, A.
    const std::vector<BYTE> expected = {0x90, 0x80, 0x70, 0x00, 0xC0, 0xB0, 0xA0, 0x10,
                                        0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF};
    EXPECT_EQ(Memory(dib), expected);
}

TEST_F(DibSection, SixteenBitsPerChannelPngIsDrawnTo32Bits)
{
    QImage image(2, 1, QImage::Format_RGBX64);
    image.setPixelColor(0, 0, QColor::fromRgba64(0x1234, 0x5678, 0x9ABC));
    image.setPixelColor(1, 0, QColor::fromRgba64(0xFFFF, 0x0000, 0x8000));
    ASSERT_TRUE(pictures::Save(image, m_dir / "deep.png", "PNG"));
    const pictures::Bytes file = pictures::ReadFile(m_dir / "deep.png");
    ASSERT_EQ(file[24], 16); // 16 bits per channel
    ASSERT_EQ(file[25], 2);  // RGB without alpha: 48 bits per pixel
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Path("deep.png").c_str()), com::S_OK);
    EXPECT_EQ(dib.BitCount(), 32);
    const std::vector<BYTE> expected = {0x9A, 0x56, 0x12, 0xFF, 0x80, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(Memory(dib), expected);
}

TEST_F(DibSection, GifKeepsItsIndicesAndPalette)
{
    std::vector<std::uint32_t> palette;
    for (std::uint32_t i = 0; i < 16; ++i)
        palette.push_back(0x0F0000 * (i % 4) + 0x000C00 * i + 0x10 + i);
    // 5 x 3, top row first.
    const pictures::Bytes indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("sixteen.gif", pictures::Gif(5, 3, palette, indices)).c_str()), com::S_OK);
    EXPECT_EQ(dib.BitCount(), 8);
    const std::vector<BYTE> info = Info(dib);
    ASSERT_EQ(info.size(), 1064u);
    const auto *table = reinterpret_cast<const RGBQUAD *>(info.data() + 40);
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t want = i < 16 ? palette[std::size_t(i)] : 0;
        EXPECT_EQ(table[i].rgbRed, BYTE(want >> 16)) << i;
        EXPECT_EQ(table[i].rgbGreen, BYTE(want >> 8)) << i;
        EXPECT_EQ(table[i].rgbBlue, BYTE(want)) << i;
        EXPECT_EQ(table[i].rgbReserved, 0) << i;
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dib.FirstRow()[std::ptrdiff_t(y) * dib.Stride() + x], indices[std::size_t(y * 5 + x)]);
}

TEST_F(DibSection, IndexedBmpsKeepTheirBitCount)
{
    // 4 bits: 3 x 1 pixels, indices 1, 2, 3 in one row of 4 bytes.
    const std::vector<std::uint32_t> colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("four.bmp", pictures::Bmp(3, 1, 4, {0x12, 0x30, 0, 0}, colors)).c_str()), com::S_OK);
    EXPECT_EQ(dib.BitCount(), 4);
    EXPECT_EQ(Memory(dib), (std::vector<BYTE>{0x12, 0x30, 0, 0}));
    const std::vector<BYTE> info = Info(dib);
    ASSERT_EQ(info.size(), 40u + 64u);
    EXPECT_EQ(std::memcmp(info.data() + 44, &colors[1], 4), 0);
}

TEST_F(DibSection, Rgb565IsDrawnIntoTheDibsOwn555)
{
    // One red and one pure green pixel in 5-6-5.
    const pictures::Bytes rows = {0x00, 0xF8, 0xE0, 0x07};
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("565.bmp", pictures::Bmp(2, 1, 16, rows, {}, {0xF800, 0x07E0, 0x001F})).c_str()),
              com::S_OK);
    EXPECT_EQ(dib.BitCount(), 16);
    // 5-5-5: red 0x7C00, green 0x03E0.
    EXPECT_EQ(Memory(dib), (std::vector<BYTE>{0x00, 0x7C, 0xE0, 0x03}));
}

TEST_F(DibSection, JpegGives24Bits)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(0xFF336699);
    ASSERT_TRUE(pictures::Save(image, m_dir / "photo.jpg", "JPG"));
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Path("photo.jpg").c_str()), com::S_OK);
    EXPECT_EQ(dib.BitCount(), 24);
    EXPECT_NEAR(dib.FirstRow()[0], 0x99, 8);
    EXPECT_NEAR(dib.FirstRow()[2], 0x33, 8);
}

TEST_F(DibSection, UnreadableFilesKeepThePicture)
{
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("rgb.bmp", pictures::Bmp(3, 2, 24, Rows24())).c_str()), com::S_OK);
    const BYTE *bits = dib.Bits();

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(0x80FF0000);
    ASSERT_TRUE(pictures::Save(image, m_dir / "cut.png", "PNG"));
    pictures::CutShort(m_dir / "cut.png", pictures::ReadFile(m_dir / "cut.png").size() - 20);
    QImage photo(64, 64, QImage::Format_RGB32);
    photo.fill(0xFF123456);
    ASSERT_TRUE(pictures::Save(photo, m_dir / "cut.jpg", "JPG"));
    pictures::CutShort(m_dir / "cut.jpg", pictures::ReadFile(m_dir / "cut.jpg").size() / 2);
    pictures::Bytes bmp = pictures::Bmp(3, 2, 24, Rows24());
    bmp.resize(bmp.size() - 5);
    Write("cut.bmp", bmp);
    pictures::Bytes gif = pictures::Gif(2, 2, {0, 0xFFFFFF}, {0, 1, 1, 0});
    gif.pop_back();
    Write("cut.gif", gif);
    Write("noise.png", {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Write("text.bmp", {'h', 'e', 'l', 'l', 'o'});

    for (const char *name : {"cut.png", "cut.jpg", "cut.bmp", "cut.gif", "noise.png", "text.bmp", "missing.png"}) {
        EXPECT_EQ(dib.LoadFromFile(Path(name).c_str()), com::E_FAIL) << name;
        EXPECT_EQ(dib.Bits(), bits) << name;
        EXPECT_EQ(Memory(dib), Rows24()) << name;
    }
    EXPECT_EQ(dib.LoadFromFile(nullptr), com::E_INVALIDARG);
}

// ---- run-length BMPs ----

using pictures::EndOfBitmap;
using pictures::EndOfLine;
using pictures::Joined;
using pictures::Jump;
using pictures::Literal;
using pictures::Repeat;

// Seventeen grey levels for the run-length pictures.
std::vector<std::uint32_t> Greys()
{
    std::vector<std::uint32_t> colors;
    for (std::uint32_t i = 0; i < 17; ++i)
        colors.push_back(i * 0x0F0F0F);
    return colors;
}

// 16 rows of 16 pixels: row r from the bottom is a run of index r + 1; the first `rows` rows
// are coded, each ended with an end of line.
pictures::Bytes RowRuns(int rows)
{
    pictures::Bytes b;
    for (int r = 0; r < rows; ++r)
        b = Joined({b, Repeat(16, r + 1), EndOfLine()});
    return b;
}

// The memory of a 16 x 16 picture at 8 bits whose first `rows` rows from the bottom hold
// their row's index and whose other rows are index 0.
std::vector<BYTE> RowMemory(int rows)
{
    std::vector<BYTE> m(16 * 16, 0);
    for (int r = 0; r < rows; ++r)
        std::fill_n(m.begin() + r * 16, 16, BYTE(r + 1));
    return m;
}

struct RunLengthCase {
    const char *name;
    pictures::Bytes file;
    int bits;
    std::vector<BYTE> memory; // bottom row first
};

TEST_F(DibSection, RunLengthBmpsGiveTheirPixelsAndIndexZeroWhereNoRunReaches)
{
    auto rle8 = [](const pictures::Bytes &runs) { return pictures::Bmp(16, 16, 8, runs, Greys(), {}, 1); };
    std::vector<BYTE> jumped(16 * 16, 0);
    std::fill_n(jumped.begin(), 4, 1);          // row 0: four of index 1, then a jump
    std::fill_n(jumped.begin() + 16 + 12, 4, 2); // 8 right and 1 up: row 1 from pixel 12
    std::vector<BYTE> literal(16 * 16, 0);
    literal[0] = 5, literal[1] = 6, literal[2] = 7, literal[3] = 9;
    std::fill_n(literal.begin() + 4, 12, 3);
    // 6 x 2 at 4 bits: rows of 4 bytes; indices 1 2 1 2 1 2, then a row of 3 x index 5.
    std::vector<BYTE> fourBits = {0x12, 0x12, 0x12, 0, 0x55, 0x50, 0, 0};
    const RunLengthCase cases[] = {
        {"whole", rle8(Joined({RowRuns(16), EndOfBitmap()})), 8, RowMemory(16)},
        {"no end code after the last row", rle8(RowRuns(16)), 8, RowMemory(16)},
        {"bitmap ended after five rows", rle8(Joined({RowRuns(5), EndOfBitmap()})), 8, RowMemory(5)},
        {"jump", rle8(Joined({Repeat(4, 1), Jump(8, 1), Repeat(4, 2), EndOfBitmap()})), 8, jumped},
        {"odd literal and a run past the row's end",
         rle8(Joined({Literal({5, 6, 7}), Repeat(1, 9), Repeat(40, 3), EndOfBitmap()})), 8, literal},
        {"four bits",
         pictures::Bmp(6, 2, 4, Joined({Repeat(6, 0x12), EndOfLine(), Repeat(3, 0x55), EndOfBitmap()}), Greys(), {}, 2), 4,
         fourBits},
    };
    for (const RunLengthCase &c : cases) {
        CDIBSection dib;
        ASSERT_EQ(dib.LoadFromFile(Write("rle.bmp", c.file).c_str()), com::S_OK) << c.name;
        EXPECT_EQ(dib.BitCount(), c.bits) << c.name;
        EXPECT_EQ(Memory(dib), c.memory) << c.name;
        const std::vector<BYTE> info = Info(dib);
        ASSERT_GE(info.size(), 40u + 4 * 4) << c.name;
        EXPECT_EQ(reinterpret_cast<const RGBQUAD *>(info.data() + 40)[3].rgbGreen, 0x2D) << c.name;
    }
}

TEST_F(DibSection, RunLengthBmpsCutShortOrMalformedAreRefused)
{
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("rgb.bmp", pictures::Bmp(3, 2, 24, Rows24())).c_str()), com::S_OK);

    auto rle8 = [](const pictures::Bytes &runs) { return pictures::Bmp(16, 16, 8, runs, Greys(), {}, 1); };
    pictures::Bytes cutInRun = rle8(RowRuns(3));
    cutInRun.push_back(16); // a run count without its value
    pictures::Bytes noPalette = rle8(Joined({RowRuns(16), EndOfBitmap()}));
    noPalette.resize(14 + 40 + 8);
    pictures::Bytes topDown = rle8(Joined({RowRuns(16), EndOfBitmap()}));
    const std::int32_t minus16 = -16;
    std::memcpy(topDown.data() + 22, &minus16, 4);
    pictures::Bytes huge = rle8(Joined({RowRuns(1), EndOfBitmap()}));
    const std::int32_t big = 0x7FFFFFFF;
    std::memcpy(huge.data() + 18, &big, 4);
    std::memcpy(huge.data() + 22, &big, 4);
    // An uncompressed header whose row size times its height passes 64 bits: 74 bytes in all.
    pictures::Bytes overflow = pictures::Bmp(1, 1, 24, pictures::Bytes(20, 0));
    std::memcpy(overflow.data() + 18, &big, 4);
    std::memcpy(overflow.data() + 22, &big, 4);
    const std::uint16_t manyBits = 0xFFFF;
    std::memcpy(overflow.data() + 28, &manyBits, 2);
    ASSERT_EQ(overflow.size(), 74u);

    const std::pair<const char *, pictures::Bytes> refused[] = {
        {"cut after five of sixteen rows", rle8(RowRuns(5))},
        {"cut inside a run", cutInRun},
        {"literal past the end of the file", rle8(Joined({RowRuns(2), pictures::Bytes{0, 9, 1, 2, 3}}))},
        {"jump cut short", rle8(Joined({RowRuns(2), pictures::Bytes{0, 2, 3}}))},
        {"colour table cut short", noPalette},
        {"top-down", topDown},
        {"larger than any picture", huge},
        {"run-length 8 with 4 bits", pictures::Bmp(16, 16, 4, Joined({RowRuns(16), EndOfBitmap()}), Greys(), {}, 1)},
        {"row size overflowing", overflow},
    };
    for (const auto &[name, bytes] : refused) {
        EXPECT_EQ(dib.LoadFromFile(Write("bad.bmp", bytes).c_str()), com::E_FAIL) << name;
        EXPECT_EQ(Memory(dib), Rows24()) << name;
    }
}

// The loader reads a file into a buffer of exactly its size, so a decoder that reads one byte
// past the file's end is caught (under the address sanitizer) instead of reading slack.
TEST_F(DibSection, RunLengthBmpsCutAtEveryByteAreRefusedAndNothingIsReadPastTheirEnd)
{
    // Every code: runs, a jump, odd and even literals (the odd one padded), literals past a
    // row's end, ends of line; fewer rows than the height, so only the end code makes it whole.
    const pictures::Bytes rle8 = pictures::Bmp(
        16, 16, 8,
        Joined({Repeat(4, 1), Jump(8, 1), Literal({5, 6, 7}), Literal({1, 2, 3, 4}), EndOfLine(), Repeat(16, 2),
                EndOfLine(), EndOfBitmap()}),
        Greys(), {}, 1);
    // At 4 bits a literal counts pixels, two a byte: three pixels in two bytes, five in three
    // bytes and a pad byte.
    const pictures::Bytes rle4 = pictures::Bmp(
        6, 4, 4,
        Joined({Repeat(6, 0x12), EndOfLine(), pictures::Bytes{0, 3, 0x12, 0x30}, Jump(1, 0),
                pictures::Bytes{0, 5, 0x12, 0x34, 0x50, 0}, EndOfLine(), EndOfBitmap()}),
        Greys(), {}, 2);
    CDIBSection dib;
    ASSERT_EQ(dib.LoadFromFile(Write("rgb.bmp", pictures::Bmp(3, 2, 24, Rows24())).c_str()), com::S_OK);
    for (const pictures::Bytes &whole : {rle8, rle4}) {
        for (std::size_t keep = 0; keep < whole.size(); ++keep) {
            const pictures::Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
            ASSERT_EQ(dib.LoadFromFile(Write("cut.bmp", cut).c_str()), com::E_FAIL) << keep << " of " << whole.size();
            ASSERT_EQ(Memory(dib), Rows24()) << keep;
        }
        CDIBSection loaded;
        EXPECT_EQ(loaded.LoadFromFile(Write("whole.bmp", whole).c_str()), com::S_OK);
    }
}

// ---- bytes after the picture ----

TEST_F(DibSection, FilesWithBytesAfterTheirEndLoadAsWithout)
{
    QImage photo(16, 16, QImage::Format_RGB32);
    photo.fill(0xFF336699);
    ASSERT_TRUE(pictures::Save(photo, m_dir / "photo.jpg", "JPG"));
    QImageWriter progressive(QString::fromStdString((m_dir / "progressive.jpg").string()), "JPG");
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(photo));
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(0x80FF0000);
    ASSERT_TRUE(pictures::Save(picture, m_dir / "picture.png", "PNG"));
    const pictures::Bytes files[] = {
        pictures::ReadFile(m_dir / "photo.jpg"),
        pictures::ReadFile(m_dir / "progressive.jpg"),
        pictures::ReadFile(m_dir / "picture.png"),
        pictures::Gif(2, 2, {0, 0xFFFFFF}, {0, 1, 1, 0}),
        pictures::Bmp(3, 2, 24, Rows24()),
    };
    // What cameras and editors append: another picture's start, text, zeros.
    const pictures::Bytes appended = {0xFF, 0xD8, 0xFF, 0xE1, 'e', 'x', 't', 'r', 'a', 0, 0, 0x3B, 'I', 'E', 'N', 'D'};
    int i = 0;
    for (const pictures::Bytes &file : files) {
        const std::string name = "file" + std::to_string(i++);
        CDIBSection plain, longer;
        ASSERT_EQ(plain.LoadFromFile(Write(name, file).c_str()), com::S_OK) << name;
        ASSERT_EQ(longer.LoadFromFile(Write(name + "_longer", pictures::Joined({file, appended})).c_str()), com::S_OK)
            << name;
        EXPECT_EQ(longer.BitCount(), plain.BitCount()) << name;
        EXPECT_EQ(Memory(longer), Memory(plain)) << name;
    }
}

} // namespace
