// The video format helpers: bitmap headers inside the two format blocks, the frame geometry
// with the published examples, and the slider set-up on controls of the dialog layer.
#include "VideoFormat.h"

#include "FilterTestSupport.h"

#include "dshow/MediaType.h"
#include "win32/Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>

#include <cstdint>
#include <cstring>
#include <functional>

using namespace com;
using namespace dshow;

namespace {

// The block length is given apart from the format type, so a test can pair a format with a block
// that is too short, or with one that belongs to no known format.
CMediaType TypeWithBlock(const GUID &format, ULONG bytes)
{
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&MEDIASUBTYPE_RGB32);
    mt.SetFormatType(&format);
    mt.AllocFormatBuffer(bytes);
    return mt;
}

TEST(GetBitmapInfoHeader, FindsTheHeaderInsideEitherBlock)
{
    // The offset counts bytes from the start of the format block and is compared only where hr is
    // a success code.
    struct Case {
        const GUID *format;
        ULONG bytes;
        HRESULT hr;
        std::size_t offset;
    };
    // VIDEOINFOHEADER has 48 bytes ahead of its 40-byte bitmap header, so 88 bytes suffice and 87
    // do not. VIDEOINFOHEADER2 has 72 ahead, which gives 112 and 111. S_FALSE tells a caller that
    // the header came from the second kind of block. The last row has enough bytes but a format
    // type that names neither block.
    const Case cases[] = {
        {&FORMAT_VideoInfo, 87, VFW_E_INVALIDMEDIATYPE, 0},
        {&FORMAT_VideoInfo, 88, S_OK, 48},
        {&FORMAT_VideoInfo, 1088, S_OK, 48},
        {&FORMAT_VideoInfo2, 111, VFW_E_INVALIDMEDIATYPE, 0},
        {&FORMAT_VideoInfo2, 112, S_FALSE, 72},
        {&MEDIASUBTYPE_RGB32, 112, VFW_E_INVALIDMEDIATYPE, 0},
    };
    for (const Case &c : cases) {
        CMediaType mt = TypeWithBlock(*c.format, c.bytes);
        BITMAPINFOHEADER *bih = nullptr;
        EXPECT_EQ(GetBitmapInfoHeader(&mt, &bih), c.hr) << c.bytes;
        // SUCCEEDED also holds for S_FALSE, so the header position is checked for the second block
        // too.
        if (SUCCEEDED(c.hr))
            EXPECT_EQ(reinterpret_cast<BYTE *>(bih), mt.pbFormat + c.offset) << c.bytes;
        else
            EXPECT_EQ(bih, nullptr);
        // The place for the header may be null; the call then just reports whether the type has
        // one.
        EXPECT_EQ(GetBitmapInfoHeader(&mt, nullptr), c.hr);
    }
    // The block is valid here, so the refusal comes from the major type alone.
    CMediaType audio = TypeWithBlock(FORMAT_VideoInfo, 88);
    audio.majortype = MEDIATYPE_Audio;
    EXPECT_EQ(GetBitmapInfoHeader(&audio, nullptr), VFW_E_INVALIDMEDIATYPE);
    // The format type is set but no block was ever allocated, so the length has to be checked
    // before the header is looked for.
    CMediaType empty(&MEDIATYPE_Video);
    empty.SetFormatType(&FORMAT_VideoInfo);
    EXPECT_EQ(GetBitmapInfoHeader(&empty, nullptr), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(GetBitmapInfoHeader(nullptr, nullptr), E_POINTER);
}

struct GeometryCase {
    const char *name;
    CMediaType type;
    // Copied over the start of the format block before the call. An empty rectangle stands for the
    // whole bitmap.
    RECT source;
    HRESULT hr;
    VIDEOFORMATINFO expected;
};

TEST(GetVideoFormatInfo, PublishedExamples)
{
    const DWORD I420 = MakeFourCC('I', '4', '2', '0');
    // RGB32 at 640 wide gives rows of 640 * 4 = 2560 bytes. Bottom-up, the top row is the last in
    // memory, so the stride is -2560 and the first row lies at 479 * 2560 = 1226240; top-down it
    // is 2560 and 0. I420 is described by its first plane alone: 8 bits, 640 * 480 = 307200 bytes.
    // A source rectangle of 320 x 240 changes width, height and first row (239 * 2560), while
    // stride, bitmap size and image size stay those of the bitmap.
    const GeometryCase cases[] = {
        {"RGB32 bottom-up", MakeVideoType(MEDIASUBTYPE_RGB32, 640, 480, 32), {}, S_OK,
         {32, 640, 480, 640, 480, -2560, 1226240, 1228800}},
        {"RGB32 top-down", MakeVideoType(MEDIASUBTYPE_RGB32, 640, -480, 32), {}, S_OK,
         {32, 640, 480, 640, 480, 2560, 0, 1228800}},
        {"RGB24 odd width", MakeVideoType(MEDIASUBTYPE_RGB24, 101, 10, 24), {}, S_OK,
         {24, 101, 10, 101, 10, -304, 9 * 304, 3040}},
        {"I420", MakeVideoType(MEDIASUBTYPE_I420, 640, 480, 12, false, 0, I420), {}, S_OK,
         {8, 640, 480, 640, 480, 640, 0, 307200}},
        {"source rectangle", MakeVideoType(MEDIASUBTYPE_RGB32, 640, 480, 32), {0, 0, 320, 240}, S_OK,
         {32, 320, 240, 640, 480, -2560, 239 * 2560, 1228800}},
        {"VIDEOINFOHEADER2", MakeVideoType(MEDIASUBTYPE_RGB32, 64, 48, 32, true), {}, S_FALSE,
         {32, 64, 48, 64, 48, -256, 47 * 256, 256 * 48}},
    };
    // Taken by value because the loop writes the source rectangle into the type, and the call
    // itself may change the bitmap header.
    for (GeometryCase c : cases) {
        SCOPED_TRACE(c.name);
        // The source rectangle is the first member of both format blocks, so one copy to the start
        // of the block serves either.
        std::memcpy(c.type.pbFormat, &c.source, sizeof c.source);
        VIDEOFORMATINFO info{};
        ASSERT_EQ(GetVideoFormatInfo(&c.type, &info), c.hr);
        EXPECT_EQ(info.BitCount, c.expected.BitCount);
        EXPECT_EQ(info.Width, c.expected.Width);
        EXPECT_EQ(info.Height, c.expected.Height);
        EXPECT_EQ(info.BitmapWidth, c.expected.BitmapWidth);
        EXPECT_EQ(info.BitmapHeight, c.expected.BitmapHeight);
        EXPECT_EQ(info.Stride, c.expected.Stride);
        EXPECT_EQ(info.FirstRowOffset, c.expected.FirstRowOffset);
        EXPECT_EQ(info.ImageSize, c.expected.ImageSize);
        // The call also writes the bit count back into the type: the I420 type is built with 12
        // bits and must read 8 afterwards.
        EXPECT_EQ(BitmapHeaderOf(c.type)->biBitCount, c.expected.BitCount);
    }
    // 101 pixels of 24 bits take 303 bytes, and rows are padded to a multiple of four, hence 304.
    EXPECT_EQ(BitmapRowBytes(24, 101), 304);

    // A refused type leaves the geometry as it was.
    CMediaType shortBlock = TypeWithBlock(FORMAT_VideoInfo, 87);
    VIDEOFORMATINFO untouched{};
    untouched.Width = 77;
    EXPECT_EQ(GetVideoFormatInfo(&shortBlock, &untouched), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(untouched.Width, 77);
}

// Sizes of frames past 32 bits, and the row arithmetic of hostile headers.
TEST(FrameSizes, WorkedOutInSixtyFourBitsAndRefusedWhenALongCannotCountThem)
{
    const DWORD Yuy2 = MakeFourCC('Y', 'U', 'Y', '2');
    // Edits its own copy of the type and returns it. The header reference points into that copy's
    // format block, so an edit can reach the type, the header and the rest of the block.
    auto spoilt = [](CMediaType mt, const std::function<void(CMediaType &, BITMAPINFOHEADER &)> &fn) {
        fn(mt, *BitmapHeaderOf(mt));
        return mt;
    };
    auto samplesOf = [](ULONG bytes) {
        // The size is captured by value because the returned function outlives this call.
        return [bytes](CMediaType &mt, BITMAPINFOHEADER &) { mt.SetSampleSize(bytes); };
    };
    // The frame size is -1 where the header's dimensions cannot be used. The two results are kept
    // apart because the sample size matters to CheckVideoFrame and the source rectangle to
    // GetVideoFormatInfo, so either can refuse what the other takes.
    struct Case {
        const char *name;
        CMediaType type;
        LONGLONG frame;
        HRESULT check;
        HRESULT info;
    };
    // A 4 x 2 RGB32 frame takes 32 bytes: samples of 64 hold it, samples of 16 do not. In the two
    // huge frames the 4096-byte samples exceed the low 32 bits of the frame size, so a comparison
    // cut to 32 bits would accept them. The widest row is 2147483647 * 65535 bits, rounded up to
    // 4397979400193 groups of four bytes.
    const Case cases[] = {
        {"640 x 480", MakeVideoType(MEDIASUBTYPE_RGB32, 640, 480, 32), 1228800, S_OK, S_OK},
        {"variable size", spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32),
                                 [](CMediaType &mt, BITMAPINFOHEADER &) { mt.SetVariableSize(); }),
         32, S_OK, S_OK},
        {"samples larger than the frame", spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32), samplesOf(64)), 32,
         S_OK, S_OK},
        {"samples smaller than the frame", spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32), samplesOf(16)), 32,
         VFW_E_TYPE_NOT_ACCEPTED, S_OK},
        // 2^37 and 2^33 bytes, whose low 32 bits are 1,024 and 0.
        {"RGB32 64 x 536870916", spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 64, 536870916, 32), samplesOf(4096)),
         137438954496, VFW_E_TYPE_NOT_ACCEPTED, VFW_E_INVALIDMEDIATYPE},
        {"YUY2 64 x 67108864",
         spoilt(MakeVideoType(MEDIASUBTYPE_YUY2, 64, 67108864, 16, false, 0, Yuy2), samplesOf(4096)), 8589934592,
         VFW_E_TYPE_NOT_ACCEPTED, VFW_E_INVALIDMEDIATYPE},
        {"widest row", MakeVideoType(MEDIASUBTYPE_RGB32, INT32_MAX, 1, 0xFFFF), 17591917600772,
         VFW_E_TYPE_NOT_ACCEPTED, VFW_E_INVALIDMEDIATYPE},
        {"negative width",
         spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32), [](CMediaType &, BITMAPINFOHEADER &b) { b.biWidth = -4; }),
         -1, VFW_E_TYPE_NOT_ACCEPTED, VFW_E_INVALIDMEDIATYPE},
        {"height INT_MIN", spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32),
                                  [](CMediaType &, BITMAPINFOHEADER &b) { b.biHeight = INT32_MIN; }),
         -1, VFW_E_TYPE_NOT_ACCEPTED, VFW_E_INVALIDMEDIATYPE},
        // The first row of a bottom-up picture from a source rectangle far below the bitmap.
        {"source bottom INT_MIN", spoilt(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32),
                                         [](CMediaType &mt, BITMAPINFOHEADER &) {
                                             // The frame size does not depend on the source
                                             // rectangle, so CheckVideoFrame still accepts this
                                             // type and the geometry alone is refused.
                                             reinterpret_cast<RECT *>(mt.pbFormat)->bottom = INT32_MIN;
                                         }),
         32, S_OK, VFW_E_INVALIDMEDIATYPE},
    };
    for (const Case &c : cases) {
        // A copy, since the table is const and the helpers take a type they may change.
        CMediaType type = c.type;
        EXPECT_EQ(BitmapFrameBytes(*BitmapHeaderOf(type)), c.frame) << c.name;
        EXPECT_EQ(CheckVideoFrame(&type), c.check) << c.name;
        VIDEOFORMATINFO info{};
        EXPECT_EQ(GetVideoFormatInfo(&type, &info), c.info) << c.name;
        // The size as a long is negative exactly when the frame size is unusable or above
        // INT32_MAX; a sample size that is too small does not make it so.
        EXPECT_EQ(SampleBytesOf(type) < 0, c.frame < 0 || c.frame > INT32_MAX) << c.name;
    }
    // A type without a bitmap header gives the loops nothing to walk: not video, or a format
    // block one byte too short for its header.
    CMediaType audio = MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32);
    audio.majortype = MEDIATYPE_Audio;
    // A missing header is reported here as a type not accepted, not with the invalid-type code of
    // GetBitmapInfoHeader.
    EXPECT_EQ(CheckVideoFrame(&audio), VFW_E_TYPE_NOT_ACCEPTED);
    for (const GUID *format : {&FORMAT_VideoInfo, &FORMAT_VideoInfo2}) {
        CMediaType cut = MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32, format == &FORMAT_VideoInfo2);
        cut.ReallocFormatBuffer(cut.FormatLength() - 1);
        EXPECT_EQ(CheckVideoFrame(&cut), VFW_E_TYPE_NOT_ACCEPTED);
    }
    EXPECT_EQ(CheckVideoFrame(nullptr), E_POINTER);
}

// ---- slider set-up ----

using filter_tests::EnsureApp;

class SliderSetUp : public testing::Test {
protected:
    static constexpr int TrackbarId = 1094;
    static constexpr int UpDownId = 1002;

    void SetUp() override
    {
        // Qt needs its application object before a widget is created, so this comes ahead of the
        // dialog.
        EnsureApp();
        win32::DialogTemplate tpl;
        tpl.id = 100;
        tpl.cx = 200;
        tpl.cy = 50;
        tpl.font = u"MS Shell Dlg";
        tpl.style = win32::WS_CHILD | win32::DS_CONTROL;
        tpl.controls.push_back({win32::ControlKind::Trackbar, TrackbarId, u"", 10, 10, 85, 15, win32::TBS_AUTOTICKS});
        tpl.controls.push_back({win32::ControlKind::Edit, 101, u"", 100, 10, 40, 14, 0});
        // An up-down with UDS_AUTOBUDDY takes the control before it as its buddy, so the edit has
        // to be added first.
        tpl.controls.push_back({win32::ControlKind::UpDown, UpDownId, u"", 140, 10, 12, 14,
                                win32::UDS_SETBUDDYINT | win32::UDS_AUTOBUDDY | win32::UDS_ARROWKEYS});
        m_dlg = win32::CreateDialogIndirectParamW(tpl, nullptr, nullptr, 0);
        ASSERT_NE(m_dlg, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no window
        // to destroy.
        if (m_dlg)
            win32::DestroyWindow(m_dlg);
    }
    long Track(unsigned msg) { return long(win32::SendDlgItemMessageW(m_dlg, TrackbarId, msg, 0, 0)); }

    win32::HWND m_dlg = nullptr;
};

TEST_F(SliderSetUp, TrackbarRangePageTicksAndPosition)
{
    struct Case {
        int min, max, pos, page;
    };
    // The page is a tenth of the span up to 200 and a twentieth above it, rounded down: 200 / 10 =
    // 20, but 201 / 20 = 10 and 255 / 20 = 12. The span counts, not the maximum: 1 to 160 gives
    // 159 / 10 = 15. A span of 5 gives a page of 0.
    const Case cases[] = {{0, 255, 128, 12}, {0, 200, 20, 20}, {0, 201, 5, 10}, {1, 160, 80, 15}, {0, 5, 3, 0},
                          {0, 100, 50, 10}, {0, 30, 15, 3}};
    // The rows share one trackbar, so each set-up must fully replace the range, page and position
    // of the row before.
    for (const Case &c : cases) {
        InitTrackbar(m_dlg, TrackbarId, c.min, c.max, c.pos);
        EXPECT_EQ(Track(win32::TBM_GETRANGEMIN), c.min);
        EXPECT_EQ(Track(win32::TBM_GETRANGEMAX), c.max);
        EXPECT_EQ(Track(win32::TBM_GETPAGESIZE), c.page) << c.min << " to " << c.max;
        EXPECT_EQ(Track(win32::TBM_GETPOS), c.pos);
        auto *slider = qobject_cast<QSlider *>(win32::WidgetOf(win32::GetDlgItem(m_dlg, TrackbarId)));
        ASSERT_NE(slider, nullptr);
        // The tick interval cannot be read through the messages used above, so it is taken from
        // the Qt widget behind the control.
        EXPECT_EQ(slider->tickInterval(), c.page);
    }
}

TEST_F(SliderSetUp, UpDownRangeAndPosition)
{
    InitUpDown(m_dlg, UpDownId, -5, 40, 12);
    // UDM_GETRANGE32 writes through the two pointers. Both start at 0, which is neither limit, so
    // a message that wrote nothing would show.
    int min = 0, max = 0;
    win32::SendDlgItemMessageW(m_dlg, UpDownId, win32::UDM_GETRANGE32, win32::WPARAM(&min), win32::LPARAM(&max));
    EXPECT_EQ(min, -5);
    EXPECT_EQ(max, 40);
    EXPECT_EQ(win32::SendDlgItemMessageW(m_dlg, UpDownId, win32::UDM_GETPOS32, 0, 0), 12);
}

} // namespace
