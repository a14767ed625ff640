// The alpha library as a host meets it: registered into a registry of this test program,
// created by class identifier through the loaded library, connected between the fake source
// and sink and streamed; its settings interface, end-of-stream notice, restart and
// persistence. The filter class linked in directly covers what needs its inner state.
#include "AlphaFilter.h"
#include "AlphaGuids.h"
#include "IAlphaFilter.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Registry.h"
#include "com/Server.h"
#include "com/Stream.h"
#include "com/TaskMem.h"
#include "dshow/TestHost.h"
#include "win32/Dialog.h"
#include "win32/System.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace com;
using namespace dshow;
namespace fs = std::filesystem;

namespace {

const std::string kLibrary = ALPHA_LIBRARY;
// The characters A, Y, U and V with the first in the lowest byte (0x41, 0x59, 0x55, 0x56); it
// stands in biCompression where an ARGB32 type has BI_RGB.
constexpr DWORD FourCCAyuv = 0x56555941;

using filter_tests::EnsureApp;
using filter_tests::Pixels;
using filter_tests::PixelsOf;
using filter_tests::Rgb32;

// Fixture for the tests that reach the filter through class identifiers: the library must be
// registered before CoCreateInstance can find it.
class AlphaLibrary : public filter_tests::TemporaryRegistry {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an
    // unregistered library.
    void SetUp() override { ASSERT_EQ(RegisterServer(kLibrary), S_OK); }

    // Checks with EXPECT because ASSERT returns without a value and does not compile in a function
    // that returns one. After a failed creation the caller gets whatever the failed call left in
    // the pointer.
    static ComPtr<IBaseFilter> CreateAlpha()
    {
        ComPtr<IBaseFilter> filter;
        EXPECT_EQ(CoCreateInstance(CLSID_AlphaFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   filter.PutVoid()),
                  S_OK);
        return filter;
    }
};

// Source -> alpha -> sink in a test graph.
struct Chain : filter_tests::FilterChain {
    Chain(IBaseFilter *filter, const CMediaType &offered) : FilterChain(filter, offered, u"Alpha") {}
    // Asks the filter under test for its settings interface; the returned pointer holds a
    // reference of its own.
    ComPtr<IAlphaFilter> Settings() const { return Query<IAlphaFilter>(IID_IAlphaFilter); }
};

TEST_F(AlphaLibrary, CreatedThroughTheLibraryWithItsInterfacesAndDefaults)
{
    ComPtr<IBaseFilter> filter = CreateAlpha();
    ASSERT_TRUE(filter);
    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_AlphaFilter);

    ComPtr<IAlphaFilter> settings;
    ASSERT_EQ(filter.As(IID_IAlphaFilter, settings), S_OK);
    // 7 is none of the defaults (1, 0, 100 and 0), so a getter that returns S_OK without writing
    // its result is noticed.
    BOOL enabled = 7;
    DWORD tolerance = 7, opacity = 7;
    win32::COLORREF color = 7;
    EXPECT_EQ(settings->GetEnabled(&enabled), S_OK);
    EXPECT_EQ(settings->GetTolerance(&tolerance), S_OK);
    EXPECT_EQ(settings->GetOpacity(&opacity), S_OK);
    EXPECT_EQ(settings->GetTransparentColor(&color), S_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(tolerance, 0u);
    EXPECT_EQ(opacity, 100u);
    EXPECT_EQ(color, 0u);
    // The getters refuse a null result pointer with E_POINTER, as GetPages does further down.
    EXPECT_EQ(settings->GetEnabled(nullptr), E_POINTER);
    EXPECT_EQ(settings->GetTolerance(nullptr), E_POINTER);
    EXPECT_EQ(settings->GetOpacity(nullptr), E_POINTER);
    EXPECT_EQ(settings->GetTransparentColor(nullptr), E_POINTER);

    // Values out of range are refused and leave the old one.
    EXPECT_EQ(settings->SetTolerance(100), S_OK);
    // Tolerance and opacity both run from 0 to 100 with the ends included: 100 and 0 are taken,
    // 101 is refused. The values read back below must be the last accepted ones.
    EXPECT_EQ(settings->SetTolerance(101), E_INVALIDARG);
    EXPECT_EQ(settings->SetOpacity(0), S_OK);
    EXPECT_EQ(settings->SetOpacity(101), E_INVALIDARG);
    EXPECT_EQ(settings->SetTransparentColor(0xFFFFFF), S_OK);
    // A colour has 24 bits: 0xFFFFFF is the largest accepted value, and a bit set in the top byte
    // makes the setter refuse it.
    EXPECT_EQ(settings->SetTransparentColor(0x01000000), E_INVALIDARG);
    // The switch is kept as the number it was given and not reduced to 0 or 1, so -3 is read back
    // as -3.
    EXPECT_EQ(settings->SetEnabled(-3), S_OK);
    settings->GetTolerance(&tolerance);
    settings->GetOpacity(&opacity);
    settings->GetTransparentColor(&color);
    settings->GetEnabled(&enabled);
    EXPECT_EQ(tolerance, 100u);
    EXPECT_EQ(opacity, 0u);
    EXPECT_EQ(color, 0xFFFFFFu);
    EXPECT_EQ(enabled, -3);
    // The window and its message are refused if either is missing: first a message without a
    // window, then a window without a message.
    EXPECT_EQ(settings->SetNotifyWindow(nullptr, 0x8001), E_INVALIDARG);
    EXPECT_EQ(settings->SetNotifyWindow(reinterpret_cast<win32::HWND>(0x10), 0), E_INVALIDARG);
    // Restart needs a connected upstream.
    EXPECT_EQ(settings->Restart(), E_UNEXPECTED);

    ComPtr<win32::ISpecifyPropertyPages> specify;
    ASSERT_EQ(filter.As(win32::IID_ISpecifyPropertyPages, specify), S_OK);
    win32::CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[0], CLSID_AlphaFilterGeneralPage);
    EXPECT_EQ(pages.pElems[1], CLSID_AlphaFilterAboutPage);
    // GetPages allocates the array for its caller, who frees it with the COM task allocator.
    CoTaskMemFree(pages.pElems);
    EXPECT_EQ(specify->GetPages(nullptr), E_POINTER);

    // Every template of the library now makes its object.
    for (const CLSID &page : {CLSID_AlphaFilterGeneralPage, CLSID_AlphaFilterAboutPage}) {
        // Declared inside the loop so that one page object is released before the next is made.
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(page, nullptr, CLSCTX_INPROC_SERVER, win32::IID_IPropertyPage, object.PutVoid()),
                  S_OK);
    }
}

TEST_F(AlphaLibrary, NoFilterWithoutSse2)
{
    // Replaces the processor query while this test runs. For leaf 1 the last register (EDX) has
    // bits 0 to 25 set and bit 26, the SSE2 flag, clear: a processor with SSE but without SSE2.
    win32::ScopedSystemHooks hooks({.cpuid = [](unsigned leaf, unsigned r[4]) {
        r[0] = r[1] = r[2] = 0;
        r[3] = leaf == 1 ? 0x03FFFFFFu : 0;
        return true;
    }});
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(CLSID_AlphaFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.PutVoid()),
              E_NOTIMPL);
    EXPECT_FALSE(filter);
    HRESULT hr = S_OK;
    // The same refusal straight from the class, without the loaded library between: no object, and
    // the reason in hr. The call after it shows that a null hr is accepted too.
    EXPECT_EQ(CAlphaFilter::CreateInstance(nullptr, &hr), nullptr);
    EXPECT_EQ(hr, E_NOTIMPL);
    EXPECT_EQ(CAlphaFilter::CreateInstance(nullptr, nullptr), nullptr);
    // The page needs no processor test.
    ComPtr<IUnknown> page;
    EXPECT_EQ(CoCreateInstance(CLSID_AlphaFilterGeneralPage, nullptr, CLSCTX_INPROC_SERVER, win32::IID_IPropertyPage,
                               page.PutVoid()),
              S_OK);
}

// Four frames go through one running chain with settings changed in between, so each change must
// take effect on the next frame without reconnecting.
TEST_F(AlphaLibrary, StreamsArgb32WithTheKeyColourTransparent)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(4, 1));
    ASSERT_EQ(chain.Connect(), S_OK);
    EXPECT_EQ(chain.OutputType().subtype, MEDIASUBTYPE_ARGB32);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    ComPtr<IAlphaFilter> settings = chain.Settings();

    // With the defaults the key is black, tolerance 0 and opacity 100. The top byte of an input
    // pixel is ignored: 0xFF000000 counts as black and becomes 0, while 0x12345678 becomes
    // 0xFF345678.
    const std::vector<std::uint32_t> frame = {0x00000000, 0xFF000000, 0x00010000, 0x12345678};
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    // A COLORREF has red in its lowest byte, so this is red 0xFF, green 0x80, blue 0, which as a
    // pixel is 0x00FF8000. Reading it in pixel order would key out a blue instead.
    settings->SetTransparentColor(0x000080FF);
    settings->SetTolerance(10);
    // Against the key the first pixel differs by 15, 8 and 20 in red, green and blue and becomes
    // transparent; the second differs by 15, 8 and 26 and stays. The third matches exactly, and
    // black is no longer the key.
    ASSERT_EQ(chain.source->SendFrame(Pixels({0x00F07814, 0x00F0781A, 0xFFFF8000, 0x00000000})), S_OK);
    settings->SetOpacity(50);
    // Opacity 50 gives alpha 0x7F: 50 * 255 / 100 is 127.5, cut to 127. The colour bytes go out
    // unscaled, so white becomes 0x7FFFFFFF.
    ASSERT_EQ(chain.source->SendFrame(Pixels({0x00F07814, 0x00F0781A, 0x00000000, 0x00FFFFFF})), S_OK);
    settings->SetEnabled(FALSE);
    // Switched off, the filter applies neither the key nor the opacity of 50 still set: the four
    // pixels go out with alpha 0xFF.
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);

    const auto &s = chain.sink->Samples();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(PixelsOf(s[0].data), (std::vector<std::uint32_t>{0, 0, 0xFF010000, 0xFF345678}));
    EXPECT_EQ(PixelsOf(s[1].data), (std::vector<std::uint32_t>{0, 0xFFF0781A, 0, 0xFF000000}));
    EXPECT_EQ(PixelsOf(s[2].data), (std::vector<std::uint32_t>{0, 0x7FF0781A, 0x7F000000, 0x7FFFFFFF}));
    EXPECT_EQ(PixelsOf(s[3].data), (std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0xFF010000, 0xFF345678}));
    for (const auto &sample : s)
        EXPECT_EQ(sample.address % 16, 0u);
}

// The sink's refusal of other subtypes drives the choice: the connection must pass over ARGB32 and
// settle on the AYUV type.
TEST_F(AlphaLibrary, StreamsAyuvWhenTheDownstreamTakesOnlyThat)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(4, 2));
    chain.sink->accept = filter_tests::AcceptOnly(MEDIASUBTYPE_AYUV);
    ASSERT_EQ(chain.Connect(), S_OK);
    const CMediaType out = chain.OutputType();
    EXPECT_EQ(out.subtype, MEDIASUBTYPE_AYUV);
    EXPECT_EQ(BitmapHeaderOf(out)->biHeight, 2);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    ComPtr<IAlphaFilter> settings = chain.Settings();
    settings->SetEnabled(FALSE);
    // A bottom-up input: the first memory row is the bottom picture row; AYUV goes out top-down.
    const std::vector<std::uint32_t> frame = {0x00808080, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                              0x00000000, 0x00FFFFFF, 0x00FF0000, 0x0000FF00};
    // Output pixels are alpha, Y, U, V from the top byte down. The second memory row comes out
    // first: black is 0xFF108080 (Y 16, U and V 128) and white 0xFFE98080.
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    settings->SetEnabled(TRUE);
    settings->SetOpacity(50);
    // The key is still the default black. A keyed pixel keeps its Y, U and V and loses only its
    // alpha (0x00108080), unlike ARGB32, where the whole pixel becomes 0. The other pixels get
    // 0x7F.
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    const auto &s = chain.sink->Samples();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(PixelsOf(s[0].data), (std::vector<std::uint32_t>{0xFF108080, 0xFFE98080, 0xFF515BEF, 0xFF903623,
                                                                0xFF7C8180, 0xFF515BEF, 0xFF903623, 0xFF28EF6E}));
    EXPECT_EQ(PixelsOf(s[1].data), (std::vector<std::uint32_t>{0x00108080, 0x7FE98080, 0x7F515BEF, 0x7F903623,
                                                                0x7F7C8180, 0x7F515BEF, 0x7F903623, 0x7F28EF6E}));
}

TEST_F(AlphaLibrary, OutputTypesOfATopDownInput)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(640, -480));
    // The output types are derived from the connected input type, so the input is connected first;
    // without it GetMediaType returns E_UNEXPECTED. The output stays unconnected here.
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(FindPinByDirection(alpha.Get(), PINDIR_OUTPUT)->EnumMediaTypes(types.Put()), S_OK);
    AM_MEDIA_TYPE *mt[2] = {};
    ULONG n = 0;
    // Both types are fetched in one call and then belong to the test, which frees them with
    // DeleteMediaType below.
    ASSERT_EQ(types->Next(2, mt, &n), S_OK);
    ASSERT_EQ(n, 2u);

    const auto *argb = reinterpret_cast<const VIDEOINFOHEADER *>(mt[0]->pbFormat);
    EXPECT_EQ(mt[0]->subtype, MEDIASUBTYPE_ARGB32);
    // ARGB32 keeps the sign of the input height, in the bitmap and in both rectangles. The size is
    // computed from its magnitude: 640 * 480 * 4 = 1228800.
    EXPECT_EQ(argb->bmiHeader.biHeight, -480);
    EXPECT_EQ(argb->bmiHeader.biBitCount, 32);
    EXPECT_EQ(argb->bmiHeader.biCompression, BI_RGB);
    EXPECT_EQ(argb->bmiHeader.biSizeImage, 1228800u);
    EXPECT_EQ(argb->rcSource.right, 640);
    EXPECT_EQ(argb->rcSource.bottom, -480);
    EXPECT_EQ(argb->rcTarget.bottom, -480);
    EXPECT_TRUE(mt[0]->bFixedSizeSamples);
    EXPECT_EQ(mt[0]->lSampleSize, 1228800u);
    EXPECT_FALSE(mt[0]->bTemporalCompression);

    const auto *ayuv = reinterpret_cast<const VIDEOINFOHEADER *>(mt[1]->pbFormat);
    EXPECT_EQ(mt[1]->subtype, MEDIASUBTYPE_AYUV);
    // AYUV rows run top-down under a positive height, so the input's -480 turns into 480 here and
    // in the rectangles.
    EXPECT_EQ(ayuv->bmiHeader.biHeight, 480);
    EXPECT_EQ(ayuv->bmiHeader.biCompression, FourCCAyuv);
    EXPECT_EQ(ayuv->bmiHeader.biSizeImage, 1228800u);
    EXPECT_EQ(ayuv->rcSource.bottom, 480);
    EXPECT_EQ(ayuv->rcTarget.right, 640);
    EXPECT_EQ(mt[1]->lSampleSize, 1228800u);
    DeleteMediaType(mt[0]);
    DeleteMediaType(mt[1]);
    AM_MEDIA_TYPE *more = nullptr;
    // ARGB32 and AYUV are the whole list, in that order of preference; a third request finds
    // nothing.
    EXPECT_EQ(types->Next(1, &more, &n), S_FALSE);
}

TEST_F(AlphaLibrary, FormatChangeWhileConnectedGoesDownstreamAsArgb32)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(8, 2));
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    const std::vector<std::uint32_t> frame = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<std::uint32_t> expected(frame.size());
    // What the default settings make of the frame: the zero pixel equals the black key and becomes
    // 0, the others get alpha 0xFF.
    for (std::size_t i = 0; i < frame.size(); ++i)
        expected[i] = frame[i] ? 0xFF000000 | frame[i] : 0;

    // A larger frame than the connected output holds is refused; a smaller one is taken.
    EXPECT_EQ(chain.source->ChangeFormat(Rgb32(16, 2)), VFW_E_TYPE_NOT_ACCEPTED);
    // The accepted frame needs 4 * 2 * 4 = 32 bytes, where the connected output holds 8 * 2 * 4 =
    // 64. The changed height sign and frame duration (400000 units of 100 ns, 40 ms) make the new
    // type recognisable downstream.
    ASSERT_EQ(chain.source->ChangeFormat(MakeVideoType(MEDIASUBTYPE_RGB32, 4, -2, 32, false, 400000)), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels({0, 1, 2, 3, 4, 5, 6, 7})), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels({0, 1, 2, 3, 4, 5, 6, 7})), S_OK);
    const auto &samples = chain.sink->Samples();
    ASSERT_EQ(samples.size(), 2u);
    // The new type travels on the first sample after the change and not on the second, so a sink
    // has to take it from that sample.
    ASSERT_TRUE(samples[0].mediaType);
    EXPECT_EQ(samples[0].mediaType->subtype, MEDIASUBTYPE_ARGB32);
    const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(samples[0].mediaType->pbFormat);
    EXPECT_EQ(vih->AvgTimePerFrame, 400000);
    EXPECT_EQ(vih->bmiHeader.biWidth, 4);
    EXPECT_EQ(vih->bmiHeader.biHeight, -2);
    EXPECT_FALSE(samples[1].mediaType);
    for (const auto &s : samples)
        EXPECT_EQ(PixelsOf(s.data), std::vector<std::uint32_t>(expected.begin(), expected.begin() + 8));
}

TEST_F(AlphaLibrary, FormatChangeWhileConnectedAsAyuvStaysAyuv)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(8, 2));
    chain.sink->accept = filter_tests::AcceptOnly(MEDIASUBTYPE_AYUV);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.OutputType().subtype, MEDIASUBTYPE_AYUV);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    chain.Settings()->SetEnabled(FALSE);

    // Half the connected width, still bottom-up. The duration of 400000 shows that the type on the
    // sample came from this change and not from the original connection.
    ASSERT_EQ(chain.source->ChangeFormat(MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32, false, 400000)), S_OK);
    const std::vector<std::uint32_t> frame = {0x00808080, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                              0x00000000, 0x00FFFFFF, 0x00FF0000, 0x0000FF00};
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    const auto &s = chain.sink->Samples();
    ASSERT_EQ(s.size(), 2u);
    ASSERT_TRUE(s[0].mediaType);
    EXPECT_EQ(s[0].mediaType->subtype, MEDIASUBTYPE_AYUV);
    const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(s[0].mediaType->pbFormat);
    EXPECT_EQ(vih->AvgTimePerFrame, 400000);
    EXPECT_EQ(vih->bmiHeader.biWidth, 4);
    EXPECT_EQ(vih->bmiHeader.biHeight, 2);
    // The change must not bring the output back to ARGB32, the type it offers first, since this
    // sink does not accept it.
    EXPECT_EQ(chain.OutputType().subtype, MEDIASUBTYPE_AYUV);
    EXPECT_FALSE(s[1].mediaType);
    // Eight pixels with no gaps: the rows follow the new width of 4 and not the 8 of the original
    // connection. The values are those of the same picture in the AYUV streaming test.
    const std::vector<std::uint32_t> ayuv = {0xFF108080, 0xFFE98080, 0xFF515BEF, 0xFF903623,
                                             0xFF7C8180, 0xFF515BEF, 0xFF903623, 0xFF28EF6E};
    for (const auto &sample : s)
        EXPECT_EQ(PixelsOf(sample.data), ayuv);
}

TEST_F(AlphaLibrary, AyuvIntoAWiderOutputBitmapKeepsItsRowsApart)
{
    // Straight into the sink's buffer, and through the scratch frame when the sink's buffers
    // are off the 16-byte alignment: the margins are zero either way.
    for (const LONG dataOffset : {0, 4}) {
        SCOPED_TRACE(dataOffset);
        ComPtr<IBaseFilter> alpha = CreateAlpha();
        Chain chain(alpha.Get(), Rgb32(8, 2));
        // Set before the output is connected, because the buffers are agreed on during that
        // connection.
        chain.sink->allocatorRules = AllocatorRules{.dataOffset = dataOffset};
        ASSERT_EQ(chain.ConnectInput(), S_OK);
        // 12 pixels a row downstream: each 8-pixel row starts 48 bytes after the one before.
        const CMediaType wide = MakeVideoType(MEDIASUBTYPE_AYUV, 12, 2, 32, false, 0, FourCCAyuv);
        // Proposes the wide type itself instead of leaving the choice to the filter's own list.
        // The picture stays 8 x 2 while the output bitmap is 12 x 2, leaving 4 margin pixels a
        // row.
        ASSERT_EQ(chain.ConnectOutput(&wide), S_OK);
        ASSERT_EQ(chain.graph->Run(), S_OK);
        chain.Settings()->SetEnabled(FALSE);
        // Bottom-up input: the bottom row is white, the top row black.
        std::vector<std::uint32_t> frame(8, 0x00FFFFFF);
        frame.resize(16, 0x00000000);
        // 24 pixels of 4 bytes are one whole output frame. Old contents in a reused block of that
        // size would show up in the margins, so these cannot pass just because new memory happened
        // to be zero.
        filter_tests::LeaveFreedBlocksFilled(24 * 4);
        ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
        ASSERT_EQ(chain.sink->Samples().size(), 1u);
        // Confirms that the sink's buffer really has the intended offset; without that the second
        // round could silently repeat the aligned case.
        EXPECT_EQ(chain.sink->Samples()[0].address % 16, std::uintptr_t(dataOffset));
        const std::vector<std::uint32_t> out = PixelsOf(chain.sink->Samples()[0].data);
        ASSERT_EQ(out.size(), 24u);
        // Expected layout by index: 0 to 7 the top row, 8 to 11 its margin, 12 to 19 the bottom
        // row, 20 to 23 its margin. Zero margins differ from black, which is 0xFF108080.
        const std::vector<std::uint32_t> black(8, 0xFF108080), white(8, 0xFFE98080), margin(4, 0);
        EXPECT_EQ(std::vector<std::uint32_t>(out.begin(), out.begin() + 8), black);
        EXPECT_EQ(std::vector<std::uint32_t>(out.begin() + 8, out.begin() + 12), margin);
        EXPECT_EQ(std::vector<std::uint32_t>(out.begin() + 12, out.begin() + 20), white);
        EXPECT_EQ(std::vector<std::uint32_t>(out.begin() + 20, out.end()), margin);
    }
}

// 642 pixels are 2568 bytes a row, which is 160 units of 16 bytes and 8 bytes over.
TEST_F(AlphaLibrary, AnInputWhoseRowsAreNotWholeSixteenByteUnitsCannotConnect)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(642, 480));
    // Compared with S_OK only, so the test does not depend on which error the failed connection
    // reports.
    EXPECT_NE(chain.ConnectInput(), S_OK);
    EXPECT_FALSE(FindPinByDirection(chain.source.Get(), PINDIR_OUTPUT)->ConnectedTo(nullptr) == S_OK);
}

// A window with a procedure that records what is posted to it.
struct PostedMessage {
    win32::UINT message;
    win32::WPARAM wParam;
    win32::LPARAM lParam;
};
// Global because the window procedure is a plain function and carries no state of its own. A test
// that uses the list clears it first.
std::vector<PostedMessage> g_posted;
// Called from within the procedure for each recorded message; empty means record only. It outlives
// the test that sets it, so that test sets it back to null.
std::function<void(const PostedMessage &)> g_onPosted;

// Keeps messages from WM_USER upwards, which leaves out the system's own dialog messages such as
// WM_INITDIALOG and makes the count of entries meaningful.
win32::INT_PTR RecordingProc(win32::HWND, win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp)
{
    if (msg >= win32::WM_USER) {
        // Recorded before the callback runs, which then gets a reference into the vector. A
        // callback that causes another message to be recorded must not use its reference
        // afterwards, since the vector may have moved.
        g_posted.push_back({msg, wp, lp});
        if (g_onPosted)
            g_onPosted(g_posted.back());
    }
    return TRUE;
}

// A small modeless dialog served by RecordingProc; the caller destroys it.
win32::HWND NotifyWindow()
{
    win32::DialogTemplate tpl;
    tpl.cx = 10;
    tpl.cy = 10;
    return win32::CreateDialogIndirectParamW(tpl, nullptr, RecordingProc, 0);
}

TEST_F(AlphaLibrary, EndOfStreamPostsToTheNotifyWindowInsteadOfEndingTheStream)
{
    // The window and the delivery of posted messages need the Qt application object.
    EnsureApp();
    g_posted.clear();
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    Chain chain(alpha.Get(), Rgb32(4, 1));
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    ComPtr<IAlphaFilter> settings = chain.Settings();

    // Without a window the end of the stream goes downstream.
    ASSERT_EQ(chain.source->SendEndOfStream(), S_OK);
    // The sink's count runs on over the stop and run below, so the later checks for 1 mean that no
    // further end of stream reached it.
    EXPECT_EQ(chain.sink->EndOfStreamCount(), 1);
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);

    win32::HWND window = NotifyWindow();
    ASSERT_NE(window, nullptr);
    const win32::UINT message = win32::WM_USER + 42;
    ASSERT_EQ(settings->SetNotifyWindow(window, message), S_OK);
    // The host restarts the source when the message comes, as a looping player does.
    g_onPosted = [](const PostedMessage &m) { reinterpret_cast<IAlphaFilter *>(m.lParam)->Restart(); };

    // The stop time of 10000000 is what the restart must continue from.
    ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4}), AM_STREAM_MEDIA, 9600000, 10000000), S_OK);
    // From the streaming thread, as a real source ends its stream.
    std::thread streaming([&] { EXPECT_EQ(chain.source->SendEndOfStream(), S_OK); });
    // Joined before anything is checked, so the post has been made by then. The message still
    // waits, because this thread has not run its event loop.
    streaming.join();
    EXPECT_TRUE(g_posted.empty()); // posted, not sent
    // Delivers the message: RecordingProc stores it and the callback calls Restart on this thread,
    // which makes the one seek checked below.
    QCoreApplication::processEvents();
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].message, message);
    EXPECT_EQ(g_posted[0].wParam, 0u);
    // The message carries the settings interface pointer itself, which is what lets the callback
    // cast lParam back and call Restart on it.
    EXPECT_EQ(g_posted[0].lParam, reinterpret_cast<win32::LPARAM>(settings.Get()));
    EXPECT_EQ(chain.sink->EndOfStreamCount(), 1);
    ASSERT_EQ(chain.source->SeekCalls().size(), 1u);
    // Restart seeks the source to absolute position 0 and leaves the stop position as it was.
    EXPECT_EQ(chain.source->SeekCalls()[0].current, 0);
    EXPECT_EQ(chain.source->SeekCalls()[0].currentFlags, AM_SEEKING_AbsolutePositioning);
    EXPECT_EQ(chain.source->SeekCalls()[0].stopFlags, AM_SEEKING_NoPositioning);
    // The frames after the restart go on from the last stop time.
    ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4}), AM_STREAM_MEDIA, 0, 400000), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 2u);
    EXPECT_EQ(chain.sink->Samples()[1].start, 10000000);
    EXPECT_EQ(chain.sink->Samples()[1].stop, 10400000);
    g_onPosted = nullptr;

    // A window that is gone: nothing arrives, and still no end of stream downstream.
    win32::DestroyWindow(window);
    ASSERT_EQ(chain.source->SendEndOfStream(), S_OK);
    QCoreApplication::processEvents();
    EXPECT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(chain.sink->EndOfStreamCount(), 1);
}

// The saved form is five 4-byte little-endian fields, 20 bytes in all: version, switch, tolerance,
// opacity and colour.
TEST_F(AlphaLibrary, PersistsItsFourSettingsAsVersionOne)
{
    ComPtr<IBaseFilter> alpha = CreateAlpha();
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(alpha.As(IID_IPersistStream, persist), S_OK);
    ComPtr<IAlphaFilter> settings;
    ASSERT_EQ(alpha.As(IID_IAlphaFilter, settings), S_OK);

    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_AlphaFilter);
    ULONGLONG size = 0;
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_POINTER);

    settings->SetEnabled(FALSE);
    settings->SetTolerance(10);
    settings->SetOpacity(50);
    settings->SetTransparentColor(0x000080FF);
    EXPECT_EQ(persist->IsDirty(), S_FALSE); // the setters do not mark the filter dirty
    auto saved = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    // The second argument decides the dirty flag outright: FALSE leaves the filter dirty even
    // though it was clean before the save, TRUE leaves it clean.
    EXPECT_EQ(persist->Save(saved.Get(), FALSE), S_OK);
    EXPECT_EQ(saved->Bytes(), (std::vector<BYTE>{1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 50, 0, 0, 0, 0xFF, 0x80, 0, 0}));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    saved->Rewind();
    EXPECT_EQ(persist->Save(saved.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Makes the filter dirty again, so that the next check shows Load clearing the flag.
    EXPECT_EQ(persist->Save(saved.Get(), FALSE), S_OK);

    // Loading clears the dirty flag; tolerance and opacity are clamped as signed values,
    // the switch and the colour are taken as they come.
    auto odd = ComPtr<MemoryStream>::Attach(
        MemoryStream::Create({1, 0, 0, 0, 5, 0, 0, 0, 150, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44}));
    // Tolerance 150 is clamped to 100. Opacity 0xFFFFFFFB is -5 as a signed value and becomes 0;
    // clamped as unsigned it would be 100. The colour 0x44332211 gets in although
    // SetTransparentColor refuses values above 0xFFFFFF.
    EXPECT_EQ(persist->Load(odd.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    BOOL enabled = 0;
    DWORD tolerance = 0, opacity = 0;
    win32::COLORREF color = 0;
    settings->GetEnabled(&enabled);
    settings->GetTolerance(&tolerance);
    settings->GetOpacity(&opacity);
    settings->GetTransparentColor(&color);
    EXPECT_EQ(enabled, 5);
    EXPECT_EQ(tolerance, 100u);
    EXPECT_EQ(opacity, 0u);
    EXPECT_EQ(color, 0x44332211u);

    // Puts back tolerance 10 and the earlier colour; the refused streams below are measured
    // against this state.
    saved->Rewind();
    EXPECT_EQ(persist->Load(saved.Get()), S_OK);
    settings->GetTolerance(&tolerance);
    settings->GetTransparentColor(&color);
    EXPECT_EQ(tolerance, 10u);
    EXPECT_EQ(color, 0x000080FFu);

    // Another version, a stream that ends early and failing reads keep the settings.
    struct Refused {
        std::vector<BYTE> bytes;
        HRESULT hr;
    };
    // The version 2 stream has its full length, so the version alone refuses it. The 14 bytes end
    // inside opacity, after a complete tolerance of 1; a loader that stored fields as it read them
    // would leave 1 instead of 10.
    const Refused refused[] = {
        {{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, MakeHResult(0x8004022F)},
        {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, VFW_E_INVALID_FILE_FORMAT},
        {{1, 0}, VFW_E_INVALID_FILE_FORMAT},
    };
    for (const Refused &r : refused) {
        auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create(r.bytes));
        EXPECT_EQ(persist->Load(stream.Get()), r.hr) << r.bytes.size() << " bytes";
        settings->GetTolerance(&tolerance);
        EXPECT_EQ(tolerance, 10u);
    }
    auto faulty = ComPtr<MemoryStream>::Attach(
        MemoryStream::Create({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // Reads fail once the 4 bytes of the version are through. The stream's own error must come
    // back, not the file format error that a short stream gives.
    faulty->FailReadsAfter(4);
    EXPECT_EQ(persist->Load(faulty.Get()), STG_E_READFAULT);
    settings->GetTolerance(&tolerance);
    EXPECT_EQ(tolerance, 10u);
    auto full = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    // The same for saving: a write error after the first 4 bytes reaches the caller.
    full->FailWritesAfter(4);
    EXPECT_EQ(persist->Save(full.Get(), TRUE), STG_E_WRITEFAULT);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
}

// ---- the filter class itself ----

struct Direct {
    // Makes the filter without the registry or the loaded library, which gives access to members
    // outside its interfaces. Takes a reference that the destructor gives back.
    Direct()
    {
        HRESULT hr = S_OK;
        filter = static_cast<CAlphaFilter *>(CAlphaFilter::CreateInstance(nullptr, &hr));
        EXPECT_EQ(hr, S_OK);
        filter->NonDelegatingAddRef();
    }
    ~Direct() { filter->NonDelegatingRelease(); }
    // Picks the IBaseFilter base of the class, the pointer a Chain needs.
    IBaseFilter *Base() const { return static_cast<IBaseFilter *>(filter); }
    CAlphaFilter *filter;
};

// A video type with a source rectangle of its own.
CMediaType WithSource(CMediaType mt, LONG right, LONG bottom)
{
    // Edits the format block of the by-value parameter, which is then returned, so the bitmap
    // header and the visible rectangle can disagree.
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(mt.pbFormat);
    vih->rcSource = {0, 0, right, bottom};
    return mt;
}

TEST(AlphaFilterClass, MediaTypePositionsAndTheFormatsItCanSet)
{
    Direct d;
    CMediaType mt;
    // Positions below 0 and past the two types are told apart by their codes. The valid positions
    // 0 and 1 fail as well while no input is connected.
    EXPECT_EQ(d.filter->GetMediaType(-1, &mt), E_INVALIDARG);
    EXPECT_EQ(d.filter->GetMediaType(2, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(d.filter->GetMediaType(0, &mt), E_UNEXPECTED);
    EXPECT_EQ(d.filter->GetMediaType(1, &mt), E_UNEXPECTED);
    EXPECT_EQ(d.filter->SetMediaType(PINDIR_INPUT, nullptr), E_POINTER);
    EXPECT_EQ(d.filter->NonDelegatingQueryInterface(IID_IAlphaFilter, nullptr), E_POINTER);

    struct SetCase {
        const char *name;
        CMediaType type;
        HRESULT hr;
    };
    // A valid video type with just the major type changed, so nothing else can be the cause of its
    // refusal.
    CMediaType audio = Rgb32(640, 480);
    audio.majortype = MEDIATYPE_Audio;
    // 640 pixels are 2560 bytes, 160 whole units of 16; 642 give 2568 and 2 give 8. In 24 bits, 16
    // pixels are 48 bytes, whole units but less than the 64 read. 656 pixels are whole units too,
    // so that case fails on the bitmap width alone. 2^30 pixels times 4 bytes is 2^32, which wraps
    // to 0 in 32 bits, and INT_MIN has no positive counterpart.
    const SetCase cases[] = {
        {"640 wide", Rgb32(640, 480), S_OK},
        {"top-down", Rgb32(640, -480), S_OK},
        {"642 wide", Rgb32(642, 480), E_INVALIDARG},
        {"2 wide", Rgb32(2, 2), E_INVALIDARG},
        {"not video", audio, VFW_E_INVALIDMEDIATYPE},
        // Rows that are not whole 16-byte units behind a visible width that is.
        {"bitmap wider than its source", WithSource(Rgb32(642, 480), 640, 480), E_INVALIDARG},
        // 24-bit pixels called RGB32: the rows are shorter than the loops read.
        {"24 bits", MakeVideoType(MEDIASUBTYPE_RGB32, 16, 4, 24), E_INVALIDARG},
        // Bottom-up rows walked from a shorter visible height would start outside the bitmap.
        {"bottom-up, shorter source", WithSource(Rgb32(640, 480), 640, 240), E_INVALIDARG},
        {"top-down, shorter source", WithSource(Rgb32(640, -480), 640, 240), S_OK},
        {"visible width wider than the bitmap", WithSource(Rgb32(640, 480), 656, 480), E_INVALIDARG},
        // Geometry whose products pass 32 bits is no format the loops can walk.
        {"visible width of 2^30", WithSource(Rgb32(640, 480), 0x40000000, 480), E_INVALIDARG},
        {"visible height INT_MIN", WithSource(Rgb32(640, 480), 640, INT32_MIN), VFW_E_INVALIDMEDIATYPE},
    };
    // One filter object takes all the cases in turn, so a refused type must not affect the next
    // one. Both directions apply the same rules.
    for (const SetCase &c : cases) {
        EXPECT_EQ(d.filter->SetMediaType(PINDIR_INPUT, &c.type), c.hr) << c.name;
        EXPECT_EQ(d.filter->SetMediaType(PINDIR_OUTPUT, &c.type), c.hr) << c.name;
    }
}

TEST(AlphaFilterClass, CheckInputTypeAndCheckTransform)
{
    Direct d;
    const CMediaType rgb32 = Rgb32(640, 480);
    const CMediaType argb = MakeVideoType(MEDIASUBTYPE_ARGB32, 640, 480, 32);
    const CMediaType ayuv = MakeVideoType(MEDIASUBTYPE_AYUV, 640, 480, 32, false, 0, FourCCAyuv);
    const CMediaType rgb24 = MakeVideoType(MEDIASUBTYPE_RGB24, 640, 480, 24);
    EXPECT_EQ(d.filter->CheckInputType(&rgb32), S_OK);
    // ARGB32 has the same pixel size as RGB32 and is still refused as input: the subtype decides,
    // not the layout.
    EXPECT_EQ(d.filter->CheckInputType(&argb), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(d.filter->CheckInputType(&rgb24), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(d.filter->CheckInputType(nullptr), E_POINTER);

    struct TransformCase {
        const char *name;
        CMediaType in, out;
        HRESULT hr;
    };
    // The output may be larger than the input or run the other way up, but not smaller in either
    // direction. 24-bit ARGB32 has the right frame size, yet its rows are 1920 bytes where the
    // input's are 2560.
    const TransformCase cases[] = {
        {"to ARGB32", rgb32, argb, S_OK},
        {"to AYUV", rgb32, ayuv, S_OK},
        {"to top-down ARGB32", rgb32, MakeVideoType(MEDIASUBTYPE_ARGB32, 640, -480, 32), S_OK},
        {"to a larger frame", rgb32, MakeVideoType(MEDIASUBTYPE_ARGB32, 800, 600, 32), S_OK},
        {"to RGB32", rgb32, rgb32, VFW_E_TYPE_NOT_ACCEPTED},
        {"from ARGB32", argb, argb, VFW_E_TYPE_NOT_ACCEPTED},
        // Both routines write the input's rows: a smaller output cannot take them.
        {"to a narrower frame", rgb32, MakeVideoType(MEDIASUBTYPE_ARGB32, 320, 480, 32), VFW_E_TYPE_NOT_ACCEPTED},
        {"to a lower AYUV frame", rgb32, MakeVideoType(MEDIASUBTYPE_AYUV, 640, 240, 32, false, 0, FourCCAyuv),
         VFW_E_TYPE_NOT_ACCEPTED},
        {"to 24-bit ARGB32", rgb32, MakeVideoType(MEDIASUBTYPE_ARGB32, 640, 480, 24), VFW_E_TYPE_NOT_ACCEPTED},
    };
    for (const TransformCase &c : cases)
        EXPECT_EQ(d.filter->CheckTransform(&c.in, &c.out), c.hr) << c.name;
    EXPECT_EQ(d.filter->CheckTransform(nullptr, &argb), E_POINTER);
    EXPECT_EQ(d.filter->CheckTransform(&rgb32, nullptr), E_POINTER);
}

// Takes a buffer from a committed allocator. It goes back when the last reference is released, so
// the caller must let go of the sample before the allocator is done with.
ComPtr<IMediaSample> Sample(IMemAllocator *allocator)
{
    ComPtr<IMediaSample> s;
    EXPECT_EQ(allocator->GetBuffer(s.Put(), nullptr, nullptr, 0), S_OK);
    return s;
}

// The filter class, connected and running with 4 x 1 frames.
class RunningFilter : public testing::Test {
protected:
    // The settings interface is fetched once the chain is running; a failed connection ends the
    // set-up and the test body is skipped.
    void SetUp() override
    {
        ASSERT_EQ(chain.Connect(), S_OK);
        ASSERT_EQ(chain.graph->Run(), S_OK);
        settings = chain.Settings();
    }
    // Declared before the chain, which is built from it. Members are destroyed in reverse order,
    // so the chain and the settings pointer are gone before Direct gives up its reference.
    Direct d;
    Chain chain{d.Base(), Rgb32(4, 1)};
    ComPtr<IAlphaFilter> settings;
};

TEST_F(RunningFilter, RestartMovesTheTimesOnFromTheLastStop)
{
    const auto frame = Pixels({1, 2, 3, 4});

    ASSERT_EQ(chain.source->SendFrame(frame, AM_STREAM_MEDIA, 9600000, 10000000), S_OK);
    // The last stop time is the one sent downstream. Restart copies it into the offset, and the
    // offset is then added to the times of later samples.
    EXPECT_EQ(d.filter->LastStop(), 10000000);
    EXPECT_EQ(d.filter->TimeOffset(), 0);
    ASSERT_EQ(settings->Restart(), S_OK);
    EXPECT_EQ(d.filter->TimeOffset(), 10000000);
    ASSERT_EQ(chain.source->SendFrame(frame, AM_STREAM_MEDIA, 0, 400000), S_OK);

    // A sample with a start time only goes out unchanged and leaves the last stop time.
    ComPtr<IMediaSample> startOnly;
    ASSERT_EQ(chain.source->GetFrameBuffer(startOnly.Put()), S_OK);
    REFERENCE_TIME start = 500000;
    startOnly->SetTime(&start, nullptr);
    // One 4 x 1 frame of 4 bytes a pixel.
    startOnly->SetActualDataLength(16);
    ASSERT_EQ(chain.source->SendSample(startOnly.Get()), S_OK);
    // Gives the buffer back, so that later frames do not have to wait for it.
    startOnly.Reset();
    EXPECT_EQ(d.filter->LastStop(), 10400000);

    const auto &s = chain.sink->Samples();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].start, 9600000);
    EXPECT_EQ(s[0].stop, 10000000);
    EXPECT_EQ(s[1].start, 10000000);
    EXPECT_EQ(s[1].stop, 10400000);
    // The offset is 10000000 by now, yet this start went out as 500000: without a stop time no
    // shift is made.
    EXPECT_EQ(s[2].start, 500000);

    // Stopping and running again keeps the offset; a second restart adds up.
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    // 400000 plus the kept offset of 10000000 gives the start of 10400000; the stop of 10800000
    // becomes the new last stop time.
    ASSERT_EQ(chain.source->SendFrame(frame, AM_STREAM_MEDIA, 400000, 800000), S_OK);
    EXPECT_EQ(s.back().start, 10400000);
    // The offset becomes 10800000. The last stop already contains the earlier offset, so it
    // replaces the old value and is not added to it.
    ASSERT_EQ(settings->Restart(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(frame, AM_STREAM_MEDIA, 0, 400000), S_OK);
    EXPECT_EQ(s.back().start, 10800000);
    EXPECT_EQ(s.back().stop, 11200000);

    // Media times move by the same offset.
    auto allocator = ComPtr<TestAllocator>::Attach(TestAllocator::Create());
    // Two buffers of 64 bytes on 16-byte boundaries: input and output sample are held at the same
    // time, and with one buffer the second request would wait for the first.
    ALLOCATOR_PROPERTIES request{2, 64, 16, 0}, actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    {
        // The inner scope releases both samples before the allocator is decommitted.
        ComPtr<IMediaSample> in = Sample(allocator.Get()), out = Sample(allocator.Get());
        REFERENCE_TIME t0 = 0, t1 = 400000;
        LONGLONG m0 = 5, m1 = 6;
        in->SetTime(&t0, &t1);
        in->SetMediaTime(&m0, &m1);
        // Called directly, past the pins, because the times of the output sample are all that is
        // checked here.
        ASSERT_EQ(d.filter->Transform(in.Get(), out.Get()), S_OK);
        REFERENCE_TIME o0 = 0, o1 = 0;
        ASSERT_EQ(out->GetTime(&o0, &o1), S_OK);
        EXPECT_EQ(o0, 10800000);
        EXPECT_EQ(o1, 11200000);
        LONGLONG n0 = 0, n1 = 0;
        ASSERT_EQ(out->GetMediaTime(&n0, &n1), S_OK);
        // Media times are plain numbers and are shifted by the same 10800000: 5 and 6 become
        // 10800005 and 10800006.
        EXPECT_EQ(n0, 10800005);
        EXPECT_EQ(n1, 10800006);
    }
    allocator->Decommit();
}

TEST_F(RunningFilter, RestartFailuresKeepTheOffset)
{
    ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4}), AM_STREAM_MEDIA, 0, 400000), S_OK);

    // The source receives the seek and refuses it, so one call is counted. Restart passes the
    // error on, and the offset may move only after a successful seek.
    chain.source->seekResult = E_FAIL;
    EXPECT_EQ(settings->Restart(), E_FAIL);
    EXPECT_EQ(chain.source->SeekCalls().size(), 1u);
    EXPECT_EQ(d.filter->TimeOffset(), 0);
    chain.source->seekResult = S_OK;
    // Now the source offers no seeking interface at all: Restart fails before a seek is made and
    // the count stays at 1.
    chain.source->withSeeking = false;
    EXPECT_EQ(settings->Restart(), E_NOINTERFACE);
    EXPECT_EQ(chain.source->SeekCalls().size(), 1u);
    EXPECT_EQ(d.filter->TimeOffset(), 0);
    // The last stop is 400000 here. Had a failed restart taken it as the offset, this frame would
    // start at 800000 instead of 400000.
    ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4}), AM_STREAM_MEDIA, 400000, 800000), S_OK);
    EXPECT_EQ(chain.sink->Samples().back().start, 400000);
}

} // namespace
