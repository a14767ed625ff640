// The Fermaro library as a host meets it: registered into a registry of this test program,
// the filter created by class identifier through the loaded library, a picture file loaded
// through the file-source interface and played into the fake sink on the stream's own
// thread; the frame rate and its time stamps, the saved settings block, the page list, and
// pictures that cannot be read or would not fit the connection.
#include "Fifo.h"
#include "IStillSourceFilter.h"
#include "PictureFiles.h"
#include "StillSourceGuids.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Server.h"
#include "com/Stream.h"
#include "com/TaskMem.h"
#include "dshow/TestHost.h"
#include "win32/Error.h"
#include "win32/Gdi.h"
#include "win32/PropertyPages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace com;
using namespace dshow;
namespace fs = std::filesystem;

namespace {

const std::string kLibrary = STILLSOURCE_LIBRARY;
// The tests meet this code in two situations: asking GetCurFile for a media type before a picture
// is loaded, and setting the rate or loading a settings block while the graph is paused or
// running.
constexpr HRESULT kWrongState = MakeHResult(0x80040227);
// Damage to the layout of a saved block gives this one code, whether the version, the length or
// the name is wrong. A well-formed block that names an unreadable picture gives E_FAIL instead.
constexpr HRESULT kBadVersion = MakeHResult(0x8004022F);

// A 3 x 2 RGB picture, bottom row first, rows padded to 12 bytes.
pictures::Bytes Rows24(BYTE shade = 0)
{
    // Three pixels of 3 bytes make 9 bytes, so each row ends in 3 zero bytes to reach 12. The
    // shade is added to the 9 pixel bytes alone: Rows24(3) starts 13, 23, 33 and its padding stays
    // 0. Rows24() and Rows24(3) therefore differ in each pixel byte, which lets a test recognise a
    // mixture of the two.
    pictures::Bytes rows = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 11, 21, 31, 41, 51, 61, 71, 81, 91, 0, 0, 0};
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i % 12 < 9)
            rows[i] = BYTE(rows[i] + shade);
    return rows;
}

// The four filter pointers are interfaces of one object, created afresh for each test, while the
// picture files in s_dir are written once for the suite. A test that replaces the filter has to
// query the other three again. The graph and the sink stay empty until Connect().
class StillSource : public filter_tests::TemporaryRegistry {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base's function of the same name, so the base has to be
        // called explicitly, and before s_dir is first used.
        TemporaryRegistry::SetUpTestSuite();
        pictures::WriteFile(s_dir / "rgb.bmp", pictures::Bmp(3, 2, 24, Rows24()));
        pictures::WriteFile(s_dir / "rgb2.bmp", pictures::Bmp(3, 2, 24, Rows24(3)));
        // Four pixels of 3 bytes fill a 12-byte row without padding, so this picture also has 24
        // bytes, like the 3 x 2 ones. A check of the sample size alone could not tell them apart;
        // the width has to be compared.
        pictures::WriteFile(s_dir / "wide.bmp", pictures::Bmp(4, 2, 24, pictures::Bytes(24, 7)));
        pictures::Bytes cut = pictures::Bmp(3, 2, 24, Rows24());
        // The headers still describe the full picture, but the file ends 4 bytes early.
        cut.resize(cut.size() - 4);
        pictures::WriteFile(s_dir / "cut.bmp", cut);
        pictures::WriteFile(s_dir / "a.bmp", pictures::Bmp(3, 2, 24, Rows24()));
    }
    void SetUp() override
    {
        ASSERT_EQ(RegisterServer(kLibrary), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_StillSourceFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   filter.PutVoid()),
                  S_OK);
        ASSERT_EQ(filter.As(IID_IStillSourceFilter, settings), S_OK);
        ASSERT_EQ(filter.As(IID_IFileSourceFilter, file), S_OK);
        ASSERT_EQ(filter.As(IID_IPersistStream, persist), S_OK);
    }
    void TearDown() override
    {
        // Destruction of the members alone would release the sink before the graph, since it is
        // declared after it. Resetting them here puts the graph first.
        graph.Reset();
        sink.Reset();
    }

    static std::u16string Path(const std::string &name) { return (s_dir / name).u16string(); }
    HRESULT LoadPicture(const std::string &name) { return file->Load(Path(name).c_str(), nullptr); }
    // Asks for the name alone. With no picture loaded that still succeeds and leaves the name
    // null, which becomes an empty string here; asking for the type as well would fail in that
    // state. The name comes as task memory and belongs to the caller.
    std::u16string CurrentFile()
    {
        LPWSTR name = nullptr;
        EXPECT_EQ(file->GetCurFile(&name, nullptr), S_OK);
        std::u16string r = name ? name : u"";
        CoTaskMemFree(name);
        return r;
    }
    CMediaType CurrentType()
    {
        // GetCurFile wants a place for the name even when the type is what matters, so the name is
        // fetched and freed unused.
        LPWSTR name = nullptr;
        AM_MEDIA_TYPE mt{};
        EXPECT_EQ(file->GetCurFile(&name, &mt), S_OK);
        CoTaskMemFree(name);
        // The copy has to own a format block of its own, because the block of mt is freed before r
        // is returned.
        CMediaType r(mt);
        FreeMediaType(mt);
        return r;
    }
    // The filter and a fake sink in a test graph.
    HRESULT Connect()
    {
        // Attach takes over the reference that Create hands out. Each call builds a new graph and
        // a new sink, so sample counts start again with it.
        graph = ComPtr<TestGraph>::Attach(TestGraph::Create());
        sink = ComPtr<FakeSink>::Attach(FakeSink::Create());
        graph->AddFilter(filter.Get(), u"Still");
        graph->AddFilter(sink.Get(), u"Sink");
        // No type is passed, so the pins settle on what the filter offers. Without a loaded
        // picture there is nothing to offer and the result is a failure.
        return graph->ConnectDirect(FindPinByDirection(filter.Get(), PINDIR_OUTPUT).Get(),
                                    FindPinByDirection(sink.Get(), PINDIR_INPUT).Get(), nullptr);
    }
    // Runs until the sink took that many samples (it refuses the rest), then stops.
    void Play(long samples)
    {
        sink->ClearSamples();
        // The limit is set on top of the current count, so a second Play on the same sink gets its
        // own share of samples. It has to be in place before Run, because the filter delivers on
        // its own thread from then on.
        sink->acceptLimit = sink->SampleCount() + samples;
        ASSERT_EQ(graph->Run(), S_OK);
        EXPECT_TRUE(sink->WaitForSamples(sink->acceptLimit));
        ASSERT_EQ(graph->Stop(), S_OK);
    }
    // Besides returning the block, a call with TRUE clears the dirty flag. Several tests ignore
    // the bytes and call it for that effect, to start from a clean filter.
    std::vector<BYTE> Saved(BOOL clearDirty = TRUE)
    {
        auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
        EXPECT_EQ(persist->Save(stream.Get(), clearDirty), S_OK);
        return stream->Bytes();
    }
    HRESULT LoadBlock(const std::vector<BYTE> &bytes)
    {
        auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create(bytes));
        return persist->Load(stream.Get());
    }
    // Builds the expected layout by hand: version, frame rate and name length as 4-byte values,
    // then the UTF-16 name with its null. Without a name the length is 0 and the block ends after
    // 12 bytes.
    static std::vector<BYTE> Block(DWORD version, DWORD fps, const std::u16string *name)
    {
        std::vector<BYTE> b;
        auto put = [&](DWORD v) { b.insert(b.end(), reinterpret_cast<BYTE *>(&v), reinterpret_cast<BYTE *>(&v) + 4); };
        put(version);
        put(fps);
        if (!name) {
            put(0);
            return b;
        }
        // The length counts bytes and includes the null: a name of 5 characters gives 2 * 5 + 2 =
        // 12.
        put(DWORD(2 * name->size() + 2));
        const auto *p = reinterpret_cast<const BYTE *>(name->c_str());
        b.insert(b.end(), p, p + 2 * name->size() + 2);
        return b;
    }
    DWORD Rate()
    {
        // 99 lies above the highest rate of 30, so a getter that leaves the value untouched shows
        // up in the comparison.
        DWORD fps = 99;
        EXPECT_EQ(settings->GetFrameRate(&fps), S_OK);
        return fps;
    }

    ComPtr<IBaseFilter> filter;
    ComPtr<IStillSourceFilter> settings;
    ComPtr<IFileSourceFilter> file;
    ComPtr<IPersistStream> persist;
    ComPtr<TestGraph> graph;
    ComPtr<FakeSink> sink;
};

TEST_F(StillSource, OffersNothingBeforeAPictureIsLoaded)
{
    // The pointer starts as a non-null dummy to show that the failing call resets it; a caller may
    // then free it without harm.
    LPWSTR name = reinterpret_cast<LPWSTR>(1);
    AM_MEDIA_TYPE mt{};
    EXPECT_EQ(file->GetCurFile(&name, &mt), kWrongState);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(file->GetCurFile(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(file->Load(nullptr, nullptr), E_POINTER);
    EXPECT_TRUE(FAILED(Connect()));
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(Rate(), 10u);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_StillSourceFilter);
}

TEST_F(StillSource, APictureBecomesItsOneVideoType)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    EXPECT_EQ(CurrentFile(), Path("rgb.bmp"));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    const CMediaType mt = CurrentType();
    EXPECT_EQ(mt.majortype, MEDIATYPE_Video);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(mt.formattype, FORMAT_VideoInfo);
    EXPECT_TRUE(mt.bFixedSizeSamples);
    EXPECT_FALSE(mt.bTemporalCompression);
    // The padded row counts: 12 bytes times 2 rows. The format block below is 48 bytes of video
    // header and 40 of bitmap header.
    EXPECT_EQ(mt.lSampleSize, 24u);
    ASSERT_EQ(mt.cbFormat, 88u);
    const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(mt.pbFormat);
    // Durations are in units of 100 ns: the default rate of 10 gives 10,000,000 / 10.
    EXPECT_EQ(vih->AvgTimePerFrame, 1000000);
    EXPECT_EQ(vih->rcSource.right, 0);
    EXPECT_EQ(vih->dwBitRate, 0u);
    EXPECT_EQ(vih->bmiHeader.biWidth, 3);
    EXPECT_EQ(vih->bmiHeader.biHeight, 2);
    EXPECT_EQ(vih->bmiHeader.biBitCount, 24);
    EXPECT_EQ(vih->bmiHeader.biSizeImage, 24u);

    // An 8-bit picture carries its colour table after the header.
    pictures::WriteFile(s_dir / "eight.bmp", pictures::Bmp(4, 1, 8, {0, 1, 2, 3}, {0x000000, 0x112233, 0x445566, 0xFFFFFF}));
    ASSERT_EQ(LoadPicture("eight.bmp"), S_OK);
    const CMediaType eight = CurrentType();
    EXPECT_EQ(eight.subtype, MEDIASUBTYPE_RGB8);
    // The table has room for all 256 entries of 4 bytes, although this picture defines just four
    // colours.
    ASSERT_EQ(eight.cbFormat, 48u + 40u + 1024u);
    std::uint32_t second = 0;
    // The table starts behind the 88 bytes of headers, so its second entry lies 4 bytes further
    // on.
    std::memcpy(&second, eight.pbFormat + 88 + 4, 4);
    EXPECT_EQ(second, 0x112233u);
}

TEST_F(StillSource, SamplesCarryThePictureAndTimesFromZeroEachRun)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    // The second run repeats the first one's times: they count from the start of a run, not from
    // the connection.
    for (int run = 0; run < 2; ++run) {
        Play(3);
        const auto &samples = sink->Samples();
        ASSERT_EQ(samples.size(), 3u);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(samples[i].data, Rows24()) << i;
            EXPECT_TRUE(samples[i].timed);
            EXPECT_EQ(samples[i].start, REFERENCE_TIME(i) * 1000000);
            EXPECT_EQ(samples[i].stop, REFERENCE_TIME(i + 1) * 1000000);
            EXPECT_TRUE(samples[i].syncPoint);
        }
    }
    EXPECT_EQ(sink->EndOfStreamCount(), 0); // the stream never ends by itself
}

TEST_F(StillSource, FrameRates)
{
    // A rate above 30 is lowered to 30, and the duration is 10,000,000 / rate with the fraction
    // dropped: 7 gives 1428571. Rate 0 has no duration and gives 0. It stands last because the
    // lines after the loop set 0 once more.
    struct Case {
        DWORD set, got;
        REFERENCE_TIME length;
    } cases[] = {{45, 30, 333333}, {7, 7, 1428571}, {3, 3, 3333333}, {30, 30, 333333}, {1, 1, 10000000}, {0, 0, 0}};
    for (const Case &c : cases) {
        ASSERT_EQ(settings->SetFrameRate(c.set), S_OK);
        EXPECT_EQ(Rate(), c.got) << c.set;
        // The picture is loaded after the rate is set, so the type read next was made under the
        // new rate.
        ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
        const CMediaType mt = CurrentType();
        EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER *>(mt.pbFormat)->AvgTimePerFrame, c.length) << c.set;
    }
    EXPECT_EQ(settings->GetFrameRate(nullptr), E_INVALIDARG);
    // The same value again still counts as a change.
    Saved(TRUE);
    ASSERT_EQ(settings->SetFrameRate(0), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

TEST_F(StillSource, RateZeroSendsSamplesWithoutTimes)
{
    ASSERT_EQ(settings->SetFrameRate(0), S_OK);
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    Play(4);
    ASSERT_EQ(sink->Samples().size(), 4u);
    for (const ReceivedSample &s : sink->Samples()) {
        EXPECT_FALSE(s.timed);
        EXPECT_EQ(s.data, Rows24());
    }
}

TEST_F(StillSource, TheRateStaysWhileTheGraphRuns)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    // One sample is enough to complete the pause; the sink refuses the following ones.
    sink->acceptLimit = 1;
    ASSERT_EQ(graph->Pause(), S_OK);
    EXPECT_EQ(settings->SetFrameRate(5), kWrongState);
    ASSERT_EQ(graph->Run(), S_OK);
    // Clears the flag that loading the picture set. The check below can then show that a refused
    // rate does not mark the filter dirty.
    Saved(TRUE);
    EXPECT_EQ(settings->SetFrameRate(5), kWrongState);
    EXPECT_EQ(Rate(), 10u);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // The block itself is well formed, so its refusal comes from the running graph and not from
    // its content.
    auto block = Block(1, 20, nullptr);
    EXPECT_EQ(LoadBlock(block), kWrongState);
    ASSERT_EQ(graph->Stop(), S_OK);
    EXPECT_EQ(settings->SetFrameRate(5), S_OK);
}

TEST_F(StillSource, APictureLoadedWhileConnectedMustFitTheConnection)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    // The sample size of 24 bytes would fit; the width of 4 does not. The name read next shows
    // that the refused load left the old picture current.
    EXPECT_EQ(LoadPicture("wide.bmp"), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(CurrentFile(), Path("rgb.bmp"));
    // Another frame rate changes only the frame duration: still the same samples.
    ASSERT_EQ(settings->SetFrameRate(25), S_OK);
    ASSERT_EQ(LoadPicture("rgb2.bmp"), S_OK);
    EXPECT_EQ(CurrentFile(), Path("rgb2.bmp"));
    Play(2);
    ASSERT_EQ(sink->Samples().size(), 2u);
    EXPECT_EQ(sink->Samples()[1].data, Rows24(3));
    // The second sample starts after one frame at the new rate: 10,000,000 / 25 = 400000.
    EXPECT_EQ(sink->Samples()[1].start, 400000);
}

TEST_F(StillSource, AnUnreadablePictureLosesNothing)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    // Starts from a clean flag, so that a failed load which touched it would be noticed in the
    // loop.
    Saved(TRUE);
    // A FIFO is no picture: it is refused like a missing file, and nothing waits on it.
    testfaults::Fifo fifo(QString::fromStdU16String(Path("fifo.bmp")));
    ASSERT_TRUE(fifo.made());
    for (const char *name : {"cut.bmp", "missing.bmp", "fifo.bmp"}) {
        EXPECT_EQ(LoadPicture(name), E_FAIL) << name;
        EXPECT_EQ(CurrentFile(), Path("rgb.bmp"));
        EXPECT_EQ(CurrentType().lSampleSize, 24u);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
    }
    ASSERT_EQ(Connect(), S_OK);
    Play(1);
    ASSERT_EQ(sink->Samples().size(), 1u);
    EXPECT_EQ(sink->Samples()[0].data, Rows24());
    EXPECT_FALSE(fifo.letGo());
}

TEST_F(StillSource, SystemFailuresAfterDecodingLoseNothing)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    // wide.bmp is a readable picture and nothing is connected, so the injected system fault is
    // what makes each load fail.
    struct Case {
        win32::GdiFaults faults;
        HRESULT expected;
    } cases[] = {
        {{.noScreenDC = true}, HRESULT_FROM_WIN32(win32::ERROR_INVALID_HANDLE)},
        {{.noDibSections = true}, HRESULT_FROM_WIN32(win32::ERROR_NOT_ENOUGH_MEMORY)},
    };
    for (const Case &c : cases) {
        // Lives for one pass of the loop, so the connection and the playing below run without
        // faults.
        win32::ScopedGdiFaults faults(c.faults);
        EXPECT_EQ(LoadPicture("wide.bmp"), c.expected);
        EXPECT_EQ(CurrentFile(), Path("rgb.bmp"));
        EXPECT_EQ(CurrentType().lSampleSize, 24u);
    }
    ASSERT_EQ(Connect(), S_OK);
    Play(1);
    ASSERT_EQ(sink->Samples().size(), 1u);
    EXPECT_EQ(sink->Samples()[0].data, Rows24());
}

TEST_F(StillSource, APictureLoadedWhileSamplesFlowIsNeverHalfCopied)
{
    // At rate 0 the samples carry no times to wait for, which gives the loads many copies to
    // collide with.
    ASSERT_EQ(settings->SetFrameRate(0), S_OK);
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    sink->acceptLimit = 1000000;
    ASSERT_EQ(graph->Run(), S_OK);
    // Each load waits for the stream lock, which the worker holds while it copies.
    for (int i = 0; i < 40; ++i) {
        // Waiting for three further samples before each load gives the current picture a chance to
        // be delivered. Without it a picture could be replaced before any sample showed it.
        ASSERT_TRUE(sink->WaitForSamples(sink->SampleCount() + 3));
        ASSERT_EQ(LoadPicture(i % 2 ? "rgb.bmp" : "rgb2.bmp"), S_OK);
    }
    ASSERT_EQ(graph->Stop(), S_OK);
    ASSERT_FALSE(sink->Samples().empty());
    std::size_t second = 0;
    for (const ReceivedSample &s : sink->Samples()) {
        // Since the two pictures differ in each pixel byte, a sample copied partly from one and
        // partly from the other equals neither.
        ASSERT_TRUE(s.data == Rows24() || s.data == Rows24(3));
        second += s.data == Rows24(3);
    }
    // Both pictures have to appear among the samples; otherwise the comparison above would have
    // proved nothing about the change between them.
    EXPECT_GT(second, 0u);
    EXPECT_LT(second, sink->Samples().size());
}

TEST_F(StillSource, SavedBlockLayoutAndSizes)
{
    ULONGLONG size = 0;
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(Saved(), Block(1, 10, nullptr));
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_POINTER);

    ASSERT_EQ(settings->SetFrameRate(7), S_OK);
    ASSERT_EQ(LoadPicture("a.bmp"), S_OK);
    const std::u16string name = Path("a.bmp");
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    // The two fixed values take 8 bytes, the length field 4 and the null 2, which gives 8 + 2n + 6
    // for a name of n characters. GetSizeMax is exact here, not a rounded bound.
    EXPECT_EQ(size, 8u + 2 * name.size() + 6);
    EXPECT_EQ(Saved(), Block(1, 7, &name));
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}

TEST_F(StillSource, SavingClearsTheDirtyFlagOnlyWhenAsked)
{
    ASSERT_EQ(settings->SetFrameRate(12), S_OK);
    Saved(FALSE);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    Saved(TRUE);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST_F(StillSource, ASavedBlockLoadsIntoAnotherFilter)
{
    ASSERT_EQ(settings->SetFrameRate(25), S_OK);
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    // The block carries the path and not the pixels, so the second filter reads the picture from
    // the file again.
    const std::vector<BYTE> block = Saved(FALSE);

    ComPtr<IBaseFilter> other;
    ASSERT_EQ(CoCreateInstance(CLSID_StillSourceFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, other.PutVoid()),
              S_OK);
    // All four pointers have to move to the new object. Any one left out would go on talking to
    // the first filter, whose state already matches the expected values.
    filter = other;
    ASSERT_EQ(filter.As(IID_IStillSourceFilter, settings), S_OK);
    ASSERT_EQ(filter.As(IID_IFileSourceFilter, file), S_OK);
    ASSERT_EQ(filter.As(IID_IPersistStream, persist), S_OK);
    ASSERT_EQ(LoadBlock(block), S_OK);
    EXPECT_EQ(Rate(), 25u);
    EXPECT_EQ(CurrentFile(), Path("rgb.bmp"));
    EXPECT_EQ(CurrentType().subtype, MEDIASUBTYPE_RGB24);
    // The load changed rate and picture, yet the filter is clean: its state now equals what is
    // stored.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST_F(StillSource, BadBlocksAreRefusedAndChangeNothing)
{
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    Saved(TRUE);
    const std::u16string cut = Path("cut.bmp");
    const std::u16string good = Path("rgb2.bmp");
    std::vector<BYTE> truncated = Block(1, 20, &good);
    // Six bytes less removes the null and the last two characters, while the length field still
    // announces the whole name.
    truncated.resize(truncated.size() - 6);
    std::vector<BYTE> noNull = Block(1, 20, &good);
    // The last two bytes are the null; changing the lower one turns it into a character and leaves
    // the length right.
    noNull[noNull.size() - 2] = 'x';
    std::vector<BYTE> oddLength = Block(1, 20, &good);
    // Byte 8 is the lowest byte of the length field, so the length becomes odd whatever the path
    // is. UTF-16 text cannot have an odd number of bytes.
    oddLength[8] = 5;
    struct Case {
        const char *what;
        std::vector<BYTE> block;
        HRESULT expected;
    } cases[] = {
        {"version 2", Block(2, 20, &good), kBadVersion},
        {"version only", {1, 0, 0}, kBadVersion},
        {"cut inside the name", truncated, kBadVersion},
        {"name without its null", noNull, kBadVersion},
        {"odd name length", oddLength, kBadVersion},
        {"unreadable picture", Block(1, 20, &cut), E_FAIL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoadBlock(c.block), c.expected) << c.what;
        // The blocks with a name ask for rate 20. Finding 10 shows that the rate is not taken over
        // before the whole block, picture included, has proved good.
        EXPECT_EQ(Rate(), 10u) << c.what;
        EXPECT_EQ(CurrentFile(), Path("rgb.bmp")) << c.what;
        EXPECT_EQ(persist->IsDirty(), S_FALSE) << c.what;
    }
    auto failing = ComPtr<MemoryStream>::Attach(MemoryStream::Create(Block(1, 20, &good)));
    // The fault comes inside the frame rate: 4 bytes of version and 2 more are read first. A
    // stream's own error is passed on, unlike a block that simply ends early.
    failing->FailReadsAfter(6);
    EXPECT_EQ(persist->Load(failing.Get()), STG_E_READFAULT);
    auto full = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    // Version and rate fit into the 8 bytes, and writing the name length is what fails.
    full->FailWritesAfter(8);
    EXPECT_EQ(persist->Save(full.Get(), TRUE), STG_E_WRITEFAULT);
}

TEST_F(StillSource, ABlockWithoutANameSetsTheRateAlone)
{
    ASSERT_EQ(LoadBlock(Block(1, 15, nullptr)), S_OK);
    EXPECT_EQ(Rate(), 15u);
    EXPECT_EQ(CurrentFile(), u"");
    ASSERT_EQ(LoadPicture("rgb.bmp"), S_OK);
    ASSERT_EQ(LoadBlock(Block(1, 20, nullptr)), S_OK);
    EXPECT_EQ(Rate(), 20u);
    EXPECT_EQ(CurrentFile(), Path("rgb.bmp")); // the picture stays
}

TEST_F(StillSource, NamesItsTwoPages)
{
    ComPtr<win32::ISpecifyPropertyPages> pages;
    ASSERT_EQ(filter.As(win32::IID_ISpecifyPropertyPages, pages), S_OK);
    EXPECT_EQ(pages->GetPages(nullptr), E_INVALIDARG);
    win32::CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 2u);
    EXPECT_EQ(list.pElems[0], CLSID_StillSourceGeneralPage);
    EXPECT_EQ(list.pElems[1], CLSID_StillSourceAboutPage);
    // The array was allocated by the filter as task memory and is the caller's to free.
    CoTaskMemFree(list.pElems);
}

TEST_F(StillSource, OneOutputPinThatIgnoresQualityMessages)
{
    auto pin = FindPinByDirection(filter.Get(), PINDIR_OUTPUT);
    ASSERT_TRUE(pin);
    PIN_INFO info{};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.achName), u"Still Stream");
    // QueryPinInfo hands out a counted reference to the filter, which has to be given back or the
    // filter would outlive the test.
    info.pFilter->Release();
    ComPtr<IQualityControl> quality;
    ASSERT_EQ(pin.As(IID_IQualityControl, quality), S_OK);
    EXPECT_EQ(quality->Notify(filter.Get(), Quality{Flood, 500, 0, 0}), S_OK);
    ComPtr<IPin> found;
    // The pin is found by its identifier "1", which differs from the name shown in its pin
    // information.
    EXPECT_EQ(filter->FindPin(u"1", found.Put()), S_OK);
    EXPECT_EQ(found.Get(), pin.Get());
}

} // namespace
