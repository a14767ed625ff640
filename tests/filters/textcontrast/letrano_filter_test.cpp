// The Letrano library as a host meets it: created by class identifier through the loaded
// library, its settings interface, page list and persistence; streamed between the fake
// source and sink in every format. The filter class linked in directly shows its region
// table and covers what no host reaches.
#include "ILetrano.h"
#include "LetranoFilter.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Registry.h"
#include "com/Server.h"
#include "com/Stream.h"
#include "com/TaskMem.h"
#include "dshow/TestHost.h"
#include "win32/System.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace com;
using namespace dshow;
namespace fs = std::filesystem;

namespace {

const std::string kLibrary = TEXTCONTRAST_LIBRARY;

using LumaFn = std::function<BYTE(int x, int y)>;

CMediaType Yuv(const GUID &subtype, DWORD fourcc, LONG width, LONG height, bool videoInfo2 = false)
{
    // Planar formats take 12 bits a pixel, 8 of luma and 4 of shared chroma; packed ones take 16.
    // The filter refuses a header whose bit count does not match its layout, so this has to be
    // right for each FOURCC.
    const WORD bits = IsPlanarFourCC(fourcc) ? 12 : 16;
    return MakeVideoType(subtype, width, height, bits, videoInfo2, 0, fourcc);
}
CMediaType I420(LONG w, LONG h) { return Yuv(MEDIASUBTYPE_I420, FOURCC_I420, w, h); }
CMediaType Yuy2(LONG w, LONG h) { return Yuv(MEDIASUBTYPE_YUY2, FOURCC_YUY2, w, h); }
CMediaType Hdyc(LONG w, LONG h) { return Yuv(MEDIASUBTYPE_HDYC, FOURCC_HDYC, w, h); }

// A planar frame: the luma plane, then chroma planes of 128.
std::vector<BYTE> PlanarFrame(int w, int h, const LumaFn &luma)
{
    // 64 x 12 pixels give 768 bytes of luma and 384 of chroma. With all chroma at 128 the same
    // frame serves I420 and NV12, whose chroma bytes are arranged differently.
    std::vector<BYTE> f(std::size_t(w) * h * 3 / 2, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f[std::size_t(y) * w + x] = luma(x, y);
    return f;
}

// A packed frame: luma in the even bytes (YUY2) or the odd ones (HDYC), chroma 128.
std::vector<BYTE> PackedFrame(int w, int h, const LumaFn &luma, bool hdyc = false)
{
    // Two bytes a pixel: the luma of pixel 3 in the first row lies at byte 6 in YUY2 and at byte 7
    // in HDYC.
    std::vector<BYTE> f(std::size_t(w) * h * 2, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f[(std::size_t(y) * w + x) * 2 + (hdyc ? 1 : 0)] = luma(x, y);
    return f;
}

// The output a pixel of colour index i gets, as its two bytes.
std::vector<BYTE> Expected(int w, int h, const std::function<DWORD(int x, int y)> &colour, bool hdyc = false)
{
    const DWORD *table = hdyc ? ColorTableBT709 : ColorTableBT601;
    std::vector<BYTE> f(std::size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A table entry holds luma in its lowest byte, the chroma of even pixels in the second
            // and that of odd pixels in the third. Two neighbours thus share one pair of chroma
            // values, as 4:2:2 formats require.
            const DWORD c = table[colour(x, y)];
            const BYTE Y = c & 0xFF, chroma = BYTE(x & 1 ? (c >> 16) & 0xFF : (c >> 8) & 0xFF);
            BYTE *p = &f[(std::size_t(y) * w + x) * 2];
            p[0] = hdyc ? chroma : Y;
            p[1] = hdyc ? Y : chroma;
        }
    return f;
}

// Left half dark (40), right half bright (200).
BYTE Halves(int x, int, int w) { return x < w / 2 ? 40 : 200; }

// Source -> filter -> sink in a test graph.
struct Chain : filter_tests::FilterChain {
    Chain(IBaseFilter *filter, const CMediaType &offered) : FilterChain(filter, offered, u"Letrano") {}
    // A whole frame of zeros in the offered type.
    HRESULT SendZeroFrame() { return source->SendFrame(std::vector<BYTE>(std::size_t(source->Offered().lSampleSize))); }
};

// The filter class linked into this program.
struct Direct {
    Direct()
    {
        HRESULT hr = E_FAIL;
        // A new object starts without a reference, so the NonDelegatingAddRef below takes the
        // first one. It stands for a creator that holds the filter without going through an
        // interface.
        CUnknown *obj = CLetrano::CreateInstance(nullptr, &hr);
        EXPECT_EQ(hr, S_OK);
        filter = static_cast<CLetrano *>(obj);
        filter->NonDelegatingAddRef();
    }
    // Tests declare this object before their Chain, so the chain is destroyed first and lets go of
    // the filter before this reference is given up.
    ~Direct() { filter->NonDelegatingRelease(); }
    IBaseFilter *Base() const { return filter; }
    CLetrano *filter;
};

// Registers the library for each test, so that Create() reaches the filter by class identifier as
// a host would. Tests that need the region table or the raw settings use Direct instead.
class LetranoLibrary : public filter_tests::TemporaryRegistry {
protected:
    void SetUp() override { ASSERT_EQ(RegisterServer(kLibrary), S_OK); }

    static ComPtr<ILetrano> Create()
    {
        ComPtr<ILetrano> filter;
        EXPECT_EQ(CoCreateInstance(CLSID_Letrano, nullptr, CLSCTX_INPROC_SERVER, IID_ILetrano, filter.PutVoid()),
                  S_OK);
        return filter;
    }
};

// Takes the getter as a member pointer, so one function serves all DWORD settings. 0xDEAD lies
// outside the ranges of these settings, so a getter that writes nothing is noticed.
DWORD Get(ILetrano *f, HRESULT (ILetrano::*getter)(DWORD *))
{
    DWORD v = 0xDEAD;
    EXPECT_EQ((f->*getter)(&v), S_OK);
    return v;
}

// ---- the object ----

TEST_F(LetranoLibrary, CreatedWithItsDefaultsAndInterfaces)
{
    ComPtr<ILetrano> f = Create();
    ASSERT_TRUE(f);
    EXPECT_TRUE(IsServerLoaded(kLibrary));
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetForegroundColor), 0u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetBackgroundColor), 7u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetFrames), 1u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetRegionsX), 16u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetRegionsY), 9u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetSensitivity), 0u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetConvergence), 2u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 1u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdStep), 5u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdMin), 0u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdMax), 255u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetDelta), 3u);
    // 9 is neither TRUE nor FALSE, so the check shows that the getter wrote its answer.
    BOOLEAN invert = 9;
    EXPECT_EQ(f->GetAutoInvert(&invert), S_OK);
    EXPECT_EQ(invert, 0);

    for (const IID &iid : {IID_IBaseFilter, IID_IPersistStream, win32::IID_ISpecifyPropertyPages, IID_IUnknown}) {
        // Each successful query adds a reference, which is released in the loop to keep the count
        // level.
        IUnknown *p = nullptr;
        EXPECT_EQ(f->QueryInterface(iid, reinterpret_cast<void **>(&p)), S_OK);
        if (p)
            p->Release();
    }
    EXPECT_EQ(f->QueryInterface(IID_ILetrano, nullptr), E_POINTER);
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(f.As(IID_IPersistStream, persist), S_OK);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Letrano);
    EXPECT_EQ(GuidToString(IID_ILetrano), "{1BCFA246-6C5A-48FC-AE74-4768D2425942}");
}

TEST(LetranoClass, NotCreatedWithoutSse2)
{
    // Register 3 of leaf 1 is EDX, where bit 26 (0x04000000) reports SSE2. The hook sets the other
    // bits of EDX, so the missing SSE2 bit is what the filter must react to.
    win32::ScopedSystemHooks hooks({.cpuid = [](unsigned leaf, unsigned r[4]) {
        r[0] = r[1] = r[2] = 0;
        r[3] = leaf == 1 ? ~0x04000000u : 0;
        return true;
    }});
    HRESULT hr = S_OK;
    EXPECT_EQ(CLetrano::CreateInstance(nullptr, &hr), nullptr);
    EXPECT_EQ(hr, E_NOTIMPL);
    // The result pointer may be null; the creation then fails through its null return value alone.
    EXPECT_EQ(CLetrano::CreateInstance(nullptr, nullptr), nullptr);
}

TEST_F(LetranoLibrary, ListsItsPagesWithTheDebugPageOnRequest)
{
    ComPtr<ILetrano> f = Create();
    ComPtr<win32::ISpecifyPropertyPages> pages;
    ASSERT_EQ(f.As(win32::IID_ISpecifyPropertyPages, pages), S_OK);
    auto list = [&] {
        win32::CAUUID ca{};
        EXPECT_EQ(pages->GetPages(&ca), S_OK);
        // The identifiers are copied before the array is freed, since the caller owns that memory.
        std::vector<GUID> ids(ca.pElems, ca.pElems + ca.cElems);
        CoTaskMemFree(ca.pElems);
        return ids;
    };
    const std::vector<GUID> three = {CLSID_LetranoGeneralPage, CLSID_LetranoAlgorithmPage, CLSID_LetranoAboutPage};
    EXPECT_EQ(list(), three);
    EXPECT_EQ(f->EnableDebugPage(TRUE), S_OK);
    // The debug page is inserted before the About page, which stays last.
    EXPECT_EQ(list(), (std::vector<GUID>{CLSID_LetranoGeneralPage, CLSID_LetranoAlgorithmPage, CLSID_LetranoDebugPage,
                                         CLSID_LetranoAboutPage}));
    EXPECT_EQ(f->EnableDebugPage(FALSE), S_OK);
    EXPECT_EQ(list(), three);
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
}

// One row for each DWORD setting with its inclusive limits. The test below applies the same checks
// to all rows, so a new setting needs just another row.
struct SetterCase {
    const char *name;
    HRESULT (ILetrano::*set)(DWORD);
    HRESULT (ILetrano::*get)(DWORD *);
    DWORD lo, hi;
};

TEST_F(LetranoLibrary, SettersKeepTheirRanges)
{
    const SetterCase cases[] = {
        {"Sensitivity", &ILetrano::SetSensitivity, &ILetrano::GetSensitivity, 0, 255},
        {"Convergence", &ILetrano::SetConvergence, &ILetrano::GetConvergence, 1, 50},
        {"RegionsX", &ILetrano::SetRegionsX, &ILetrano::GetRegionsX, 1, 160},
        {"RegionsY", &ILetrano::SetRegionsY, &ILetrano::GetRegionsY, 1, 90},
        {"ThresholdMin", &ILetrano::SetThresholdMin, &ILetrano::GetThresholdMin, 0, 255},
        {"ThresholdMax", &ILetrano::SetThresholdMax, &ILetrano::GetThresholdMax, 0, 255},
        {"ThresholdStep", &ILetrano::SetThresholdStep, &ILetrano::GetThresholdStep, 1, 10},
        {"ForegroundColor", &ILetrano::SetForegroundColor, &ILetrano::GetForegroundColor, 0, 7},
        {"BackgroundColor", &ILetrano::SetBackgroundColor, &ILetrano::GetBackgroundColor, 0, 7},
        {"Delta", &ILetrano::SetDelta, &ILetrano::GetDelta, 1, 64},
        {"Frames", &ILetrano::SetFrames, &ILetrano::GetFrames, 1, 60},
    };
    ComPtr<ILetrano> f = Create();
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((f.Get()->*c.set)(c.lo), S_OK);
        EXPECT_EQ(Get(f.Get(), c.get), c.lo);
        EXPECT_EQ((f.Get()->*c.set)(c.hi), S_OK);
        EXPECT_EQ(Get(f.Get(), c.get), c.hi);
        // The upper limit was accepted just before, so one more has to fail. A value out of range
        // is refused here, whereas a value loaded from a stream is clamped.
        EXPECT_EQ((f.Get()->*c.set)(c.hi + 1), E_INVALIDARG);
        EXPECT_EQ((f.Get()->*c.set)(DWORD(-1)), E_INVALIDARG); // a negative value is too large
        // With a lower limit of 0 there is no smaller DWORD: 0 - 1 wraps round to the value tried
        // above.
        if (c.lo > 0) {
            EXPECT_EQ((f.Get()->*c.set)(c.lo - 1), E_INVALIDARG);
        }
        // The refused values must leave the last accepted one in place.
        EXPECT_EQ(Get(f.Get(), c.get), c.hi);
        EXPECT_EQ((f.Get()->*c.get)(nullptr), E_POINTER);
    }
    EXPECT_EQ(f->GetAutoInvert(nullptr), E_POINTER);
    EXPECT_EQ(f->GetMode(nullptr), E_POINTER);
    EXPECT_EQ(f->SetAutoInvert(TRUE), S_OK);
    BOOLEAN invert = 0;
    f->GetAutoInvert(&invert);
    EXPECT_EQ(invert, 1);
    // Foreground and background may be the same colour.
    EXPECT_EQ(f->SetForegroundColor(3), S_OK);
    EXPECT_EQ(f->SetBackgroundColor(3), S_OK);
}

TEST_F(LetranoLibrary, ModeAndThresholdSteps)
{
    ComPtr<ILetrano> f = Create();
    // Mode 1 is the default, and setting the current mode again reports S_FALSE instead of S_OK.
    EXPECT_EQ(f->SetMode(1), S_FALSE);
    EXPECT_EQ(f->SetMode(3), E_INVALIDARG);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 1u);
    EXPECT_EQ(f->SetMode(2), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 2u);

    // Threshold 100, step 5: 100 -> 250 in 30 steps, then 255 with S_FALSE, then E_FAIL.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(f->IncreaseThreshold(), S_OK) << i;
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 0u); // every step turns manual mode on
    // 250 + 5 reaches the maximum of 255. S_FALSE means that the step ended on the limit, and
    // E_FAIL that the threshold was there already and could not move.
    EXPECT_EQ(f->IncreaseThreshold(), S_FALSE);
    EXPECT_EQ(f->IncreaseThreshold(), E_FAIL);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 0u);

    // Down to 5, then 3 with step 2... : step 5 from 255 reaches 5 after 50 steps.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(f->DecreaseThreshold(), S_OK) << i;
    // The smaller step makes 3, a value from which a step of 5 would pass the minimum: 3 - 5 = -2
    // is raised to 0.
    EXPECT_EQ(f->SetThresholdStep(2), S_OK);
    EXPECT_EQ(f->DecreaseThreshold(), S_OK); // 3
    EXPECT_EQ(f->SetThresholdStep(5), S_OK);
    // Automatic mode is switched on again, so that the check below shows that even a step ending
    // on the limit turns manual mode on.
    EXPECT_EQ(f->SetMode(1), S_OK);
    EXPECT_EQ(f->DecreaseThreshold(), S_FALSE); // 0, the minimum
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 0u);
    EXPECT_EQ(f->DecreaseThreshold(), E_FAIL);

    // The limits bound the step but the setters do not move the threshold.
    EXPECT_EQ(f->SetThresholdMin(20), S_OK);
    EXPECT_EQ(f->DecreaseThreshold(), S_FALSE); // raised to the minimum: 20
    // Lowering the maximum to 22 leaves the threshold at 20, which lies within the limits; the
    // next step is what meets the new bound.
    EXPECT_EQ(f->SetThresholdMax(22), S_OK);
    EXPECT_EQ(f->IncreaseThreshold(), S_FALSE); // 25 lowered to 22
    EXPECT_EQ(f->IncreaseThreshold(), E_FAIL);
}

TEST_F(LetranoLibrary, ColourOperations)
{
    ComPtr<ILetrano> f = Create();
    f->SetForegroundColor(6);
    f->SetBackgroundColor(7);
    // The next colour after 6 would be 7, which the background uses. It is skipped, and the count
    // wraps round to 0.
    EXPECT_EQ(f->NextForegroundColor(), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetForegroundColor), 0u); // 7 is the background
    f->SetBackgroundColor(1);
    // The background moves from 1 to 2; the foreground is 0 and not in the way.
    EXPECT_EQ(f->NextBackgroundColor(), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetBackgroundColor), 2u);
    // Gives foreground 2 and background 0, so the next foreground colour is simply 3.
    EXPECT_EQ(f->SwapColors(), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetForegroundColor), 2u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetBackgroundColor), 0u);
    EXPECT_EQ(f->NextForegroundColor(), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetForegroundColor), 3u);
    EXPECT_EQ(f->ResetColors(), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetForegroundColor), 0u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetBackgroundColor), 7u);
    // The request is accepted in each mode, although a file is written in global mode alone.
    for (DWORD mode : {0u, 1u, 2u}) {
        f->SetMode(mode);
        EXPECT_EQ(f->RequestHistogramDump(), S_OK);
    }
}

// ---- persistence ----

std::vector<BYTE> Block(std::initializer_list<DWORD> values)
{
    std::vector<BYTE> b;
    // Shifting out one byte at a time gives the lowest byte first on any machine, which is the
    // order of the stored block.
    for (DWORD v : values)
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE(v >> (8 * i)));
    return b;
}

ComPtr<MemoryStream> StreamOf(const std::vector<BYTE> &bytes)
{
    return ComPtr<MemoryStream>::Attach(MemoryStream::Create(bytes));
}

TEST_F(LetranoLibrary, SavesVersionOneAndFifteenFields)
{
    ComPtr<ILetrano> f = Create();
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(f.As(IID_IPersistStream, persist), S_OK);
    ULONGLONG size = 0;
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    // The version and the 15 fields take 4 bytes each: 16 * 4 = 64.
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_POINTER);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    auto saved = StreamOf({});
    EXPECT_EQ(persist->Save(saved.Get(), FALSE), S_OK);
    // The order of the fields is part of the saved format. After the version come foreground,
    // background, frames, regions across and down, auto-invert, sensitivity, convergence, invert
    // ratio, mode, step, minimum, maximum, threshold and delta. The threshold of 100 and the
    // invert ratio of 1 are seen here though the interface has no getter for them.
    EXPECT_EQ(saved->Bytes(), Block({1, 0, 7, 1, 16, 9, 0, 0, 2, 1, 1, 5, 0, 255, 100, 3}));
    EXPECT_EQ(persist->IsDirty(), S_OK); // a save that keeps the dirty flag
    // Back to the start, so the second save writes over the first block.
    saved->Rewind();
    EXPECT_EQ(persist->Save(saved.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    // A changed setting marks the filter dirty; storing the same value does not.
    EXPECT_EQ(f->SetDelta(3), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(f->SetDelta(4), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    auto full = StreamOf({});
    // Room for the version alone, so writing the fields fails. The filter must then stay dirty
    // even though the save was asked to clear the flag, because nothing complete was stored.
    full->FailWritesAfter(4);
    EXPECT_EQ(persist->Save(full.Get(), TRUE), STG_E_WRITEFAULT);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}

TEST_F(LetranoLibrary, LoadClampsStoredValues)
{
    ComPtr<ILetrano> f = Create();
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(f.As(IID_IPersistStream, persist), S_OK);
    // Makes the filter dirty first, so that the clean flag after the load is the load's doing.
    f->SetDelta(4);

    // fg, bg, frames, rx, ry, invert, sens, conv, ratio, mode, step, min, max, threshold, delta
    auto stream = StreamOf(Block({1, 9, 2, 100, 0, 95, 0x01000001, 300, DWORD(-4), 0, 7, 40, 200, 100, 150,
                                  DWORD(-3)}));
    ASSERT_EQ(persist->Load(stream.Get()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Clamping field by field: 9 becomes 7, 100 frames become 60, 0 regions become 1 and 95 become
    // 90. Sensitivity 300 and step 40 are kept although the setters would refuse them.
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetForegroundColor), 7u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetBackgroundColor), 2u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetFrames), 60u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetRegionsX), 1u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetRegionsY), 90u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetSensitivity), 300u); // kept
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetConvergence), 1u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 2u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdStep), 40u); // kept
    // The minimum of 200 above the maximum of 100 is kept as stored; the two are not put in order.
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdMin), 200u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdMax), 100u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetDelta), 1u);
    BOOLEAN invert = 0;
    f->GetAutoInvert(&invert);
    // The getter reports 1 for the stored 0x01000001, but the field keeps its upper bytes and is
    // saved with them.
    EXPECT_EQ(invert, 1);

    // Saved again: the clamped values, the upper bytes of the auto-invert field as loaded,
    // the threshold raised to 200 and lowered to 100, the invert ratio raised to 1.
    auto saved = StreamOf({});
    ASSERT_EQ(persist->Save(saved.Get(), TRUE), S_OK);
    // The order of the two threshold limits decides here: 150 is raised to the minimum of 200
    // first and then lowered to the maximum of 100. The other way round it would end at 200.
    EXPECT_EQ(saved->Bytes(), Block({1, 7, 2, 60, 1, 90, 0x01000001, 300, 1, 1, 2, 40, 200, 100, 100, 1}));

    // Save then Load restores the same block.
    auto again = StreamOf(saved->Bytes());
    // Sets the colours to 0 and 7, which differ from the saved 7 and 2, so the load has something
    // to restore.
    f->ResetColors();
    ASSERT_EQ(persist->Load(again.Get()), S_OK);
    auto resaved = StreamOf({});
    persist->Save(resaved.Get(), TRUE);
    EXPECT_EQ(resaved->Bytes(), saved->Bytes());

    // Negative minimum and maximum, mode and threshold.
    auto negative = StreamOf(Block({1, 0, 7, 1, 16, 9, 0, 0, 2, 1, DWORD(-5), 5, DWORD(-1), DWORD(-7), 300, 3}));
    // The negative values become 0. With minimum and maximum both at 0, the threshold of 300 ends
    // at 0 as well.
    ASSERT_EQ(persist->Load(negative.Get()), S_OK);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetMode), 0u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdMin), 0u);
    EXPECT_EQ(Get(f.Get(), &ILetrano::GetThresholdMax), 0u);
    auto check = StreamOf({});
    persist->Save(check.Get(), TRUE);
    EXPECT_EQ(check->Bytes(), Block({1, 0, 7, 1, 16, 9, 0, 0, 2, 1, 0, 5, 0, 0, 0, 3}));
}

TEST(LetranoClass, LoadedStepsOfAnySizeAreAddedInWideArithmetic)
{
    // A stored step is kept as it is, and taken as signed: from the threshold 100 with the
    // limits 10 and 200, a step down, then a step up.
    struct StepCase {
        DWORD step;
        HRESULT down;
        LONG afterDown;
        HRESULT up;
        LONG afterUp;
    };
    // Step 0x7FFFFFFF leads far below 10 and is raised to it; then 10 + 2147483647 exceeds 32 bits
    // and has to end at 200. Step 0xFFFFFFFF is -1, so down gives 101 and up returns to 100. Step
    // 0x80000000 is -2147483648: down gives 2147483748, held at INT32_MAX, and up then gives -1. A
    // step down checks the minimum alone and a step up the maximum alone, which is why 101,
    // INT32_MAX and -1 pass with S_OK.
    const StepCase cases[] = {
        {0x7FFFFFFFu, S_FALSE, 10, S_FALSE, 200},
        {0xFFFFFFFFu, S_OK, 101, S_OK, 100},
        {0x80000000u, S_OK, INT32_MAX, S_OK, -1},
    };
    for (const StepCase &c : cases) {
        // A new filter for each case, so no threshold or mode is carried over.
        Direct d;
        //                                     fg bg fr rx  ry inv sens conv ratio mode step min max thr delta
        auto block = StreamOf(Block({1, 0, 7, 1, 16, 9, 0, 0, 2, 1, 1, c.step, 10, 200, 100, 3}));
        ASSERT_EQ(d.filter->Load(block.Get()), S_OK) << c.step;
        EXPECT_EQ(d.filter->DecreaseThreshold(), c.down) << c.step;
        EXPECT_EQ(d.filter->Settings().m_Threshold, c.afterDown) << c.step;
        EXPECT_EQ(d.filter->IncreaseThreshold(), c.up) << c.step;
        EXPECT_EQ(d.filter->Settings().m_Threshold, c.afterUp) << c.step;
    }
}

TEST_F(LetranoLibrary, LoadRefusesOtherVersionsAndShortBlocksKeepingTheSettings)
{
    ComPtr<ILetrano> f = Create();
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(f.As(IID_IPersistStream, persist), S_OK);
    // Moves one setting off its default, so that a refused load which reset the filter would be
    // seen as well as one that took over values.
    f->SetDelta(5);
    auto original = StreamOf({});
    persist->Save(original.Get(), TRUE);

    // Has the full length and plausible fields, so the version number is the one thing wrong with
    // it.
    std::vector<BYTE> other = Block({2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    std::vector<BYTE> shortBlock = Block({1, 1, 2, 3, 4, 5, 6, 7, 8});
    struct Refused {
        const char *name;
        std::vector<BYTE> bytes;
        std::size_t failAfter;
        HRESULT hr;
    };
    // Data that end too early are a format error, whether inside the version or inside the fields.
    // A fault reported by the stream is passed on as it is. The fault after 20 bytes comes when
    // the version and four fields have been read, so fields already read must not reach the
    // settings. SIZE_MAX stands for no fault.
    const Refused refused[] = {
        {"version 2", other, SIZE_MAX, VFW_E_INVALID_FILE_FORMAT},
        {"short block", shortBlock, SIZE_MAX, VFW_E_INVALID_FILE_FORMAT},
        {"no version", {1, 0}, SIZE_MAX, VFW_E_INVALID_FILE_FORMAT},
        {"read fault in the block", Block({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 20,
         STG_E_READFAULT},
        {"read fault in the version", Block({1}), 2, STG_E_READFAULT},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        auto stream = StreamOf(r.bytes);
        stream->FailReadsAfter(r.failAfter);
        EXPECT_EQ(persist->Load(stream.Get()), r.hr);
        // Compares the whole saved block and thereby also the fields that have no getter.
        auto now = StreamOf({});
        persist->Save(now.Get(), TRUE);
        EXPECT_EQ(now->Bytes(), original->Bytes());
    }
}

// ---- media types ----

TEST(LetranoClass, InputTypesBySubtype)
{
    Direct d;
    const GUID accepted[] = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_HDYC, MEDIASUBTYPE_I420, MEDIASUBTYPE_YV12,
                             MEDIASUBTYPE_NV12, MEDIASUBTYPE_IYUV};
    for (const GUID &g : accepted) {
        // The subtype alone is exchanged, while the header goes on describing a YUY2 frame. The
        // input check therefore judges by the subtype; whether header and layout agree is left to
        // CheckTransform.
        CMediaType mt = Yuy2(64, 8);
        mt.SetSubtype(&g);
        EXPECT_EQ(d.filter->CheckInputType(&mt), S_OK) << GuidToString(g);
    }
    CMediaType rgb = MakeVideoType(MEDIASUBTYPE_RGB32, 64, 8, 32);
    EXPECT_EQ(d.filter->CheckInputType(&rgb), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(d.filter->CheckInputType(nullptr), E_POINTER);
}

TEST(LetranoClass, TransformPairsByFourCC)
{
    struct Pair {
        CMediaType in, out;
        HRESULT hr;
    };
    // A planar input goes out as YUY2, and a packed one keeps its own format. HDYC and YUY2 are
    // not converted into each other, because the tables for their output colours differ.
    const Pair pairs[] = {
        {I420(64, 8), Yuy2(64, 8), S_OK},
        {Yuv(MEDIASUBTYPE_YV12, FOURCC_YV12, 64, 8), Yuy2(64, 8), S_OK},
        {Yuv(MEDIASUBTYPE_NV12, FOURCC_NV12, 64, 8), Yuy2(64, 8), S_OK},
        {Yuv(MEDIASUBTYPE_IYUV, FOURCC_IYUV, 64, 8), Yuy2(64, 8), S_OK},
        {Yuy2(64, 8), Yuy2(64, 8), S_OK},
        {Hdyc(64, 8), Hdyc(64, 8), S_OK},
        {Yuy2(64, 8), Hdyc(64, 8), VFW_E_TYPE_NOT_ACCEPTED},
        {Hdyc(64, 8), Yuy2(64, 8), VFW_E_TYPE_NOT_ACCEPTED},
        {I420(64, 8), Hdyc(64, 8), VFW_E_TYPE_NOT_ACCEPTED},
        {I420(64, 8), I420(64, 8), VFW_E_TYPE_NOT_ACCEPTED},
    };
    Direct d;
    for (const Pair &p : pairs)
        EXPECT_EQ(d.filter->CheckTransform(&p.in, &p.out), p.hr)
            << GuidToString(p.in.subtype) << " -> " << GuidToString(p.out.subtype);
    CMediaType noFormat = Yuy2(64, 8);
    // A type without a format block has no header to read the FOURCC from, which is a different
    // error from a format that is read and not supported.
    noFormat.ResetFormatBuffer();
    const CMediaType yuy2 = Yuy2(64, 8);
    EXPECT_EQ(d.filter->CheckTransform(&yuy2, &noFormat), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(d.filter->CheckTransform(&noFormat, &yuy2), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(d.filter->CheckTransform(nullptr, &yuy2), E_POINTER);
}

// The routines walk a frame in its FOURCC's layout; a header that counts other bits a pixel
// sizes the buffers for another frame, and is refused.
TEST(LetranoClass, HeadersWhoseBitCountIsNotTheirLayoutsAreRefused)
{
    // Takes the type by value, so the changed bit count stays in the copy.
    const auto withBits = [](CMediaType mt, WORD bits) {
        BitmapHeaderOf(mt)->biBitCount = bits;
        return mt;
    };
    struct Pair {
        const char *name;
        CMediaType in, out;
    };
    const Pair pairs[] = {
        {"HDYC in at 8 bits", withBits(Hdyc(64, 8), 8), Hdyc(64, 8)},
        {"YUY2 in at 12 bits", withBits(Yuy2(64, 8), 12), Yuy2(64, 8)},
        {"I420 in at 16 bits", withBits(I420(64, 8), 16), Yuy2(64, 8)},
        {"YUY2 out at 8 bits", Yuy2(64, 8), withBits(Yuy2(64, 8), 8)},
    };
    Direct d;
    for (const Pair &p : pairs)
        EXPECT_EQ(d.filter->CheckTransform(&p.in, &p.out), VFW_E_TYPE_NOT_ACCEPTED) << p.name;

    // Through the pins: the input takes the type by its subtype, the output never connects, and
    // a frame of the header's size (half of what the layout reads) is not transformed.
    const CMediaType narrow = withBits(Hdyc(4096, 1), 8);
    Chain chain(d.Base(), narrow);
    // The input pin connects because its check looks at the subtype. The bit count is noticed when
    // the output is negotiated.
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    EXPECT_TRUE(FAILED(chain.ConnectOutput()));
    // At 8 bits the frame has 4096 bytes, but an HDYC row of 4096 pixels is 8192 bytes long.
    // Transforming it would read past the end of the sample.
    EXPECT_NE(chain.source->SendFrame(std::vector<BYTE>(4096, 0x80)), S_OK);
    EXPECT_EQ(chain.sink->SampleCount(), 0);
}

TEST(LetranoClass, ProposesYuy2ThenHdycOfTheInputSize)
{
    Direct d;
    CMediaType unused;
    EXPECT_EQ(d.filter->GetMediaType(-1, &unused), E_INVALIDARG);
    // The proposals are made from the input's size, so there are none before the input is
    // connected.
    EXPECT_EQ(d.filter->GetMediaType(0, &unused), VFW_E_NOT_CONNECTED);

    // An odd width and a negative height bring out the row padding and the change of direction in
    // one type.
    Chain chain(d.Base(), I420(721, -480));
    // Connects the input alone; the output types are then read directly from the filter.
    ASSERT_EQ(chain.graph->ConnectDirect(FindPinByDirection(chain.source.Get(), PINDIR_OUTPUT).Get(),
                                         FindPinByDirection(d.Base(), PINDIR_INPUT).Get(), nullptr),
              S_OK);
    for (int position : {0, 1}) {
        CMediaType mt;
        ASSERT_EQ(d.filter->GetMediaType(position, &mt), S_OK);
        EXPECT_EQ(mt.subtype, position == 0 ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_HDYC);
        const BITMAPINFOHEADER *bih = BitmapHeaderOf(mt);
        EXPECT_EQ(bih->biBitCount, 16);
        EXPECT_EQ(bih->biCompression, position == 0 ? FOURCC_YUY2 : FOURCC_HDYC);
        EXPECT_EQ(bih->biWidth, 721);
        EXPECT_EQ(bih->biHeight, 480); // a top-down input gives a positive height
        // A row of 721 pixels takes 1442 bytes and is padded to a multiple of 4, which gives 1444.
        EXPECT_EQ(bih->biSizeImage, 1444u * 480);
        EXPECT_TRUE(mt.bFixedSizeSamples);
        EXPECT_EQ(mt.lSampleSize, 1444u * 480);
        EXPECT_FALSE(mt.bTemporalCompression);
    }
    CMediaType beyond;
    EXPECT_EQ(d.filter->GetMediaType(2, &beyond), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(beyond.subtype, MEDIASUBTYPE_I420); // the copy of the input type
}

// ---- the region table ----

struct GridCase {
    const char *name;
    CMediaType type;
    DWORD regionsX, regionsY;
    int cells, cellWidth, cellHeight, columns;
};
// Makes the test framework print the name of a case instead of its raw bytes.
void PrintTo(const GridCase &c, std::ostream *os) { *os << c.name; }

class RegionGrid : public testing::TestWithParam<GridCase> {};

// The expected cells fit one rule. A cell is the smallest size that divides the picture and is not
// below size / regions, the fraction dropped; its width is also a multiple of 16 planar or 8
// packed pixels. For I420 at 720 x 480: 720 / 16 = 45 leads to 48 and 15 columns, 480 / 9 = 53
// leads to 60 and 8 rows, together 120 cells. The result can exceed the request: 480 / 90 = 5
// gives 96 rows.
TEST_P(RegionGrid, FollowsTheDivisorsOfTheSize)
{
    const GridCase &c = GetParam();
    Direct d;
    d.filter->SetMode(2);
    d.filter->SetRegionsX(c.regionsX);
    d.filter->SetRegionsY(c.regionsY);
    Chain chain(d.Base(), c.type);
    ASSERT_EQ(chain.Start(), S_OK);
    // The table is read after a frame has passed, because it is the frame's processing that builds
    // it.
    ASSERT_EQ(chain.SendZeroFrame(), S_OK);
    ASSERT_EQ(d.filter->RegionCount(), c.cells);
    // Entry 0 describes the whole picture and the cells follow from entry 1, row by row.
    // RegionCount() leaves entry 0 out, so the index of the last cell equals the count.
    const CLetranoRegion *r = d.filter->Regions();
    const BITMAPINFOHEADER *bih = BitmapHeaderOf(c.type);
    EXPECT_EQ(r[0].width, bih->biWidth);
    EXPECT_EQ(r[0].height, bih->biHeight);
    EXPECT_EQ(r[0].outStride, bih->biWidth * 2);
    EXPECT_EQ(r[1].width, c.cellWidth);
    EXPECT_EQ(r[1].height, c.cellHeight);
    // In a planar input the offsets walk the luma plane at one byte a pixel. The output is packed
    // in either case and takes two.
    const int bytesIn = bih->biBitCount == 16 ? 2 : 1;
    const int last = c.cells; // the last cell: bottom right
    EXPECT_EQ(r[last].inOffset, (bih->biHeight - c.cellHeight) * r[0].inStride + (bih->biWidth - c.cellWidth) * bytesIn);
    EXPECT_EQ(r[last].outOffset, (bih->biHeight - c.cellHeight) * r[0].outStride + (bih->biWidth - c.cellWidth) * 2);
    EXPECT_EQ(r[c.columns + 1].inOffset, c.cellHeight * r[0].inStride); // first cell of the second row
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RegionGrid,
    testing::Values(GridCase{"I420_720x480", I420(720, 480), 16, 9, 120, 48, 60, 15},
                    GridCase{"Yuy2_720x480", Yuy2(720, 480), 16, 9, 120, 48, 60, 15},
                    GridCase{"I420_1920x1080", I420(1920, 1080), 16, 9, 135, 128, 120, 15},
                    GridCase{"Yuy2_1920x1080", Yuy2(1920, 1080), 16, 9, 144, 120, 120, 16},
                    GridCase{"I420_352x288", I420(352, 288), 16, 9, 99, 32, 32, 11},
                    GridCase{"Yuy2_640x480_160x90", Yuy2(640, 480), 160, 90, 80 * 96, 8, 5, 80},
                    GridCase{"Yuy2_96x96_160x90", Yuy2(96, 96), 160, 90, 12 * 96, 8, 1, 12}),
    [](const testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

TEST(LetranoClass, RegionOffsetsOfTheExampleCell)
{
    Direct d;
    d.filter->SetMode(2);
    Chain chain(d.Base(), I420(720, 480));
    ASSERT_EQ(chain.Start(), S_OK);
    ASSERT_EQ(chain.SendZeroFrame(), S_OK);
    // Entry 18: one for the whole picture, one full row of 15 and two more cells. The cell starts
    // 60 rows down and 2 * 48 = 96 pixels in, which is 192 bytes in the packed output.
    const CLetranoRegion &cell = d.filter->Regions()[1 + 1 * 15 + 2]; // row 1, column 2
    EXPECT_EQ(cell.inOffset, 60 * 720 + 96);
    EXPECT_EQ(cell.outOffset, 60 * 1440 + 192);
    EXPECT_EQ(cell.inStride, 720);
    EXPECT_EQ(cell.outStride, 1440);
}

TEST(LetranoClass, WidthsThatCannotBeSplitFailEveryFrame)
{
    struct Case {
        const char *name;
        CMediaType type;
        DWORD regionsX;
    };
    CMediaType narrowSource = I420(736, 16);
    // The source rectangle covers 720 of the 736 pixels in a row. The stride of 736 is 46 blocks
    // of 16 bytes, so this picture can be processed.
    reinterpret_cast<VIDEOINFOHEADER *>(narrowSource.pbFormat)->rcSource = {0, 0, 720, 16};
    CMediaType oddStride = I420(724, 16);
    reinterpret_cast<VIDEOINFOHEADER *>(oddStride.pbFormat)->rcSource = {0, 0, 720, 16};
    // No multiple of 16 divides 1000, and no multiple of 8 divides 100. In the third case the
    // width of 720 could be split, but the stride of 724 is not a multiple of 16.
    const Case cases[] = {
        {"1000 x 100 planar", I420(1000, 100), 16},
        {"100 x 100 packed, 160 across", Yuy2(100, 100), 160},
        {"source 720 of a 724-byte stride", oddStride, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Direct d;
        d.filter->SetRegionsX(c.regionsX);
        Chain chain(d.Base(), c.type);
        // The connection succeeds in spite of the width; the failure comes with the frames.
        ASSERT_EQ(chain.Start(), S_OK);
        EXPECT_EQ(chain.SendZeroFrame(), E_INVALIDARG);
        // The second frame has to fail like the first, so a failed attempt must not leave a table
        // that later frames would take for valid.
        EXPECT_EQ(chain.SendZeroFrame(), E_INVALIDARG);
        EXPECT_EQ(chain.sink->SampleCount(), 0);
        EXPECT_EQ(d.filter->Regions(), nullptr);
    }
    // A source rectangle narrower than a stride of whole 16-byte blocks is fine.
    Direct d;
    Chain chain(d.Base(), narrowSource);
    ASSERT_EQ(chain.Start(), S_OK);
    EXPECT_EQ(chain.SendZeroFrame(), S_OK);
    // The region takes its width from the source rectangle and not from the 736 pixels of the
    // header.
    EXPECT_EQ(d.filter->Regions()[0].width, 720);
}

// ---- streaming ----

TEST(LetranoStreaming, GlobalModeFindsTheThresholdForEveryFormat)
{
    const int w = 64, h = 12;
    const LumaFn luma = [](int x, int y) { return BYTE(Halves(x, y, 64)); };
    struct Format {
        const char *name;
        CMediaType type;
        std::vector<BYTE> frame;
        bool hdyc;
    };
    const Format formats[] = {{"I420", I420(w, h), PlanarFrame(w, h, luma), false},
                              {"NV12", Yuv(MEDIASUBTYPE_NV12, FOURCC_NV12, w, h), PlanarFrame(w, h, luma), false},
                              {"YUY2", Yuy2(w, h), PackedFrame(w, h, luma), false},
                              {"HDYC", Hdyc(w, h), PackedFrame(w, h, luma, true), true}};
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        Direct d;
        // Two colours that are not the defaults, so the output shows that the settings are used:
        // foreground for pixels up to the threshold, background for those above it.
        d.filter->SetForegroundColor(3);
        d.filter->SetBackgroundColor(6);
        Chain chain(d.Base(), f.type);
        ASSERT_EQ(chain.Start(), S_OK);
        EXPECT_EQ(chain.OutputType().subtype, f.hdyc ? MEDIASUBTYPE_HDYC : MEDIASUBTYPE_YUY2);
        ASSERT_EQ(chain.source->SendFrame(f.frame), S_OK);
        ASSERT_EQ(chain.sink->Samples().size(), 1u);
        EXPECT_EQ(chain.sink->Samples()[0].data,
                  Expected(w, h, [](int x, int) { return x < 32 ? 3u : 6u; }, f.hdyc));
        // The threshold settles halfway between the mean of the dark pixels and the mean of the
        // bright ones: (40 + 200) / 2.
        EXPECT_EQ(d.filter->Settings().m_Threshold, 120);
        // The grid is built in every mode: columns of 16 planar or 8 packed pixels, rows of 1.
        EXPECT_EQ(d.filter->RegionCount(), (f.type.subtype == MEDIASUBTYPE_I420 || f.type.subtype == MEDIASUBTYPE_NV12
                                                ? 4 : 8) * 12);
    }
}

TEST(LetranoStreaming, ThresholdOfALargeBrightFrameIsExact)
{
    // 4096 x 2160 counted on every row: 255 times its pixels passes 2^31. The first 64
    // columns are dark (20), the rest full white: the means are 20 and 255, the split 137.
    const int w = 4096, h = 2160;
    Direct d;
    // Counts each row instead of a part of them, which gives the sums their full size: the bright
    // pixels alone add up to 4032 * 2160 * 255 = 2,220,825,600, more than a signed 32-bit number
    // holds.
    d.filter->SetDelta(1);
    Chain chain(d.Base(), Yuy2(w, h));
    ASSERT_EQ(chain.Start(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(PackedFrame(w, h, [](int x, int) { return BYTE(x < 64 ? 20 : 255); })), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    // (20 + 255) / 2 = 137.5, with the half dropped. A sum that wrapped round would give a
    // different mean.
    EXPECT_EQ(d.filter->Settings().m_Threshold, 137);
    EXPECT_TRUE(chain.sink->Samples()[0].data == Expected(w, h, [](int x, int) { return x < 64 ? 0u : 7u; }));
}

TEST(LetranoStreaming, ManualModeUsesTheStoredThreshold)
{
    const int w = 32, h = 4;
    Direct d;
    d.filter->SetMode(0);
    Chain chain(d.Base(), Yuy2(w, h));
    ASSERT_EQ(chain.Start(), S_OK);
    // A ramp has pixels on both sides of the threshold and one exactly on it: column 10 has 100
    // and still counts as dark.
    const auto ramp = PackedFrame(w, h, [](int x, int) { return BYTE(90 + x); });
    ASSERT_EQ(chain.source->SendFrame(ramp), S_OK);
    // Luma 90..121: at or below 100 black, above it white.
    EXPECT_EQ(chain.sink->Samples()[0].data, Expected(w, h, [](int x, int) { return 90 + x <= 100 ? 0u : 7u; }));
    // Takes effect with the next frame, without restarting the graph. Columns 11 to 15 turn dark
    // as a result.
    d.filter->IncreaseThreshold(); // 105
    ASSERT_EQ(chain.source->SendFrame(ramp), S_OK);
    EXPECT_EQ(chain.sink->Samples()[1].data, Expected(w, h, [](int x, int) { return 90 + x <= 105 ? 0u : 7u; }));
    EXPECT_EQ(d.filter->Settings().m_Threshold, 105);
}

TEST(LetranoStreaming, AutoInvertSwapsColoursOfAMostlyDarkPicture)
{
    const int w = 64, h = 6;
    // Three quarters dark: 40 on columns 0..47, 200 on the rest.
    const auto frame = PlanarFrame(w, h, [](int x, int) { return BYTE(x < 48 ? 40 : 200); });
    struct Case {
        const char *name;
        DWORD mode, min, max, regionsX, regionsY;
        bool swapped;
    };
    // The split would be (40 + 200) / 2 = 120 in the three global cases. With a limit set to
    // exactly 120 the result lies on it, and the colours are then not swapped although the picture
    // is just as dark. Local mode leaves them alone too.
    const Case cases[] = {
        {"global", 1, 0, 255, 16, 9, true},
        {"global, result on the minimum", 1, 120, 255, 16, 9, false},
        {"global, result on the maximum", 1, 0, 120, 16, 9, false},
        {"local with one cell", 2, 0, 255, 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Direct d;
        d.filter->SetAutoInvert(TRUE);
        d.filter->SetMode(c.mode);
        d.filter->SetThresholdMin(c.min);
        d.filter->SetThresholdMax(c.max);
        d.filter->SetRegionsX(c.regionsX);
        d.filter->SetRegionsY(c.regionsY);
        Chain chain(d.Base(), I420(w, h));
        ASSERT_EQ(chain.Start(), S_OK);
        ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
        const bool swapped = c.swapped;
        // When swapped, the dark columns 0 to 47 get colour 7 and the bright ones colour 0, the
        // reverse of the usual assignment.
        EXPECT_EQ(chain.sink->Samples()[0].data,
                  Expected(w, h, [&](int x, int) { return (x < 48) != swapped ? 0u : 7u; }));
        EXPECT_EQ(d.filter->RegionCount(), c.regionsX == 1 ? 1 : 4 * 6);

        // Manual mode keeps the flag the last calculation left.
        d.filter->SetMode(0);
        // The colours stay swapped although auto-invert is now off, because the flag is worked out
        // together with a threshold and manual mode calculates none.
        d.filter->SetAutoInvert(FALSE);
        ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
        EXPECT_EQ(chain.sink->Samples()[1].data, chain.sink->Samples()[0].data);
    }
}

TEST(LetranoStreaming, LocalModeThresholdsEachCellUnlessItIsPlain)
{
    // Two cells side by side: the left one 20 and 100, the right one 90 and 250, in
    // alternate rows. Each cell alone splits at 60 and 170; the whole picture at 160.
    const int w = 32, h = 12;
    const auto frame = PackedFrame(w, h, [](int x, int y) {
        return BYTE(x < 16 ? (y % 2 ? 100 : 20) : (y % 2 ? 90 : 250));
    });
    for (DWORD sensitivity : {0u, 255u}) {
        SCOPED_TRACE(sensitivity);
        Direct d;
        d.filter->SetMode(2);
        d.filter->SetRegionsX(2);
        d.filter->SetRegionsY(1);
        // Both rows of the alternating pattern have to be counted. A larger distance between
        // counted rows would also change the spreads below.
        d.filter->SetDelta(1);
        d.filter->SetSensitivity(sensitivity);
        Chain chain(d.Base(), Yuy2(w, h));
        ASSERT_EQ(chain.Start(), S_OK);
        ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
        ASSERT_EQ(d.filter->RegionCount(), 2);
        const CLetranoRegion *r = d.filter->Regions();
        // Over the whole picture 20, 90 and 100 form the dark side with a mean of 70, and 250 is
        // alone on the bright side: (70 + 250) / 2 = 160.
        EXPECT_EQ(r[0].threshold, 160);
        EXPECT_EQ(d.filter->Settings().m_Threshold, 160);
        // The spread adds up how far the pixels lie from the middle: 192 pixels, each 40 away from
        // 60 on the left and 80 away from 170 on the right.
        EXPECT_EQ(r[1].spread, 12 * 16 * 40);
        EXPECT_EQ(r[2].spread, 12 * 16 * 80);
        if (sensitivity == 0) {
            // Every cell keeps its own threshold: 100 is bright on the left at 60.
            EXPECT_EQ(r[1].threshold, 60);
            EXPECT_EQ(r[2].threshold, 170);
            EXPECT_EQ(chain.sink->Samples()[0].data, Expected(w, h, [](int x, int y) {
                          // On the left 20 is dark and 100 bright; on the right 90 is dark and 250
                          // bright. The dark rows are even on the left and odd on the right.
                          return (x < 16 ? y % 2 == 0 : y % 2 == 1) ? 0u : 7u;
                      }));
        } else {
            // Both spreads lie below 255 x 16 x 12: the cells take the whole picture's 160.
            EXPECT_EQ(r[1].threshold, 160);
            EXPECT_EQ(r[2].threshold, 160);
            EXPECT_EQ(chain.sink->Samples()[0].data, Expected(w, h, [](int x, int y) {
                          // At 160 the whole left cell is dark, 100 included, and on the right
                          // just the 90 of the odd rows.
                          return (x < 16 || y % 2 == 1) ? 0u : 7u;
                      }));
        }
    }
}

TEST(LetranoStreaming, RecalculatesEveryFramesTimesFields)
{
    // Frame k: dark 50 + 2k and bright 200, so a calculation in frame k gives 125 + k.
    const int w = 16, h = 6;
    struct Case {
        const char *name;
        bool interlaced;
        std::vector<LONG> thresholds;
    };
    // With 3 frames set, the progressive picture is calculated in frames 0, 3, 6, 9 and 12. An
    // interlaced one has two fields a frame, so the distance is 3 * 2 = 6 and frames 0, 6 and 12
    // are calculated; those between keep the last threshold. Frame 6 gives 125 + 6 = 131 in both
    // rows.
    const Case cases[] = {
        {"progressive", false, {125, 125, 125, 128, 128, 128, 131, 131, 131, 134, 134, 134, 137}},
        {"interlaced", true, {125, 125, 125, 125, 125, 125, 131, 131, 131, 131, 131, 131, 137}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Direct d;
        d.filter->SetFrames(3);
        // The second video header is needed because the first has no interlace flags.
        CMediaType type = Yuv(MEDIASUBTYPE_I420, FOURCC_I420, w, h, true);
        reinterpret_cast<VIDEOINFOHEADER2 *>(type.pbFormat)->dwInterlaceFlags = c.interlaced ? 0x1 : 0x0;
        Chain chain(d.Base(), type);
        ASSERT_EQ(chain.Start(), S_OK);
        for (int k = 0; k < int(c.thresholds.size()); ++k) {
            // The dark side changes with each frame, so a threshold shows in which frame it was
            // calculated.
            const auto frame = PlanarFrame(w, h, [k](int x, int) { return BYTE(x < 8 ? 50 + 2 * k : 200); });
            ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
            EXPECT_EQ(d.filter->Settings().m_Threshold, c.thresholds[k]) << "frame " << k;
        }
        EXPECT_EQ(d.filter->FieldsPerFrame(), c.interlaced ? 2 : 1);
    }
}

// ---- the output buffer is never overrun ----

TEST(LetranoStreaming, AnOutputSmallerThanTheInputIsRefusedFrameByFrame)
{
    Direct d;
    Chain chain(d.Base(), Yuy2(64, 32));
    const CMediaType small = Yuy2(32, 16);
    // The connection accepts an output of another size, so the check has to be made when a frame
    // arrives.
    ASSERT_EQ(chain.Connect(&small), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    EXPECT_EQ(chain.OutputType().lSampleSize, 32u * 16 * 2);
    const auto frame = PackedFrame(64, 32, [](int x, int) { return BYTE(x * 4); });
    EXPECT_EQ(chain.source->SendFrame(frame), VFW_E_BUFFER_OVERFLOW);
    // The refusal is repeated and does not end the stream, and no sample reaches the sink.
    EXPECT_EQ(chain.source->SendFrame(frame), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(chain.sink->SampleCount(), 0);

    // A wider but shorter output is refused too; a larger one is written in its first rows.
    for (const auto &[type, hr] : {std::pair{Yuy2(128, 16), VFW_E_BUFFER_OVERFLOW}, std::pair{Yuy2(128, 40), S_OK}}) {
        // 128 x 16 has the same 4096 bytes as the 64 x 32 input, yet it is refused: its rows are
        // 256 bytes long, and 32 of them need 8192. Comparing total sizes would let the frame
        // overrun the buffer. With 40 rows there is room.
        Direct e;
        Chain c2(e.Base(), Yuy2(64, 32));
        ASSERT_EQ(c2.Connect(&type), S_OK);
        ASSERT_EQ(c2.graph->Run(), S_OK);
        EXPECT_EQ(c2.source->SendFrame(frame), hr);
    }
}

TEST(LetranoStreaming, FormatChangesFromUpstreamConvertAtTheNewSize)
{
    Direct d;
    // Manual mode fixes the threshold at its stored 100, so the expected picture does not depend
    // on a calculation for each size.
    d.filter->SetMode(0);
    Chain chain(d.Base(), Yuy2(64, 32));
    ASSERT_EQ(chain.Start(), S_OK);
    const LumaFn ramp = [](int x, int) { return BYTE(x * 7); };
    ASSERT_EQ(chain.source->SendFrame(PackedFrame(64, 32, ramp)), S_OK);

    // Smaller: the first sample in the new format carries the new type and the new size.
    ASSERT_EQ(chain.source->ChangeFormat(Yuy2(16, 8)), S_OK);
    // After a change the filter has to use the new width and stride for the input and the output
    // alike.
    ASSERT_EQ(chain.source->SendFrame(PackedFrame(16, 8, ramp)), S_OK);
    // Larger again.
    ASSERT_EQ(chain.source->ChangeFormat(Yuy2(32, 16)), S_OK);
    ASSERT_EQ(chain.source->SendFrame(PackedFrame(32, 16, ramp)), S_OK);
    // The second frame of this size checks that the new format stays in force after the sample
    // that announced it.
    ASSERT_EQ(chain.source->SendFrame(PackedFrame(32, 16, ramp)), S_OK);

    const auto &s = chain.sink->Samples();
    ASSERT_EQ(s.size(), 4u);
    // The cast wraps exactly as in the ramp: column 37 has 259 - 256 = 3 and is dark, while column
    // 15 with 105 is bright.
    const auto rule = [](int x, int) { return BYTE(x * 7) <= 100 ? 0u : 7u; };
    EXPECT_EQ(s[0].data, Expected(64, 32, rule));
    ASSERT_TRUE(s[1].mediaType);
    EXPECT_EQ(BitmapHeaderOf(*s[1].mediaType)->biWidth, 16);
    EXPECT_EQ(s[1].data, Expected(16, 8, rule));
    EXPECT_EQ(s[2].data, Expected(32, 16, rule));
    EXPECT_EQ(s[3].data, Expected(32, 16, rule));
    // The region table was built anew for the size in force and does not keep the 64 of the first
    // format.
    EXPECT_EQ(d.filter->Regions()[0].width, 32);

    // Planar input changing size goes downstream as YUY2 of the new size.
    Direct p;
    p.filter->SetMode(0);
    Chain planar(p.Base(), I420(32, 8));
    ASSERT_EQ(planar.Start(), S_OK);
    ASSERT_EQ(planar.source->ChangeFormat(I420(64, 16)), S_OK);
    // No frame was sent before the change, so the first sample the sink gets already carries the
    // new type.
    ASSERT_EQ(planar.source->SendFrame(PlanarFrame(64, 16, ramp)), S_OK);
    ASSERT_EQ(planar.sink->Samples().size(), 1u);
    ASSERT_TRUE(planar.sink->Samples()[0].mediaType);
    EXPECT_EQ(planar.sink->Samples()[0].mediaType->subtype, MEDIASUBTYPE_YUY2);
    EXPECT_EQ(planar.sink->Samples()[0].data, Expected(64, 16, rule));
}

TEST(LetranoStreaming, AFormatChangeKeepsAnHdycOutputHdyc)
{
    Direct d;
    d.filter->SetMode(0);
    Chain chain(d.Base(), Hdyc(32, 8));
    ASSERT_EQ(chain.Start(), S_OK);
    // Confirms the starting point. YUY2 is the filter's first proposal, so a change that simply
    // took the first one would lose the HDYC output.
    ASSERT_EQ(chain.OutputType().subtype, MEDIASUBTYPE_HDYC);

    ASSERT_EQ(chain.source->ChangeFormat(Hdyc(64, 16)), S_OK);
    const LumaFn ramp = [](int x, int) { return BYTE(x * 3); };
    const auto frame = PackedFrame(64, 16, ramp, true);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    const auto &s = chain.sink->Samples();
    ASSERT_EQ(s.size(), 2u);
    ASSERT_TRUE(s[0].mediaType);
    EXPECT_EQ(s[0].mediaType->subtype, MEDIASUBTYPE_HDYC);
    EXPECT_EQ(BitmapHeaderOf(*s[0].mediaType)->biWidth, 64);
    // The sink's own connection type has to follow too, not just the type attached to the sample.
    EXPECT_EQ(chain.sink->ConnectedType().subtype, MEDIASUBTYPE_HDYC);
    const auto rule = [](int x, int) { return BYTE(x * 3) <= 100 ? 0u : 7u; };
    EXPECT_EQ(s[0].data, Expected(64, 16, rule, true));
    // The second sample has to be coloured with the HDYC table and byte order as well, now that
    // the change is behind it.
    EXPECT_EQ(s[1].data, Expected(64, 16, rule, true));
}

TEST(LetranoStreaming, AFormatChangeTheSinkRefusesIsNotWrittenIntoTheOldBuffers)
{
    Direct d;
    Chain chain(d.Base(), Yuy2(32, 8));
    ASSERT_EQ(chain.Start(), S_OK);
    // Makes the sink turn down a new type while it is connected.
    chain.sink->dynamicQueryAcceptResult = S_FALSE;
    ASSERT_EQ(chain.source->ChangeFormat(Yuy2(64, 16)), S_OK);
    const auto frame = PackedFrame(64, 16, [](int, int) { return BYTE(10); });
    // The input has already changed to 64 x 16, which needs 2048 bytes, while the sink's buffers
    // still hold 32 x 8, or 512 bytes. The frame must be refused before anything is written.
    EXPECT_EQ(chain.source->SendFrame(frame), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(chain.sink->SampleCount(), 0);
    // Once the sink takes it, frames flow at the new size.
    chain.sink->dynamicQueryAcceptResult = S_OK;
    // The filter asks the sink again for this frame, so a refusal is not remembered for the rest
    // of the stream.
    EXPECT_EQ(chain.source->SendFrame(frame), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    EXPECT_EQ(chain.sink->Samples()[0].data.size(), 64u * 16 * 2);
}

// ---- the histogram dump ----

// Each test gets a desktop folder of its own.
class HistogramDump : public testing::Test {
protected:
    void SetUp() override
    {
        // Process number and test name together keep tests that run at the same time out of each
        // other's folders.
        m_desktop = fs::temp_directory_path() /
                    ("letrano_desktop_" + std::to_string(::getpid()) + "_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_desktop);
        ::setenv("STATION_DESKTOP_DIR", m_desktop.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("STATION_DESKTOP_DIR");
        // With an error code, a failure to remove the folder does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(m_desktop, ec);
    }
    // The order of the entries is unspecified, so the tests look at a file's content when there is
    // exactly one.
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(m_desktop))
            files.push_back(e.path());
        return files;
    }
    static std::vector<std::string> Lines(const fs::path &file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path m_desktop;
};

// The dashes fill each of the three marker lines up to 94 characters: 23 + 71 for the two limits
// and 27 + 67 for the current threshold.
const std::string MinLine = "-------- Threshold Min " + std::string(71, '-');
const std::string CurrentLine = "-------- Current Threshold " + std::string(67, '-');
const std::string MaxLine = "-------- Threshold Max " + std::string(71, '-');

// 64 x 48 planar, every row counted: 2000 pixels at 40, 1000 at 200, 15 at 90, 57 at 250.
std::vector<BYTE> DumpPicture()
{
    // The frame builder asks for each pixel once, so a running number gives exact counts: 2000 +
    // 1000 + 15 + 57 = 3072 = 64 * 48. Where the pixels lie does not matter to a histogram.
    int n = 0;
    return PlanarFrame(64, 48, [&n](int, int) {
        const int i = n++;
        return BYTE(i < 2000 ? 40 : i < 3000 ? 200 : i < 3015 ? 90 : 250);
    });
}

TEST_F(HistogramDump, WritesTheHistogramAsABarChartOnce)
{
    Direct d;
    d.filter->SetDelta(1);
    Chain chain(d.Base(), I420(64, 48));
    ASSERT_EQ(chain.Start(), S_OK);
    ASSERT_EQ(d.filter->RequestHistogramDump(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK);
    ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK); // the request is used up
    // The dark side, 40 and 90, has a mean of 40 and the bright side, 200 and 250, one of 202: (40
    // + 202) / 2 = 121.
    EXPECT_EQ(d.filter->Settings().m_Threshold, 121);

    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this checks the
    // beginning of the name.
    EXPECT_EQ(files[0].filename().string().rfind("letrano_filter_test_", 0), 0u) << files[0];
    EXPECT_EQ(files[0].extension(), ".txt");
    const auto lines = Lines(files[0]);
    // One line for each level, three markers, then an empty line and the two durations.
    ASSERT_EQ(lines.size(), 256u + 3 + 3);
    EXPECT_EQ(lines[0], MinLine);
    EXPECT_EQ(lines[1], "  0:        0");
    // The largest count gets 100 strokes and the others their share with the fraction dropped:
    // 1000 gives 50, 57 gives 2.85 and so 2, and 15 gives 0.75 and so none. The minimum's marker
    // comes first, which moves each level down by one line.
    EXPECT_EQ(lines[1 + 40], " 40:     2000 " + std::string(100, '|'));
    EXPECT_EQ(lines[1 + 90], " 90:       15 "); // too few for a bar: a trailing blank
    EXPECT_EQ(lines[1 + 121], "121:        0");
    // The threshold's marker follows its own level, so the levels after 121 lie two lines further
    // down than their number.
    EXPECT_EQ(lines[2 + 121], CurrentLine);
    EXPECT_EQ(lines[2 + 200], "200:     1000 " + std::string(50, '|'));
    EXPECT_EQ(lines[2 + 250], "250:       57 " + std::string(2, '|'));
    EXPECT_EQ(lines[2 + 255], "255:        0");
    EXPECT_EQ(lines[258], MaxLine);
    EXPECT_EQ(lines[259], "");
    // Read while the first analysis runs: nothing measured yet.
    EXPECT_EQ(lines[260], "Average histogram duration: 0ns");
    EXPECT_EQ(lines[261], "Average transform duration: 0ns");

    // A later request reads the averages of the frames measured since.
    d.filter->RequestHistogramDump();
    ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK);
    // The second request adds a file and does not write over the first.
    ASSERT_EQ(Files().size(), 2u);
}

TEST_F(HistogramDump, MarkersAroundALevelThatIsMinimumThresholdAndMaximum)
{
    Direct d;
    // Both limits at 100 force the calculated 121 down to 100, so the three markers meet at one
    // level.
    d.filter->SetThresholdMin(100);
    d.filter->SetThresholdMax(100);
    Chain chain(d.Base(), I420(64, 48));
    ASSERT_EQ(chain.Start(), S_OK);
    d.filter->RequestHistogramDump();
    ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK);
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    const auto lines = Lines(files[0]);
    ASSERT_GE(lines.size(), 105u);
    EXPECT_EQ(lines[99], " 99:        0");
    // The minimum is marked before its level, the current threshold and then the maximum after it.
    // This order keeps the permitted levels between the two limit lines.
    EXPECT_EQ(lines[100], MinLine);
    EXPECT_EQ(lines[101], "100:        0");
    EXPECT_EQ(lines[102], CurrentLine);
    EXPECT_EQ(lines[103], MaxLine);
    EXPECT_EQ(lines[104], "101:        0");
}

TEST_F(HistogramDump, OnlyInGlobalModeAndSilentWithoutADesktop)
{
    Direct d;
    Chain chain(d.Base(), I420(64, 48));
    ASSERT_EQ(chain.Start(), S_OK);
    for (DWORD mode : {0u, 2u}) {
        d.filter->SetMode(mode);
        // Frames in manual and local mode use the request up without writing. It does not wait for
        // global mode, as the frame sent after the switch back shows.
        d.filter->RequestHistogramDump();
        ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK);
    }
    d.filter->SetMode(1);
    ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK);
    EXPECT_TRUE(Files().empty());

    ::setenv("STATION_DESKTOP_DIR", (m_desktop / "missing").c_str(), 1);
    // The folder named now does not exist. The dump is given up without creating it, and the frame
    // still goes through as the fourth sample.
    d.filter->RequestHistogramDump();
    ASSERT_EQ(chain.source->SendFrame(DumpPicture()), S_OK);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(chain.sink->SampleCount(), 4);
}

} // namespace
