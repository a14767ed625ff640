// The streaming layer: published codes, media types owning their format blocks, the
// allocator and its samples, pins connecting through the test graph, filter states and the
// event sink, and the fake source and sink the filter tests build on.
#include "com/ComPtr.h"
#include "dshow/Allocator.h"
#include "dshow/MediaType.h"
#include "dshow/Setup.h"
#include "dshow/Sync.h"
#include "dshow/TestHost.h"
#include "ProcessMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sys/resource.h>

#include <thread>

using namespace com;
using namespace dshow;

namespace {

TEST(Codes, KeepTheirPublishedValues)
{
    // Each code stands beside its value as an unsigned 32-bit number, since failure codes have the
    // top bit set and read as negative in the signed HRESULT.
    const std::pair<HRESULT, std::uint32_t> codes[] = {
        {E_POINTER, 0x80004003},           {E_INVALIDARG, 0x80070057},
        {E_NOTIMPL, 0x80004001},           {E_FAIL, 0x80004005},
        {E_UNEXPECTED, 0x8000FFFF},        {E_OUTOFMEMORY, 0x8007000E},
        {CLASS_E_CLASSNOTAVAILABLE, 0x80040111},
        {VFW_E_INVALIDMEDIATYPE, 0x80040200}, {VFW_E_NOT_CONNECTED, 0x80040209},
        {VFW_E_BADALIGN, 0x8004020E},      {VFW_E_TYPE_NOT_ACCEPTED, 0x8004022A},
        {VFW_E_INVALID_FILE_FORMAT, 0x8004022F}, {VFW_S_NO_MORE_ITEMS, 0x00040103},
        {VFW_E_ALREADY_CONNECTED, 0x80040204}, {VFW_E_BUFFER_OVERFLOW, 0x8004020D},
    };
    for (const auto &[code, value] : codes)
        EXPECT_EQ(std::uint32_t(code), value);
    EXPECT_EQ(EC_QUALITY_CHANGE, 0x0B);
    EXPECT_EQ(MERIT_DO_NOT_USE, 0x200000u);
    EXPECT_EQ(GuidToString(MEDIASUBTYPE_RGB32), "{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
    EXPECT_EQ(GuidToString(FORMAT_VideoInfo), "{05589F80-C356-11CE-BF01-00AA0055595A}");
}

TEST(MediaType, CopiesOwnTheirFormatBlock)
{
    // The expected size is 640 * 480 pixels * 4 bytes = 1228800. The 88-byte format block is a
    // VIDEOINFOHEADER, 48 bytes ahead of its 40-byte bitmap header.
    CMediaType a = MakeVideoType(MEDIASUBTYPE_RGB32, 640, 480, 32);
    EXPECT_EQ(a.FormatLength(), 88u);
    EXPECT_EQ(a.lSampleSize, 1228800u);
    EXPECT_TRUE(a.IsFixedSize());
    CMediaType b(a);
    ASSERT_NE(b.pbFormat, a.pbFormat);
    EXPECT_TRUE(a == b);
    // Writing through b's header shows two things: equality compares the contents of the format
    // block, since only biWidth now differs, and the copy is deep, since a still reads 640
    // afterwards.
    BitmapHeaderOf(b)->biWidth = 320;
    EXPECT_FALSE(a == b);
    EXPECT_EQ(BitmapHeaderOf(a)->biWidth, 640);

    // CreateMediaType allocates both the structure and its own format block, so the result has to
    // go back through DeleteMediaType, which releases the two together.
    AM_MEDIA_TYPE *copy = CreateMediaType(&a);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pbFormat, a.pbFormat);
    DeleteMediaType(copy);

    // Rows are padded to 4 bytes: 101 pixels * 3 bytes = 303, rounded up to 304. The negative
    // height marks a top-down image and counts by magnitude, which gives 304 * 3 = 912 bytes. The
    // last argument selects the longer header, 112 bytes instead of 88.
    CMediaType v2 = MakeVideoType(MEDIASUBTYPE_RGB24, 101, -3, 24, true);
    EXPECT_EQ(v2.FormatLength(), 112u);
    EXPECT_EQ(v2.lSampleSize, 304u * 3);
    EXPECT_EQ(BitmapHeaderOf(v2)->biHeight, -3);
    // Sizes past 32 bits wrap as the type's fields hold them; the header keeps its values.
    CMediaType tall = MakeVideoType(MEDIASUBTYPE_RGB32, 3, INT_MIN, 32);
    EXPECT_EQ(BitmapHeaderOf(tall)->biHeight, INT_MIN);
    // A row takes 3 * 4 = 12 bytes and the height's magnitude is 2^31, so the product is 6 * 2^32,
    // whose low 32 bits are 0. With a sample size of 0 the type no longer counts as fixed size.
    EXPECT_EQ(BitmapHeaderOf(tall)->biSizeImage, 0u);
    EXPECT_FALSE(tall.IsFixedSize());
    v2.Clear();
    EXPECT_FALSE(v2.IsValid());
    EXPECT_EQ(v2.pbFormat, nullptr);
}

TEST(Allocator, GrantsAlignedBuffersAndTakesThemBack)
{
    auto alloc = ComPtr<CMemAllocator>::Attach(CMemAllocator::Create());
    // The fields are buffer count, buffer size, alignment and prefix. An alignment of 24 is
    // refused because it isn't a power of two; the second request uses 32.
    ALLOCATOR_PROPERTIES req{2, 1000, 24, 0}, actual{};
    EXPECT_EQ(alloc->SetProperties(&req, &actual), VFW_E_BADALIGN);
    req = {2, 1000, 32, 5};
    ASSERT_EQ(alloc->SetProperties(&req, &actual), S_OK);
    EXPECT_EQ(actual.cBuffers, 2);
    EXPECT_EQ(actual.cbAlign, 32);

    IMediaSample *s = nullptr;
    EXPECT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(alloc->Commit(), S_OK);
    EXPECT_EQ(alloc->SetProperties(&req, &actual), VFW_E_ALREADY_COMMITTED);
    IMediaSample *a = nullptr, *b = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&a, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(alloc->GetBuffer(&b, nullptr, nullptr, 0), S_OK);
    BYTE *p = nullptr;
    a->GetPointer(&p);
    // The alignment holds for the data pointer itself, even though the request also asks for a
    // 5-byte prefix in front of it. GetSize likewise reports the 1000 data bytes without prefix or
    // padding.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    EXPECT_EQ(a->GetSize(), 1000);
    EXPECT_EQ(alloc->OutstandingSamples(), 2);
    // Both buffers are out, so a request without AM_GBF_NOWAIT would block this thread for good;
    // with the flag it returns at once with a timeout.
    EXPECT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);

    // A waiting request gets the buffer released by another thread.
    std::thread releaser([b] { b->Release(); });
    // It doesn't matter whether the other thread releases before or after this call starts to
    // wait: b's buffer is the one that can come free, and the call returns with it either way.
    // From here on b must not be used.
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    releaser.join();
    s->Release();
    a->Release();
    EXPECT_EQ(alloc->OutstandingSamples(), 0);

    // Decommitted with a sample out: the sample still works, later requests are refused.
    ASSERT_EQ(alloc->GetBuffer(&a, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(alloc->Decommit(), S_OK);
    EXPECT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(a->SetActualDataLength(10), S_OK);
    // This release comes after Decommit, so the allocator has to take back a buffer while it is
    // already decommitted.
    a->Release();
}

TEST(Allocator, SamplesKeepTimesFlagsTypeAndStream)
{
    auto alloc = ComPtr<CMemAllocator>::Attach(CMemAllocator::Create());
    // One buffer is enough and also needed: after the release at the end, the next GetBuffer can
    // only hand out the same sample again, which is what shows that its old state was cleared.
    ALLOCATOR_PROPERTIES req{1, 64, 16, 0}, actual{};
    alloc->SetProperties(&req, &actual);
    alloc->Commit();
    IMediaSample *s = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);

    REFERENCE_TIME t0 = 0, t1 = 0;
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
    REFERENCE_TIME start = 100, stop = 200;
    // With no stop time given, GetTime still fills in one, a unit after the start: 100 becomes
    // 101. The success code VFW_S_NO_STOP_TIME tells the caller that it was made up.
    s->SetTime(&start, nullptr);
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(t1, 101);
    s->SetTime(&start, &stop);
    EXPECT_EQ(s->GetTime(&t0, &t1), S_OK);
    EXPECT_EQ(t1, 200);
    LONGLONG m0 = 0, m1 = 0;
    EXPECT_EQ(s->GetMediaTime(&m0, &m1), VFW_E_MEDIA_TIME_NOT_SET);
    LONGLONG ms = 5, me = 6;
    s->SetMediaTime(&ms, &me);
    EXPECT_EQ(s->GetMediaTime(&m0, &m1), S_OK);
    EXPECT_EQ(m1, 6);
    s->SetSyncPoint(TRUE);
    EXPECT_EQ(s->IsSyncPoint(), S_OK);
    // The buffer holds 64 bytes, so 65 is the smallest length that has to be refused.
    EXPECT_EQ(s->SetActualDataLength(65), VFW_E_BUFFER_OVERFLOW);

    AM_MEDIA_TYPE *mt = nullptr;
    EXPECT_EQ(s->GetMediaType(&mt), S_FALSE);
    CMediaType type = MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32);
    s->SetMediaType(&type);
    // S_OK means the caller received its own copy of the type and must delete it. The S_FALSE
    // above means that no type is attached and there is nothing to free.
    ASSERT_EQ(s->GetMediaType(&mt), S_OK);
    EXPECT_TRUE(CMediaType(*mt) == type);
    DeleteMediaType(mt);

    ComPtr<IMediaSample2> s2;
    ASSERT_EQ(s->QueryInterface(IID_IMediaSample2, s2.PutVoid()), S_OK);
    AM_SAMPLE2_PROPERTIES props{};
    ASSERT_EQ(s2->GetProperties(sizeof props, reinterpret_cast<BYTE *>(&props)), S_OK);
    EXPECT_EQ(props.dwStreamId, AM_STREAM_MEDIA);
    EXPECT_TRUE(props.dwSampleFlags & AM_SAMPLE_TYPECHANGED);
    // The whole structure is read, one field changed and everything written back, so the other
    // properties return to the sample with the values it just reported.
    props.dwStreamId = AM_STREAM_CONTROL;
    ASSERT_EQ(s2->SetProperties(sizeof props, reinterpret_cast<const BYTE *>(&props)), S_OK);
    ASSERT_EQ(s2->GetProperties(sizeof props, reinterpret_cast<BYTE *>(&props)), S_OK);
    EXPECT_EQ(props.dwStreamId, AM_STREAM_CONTROL);
    // s2 holds a reference to the sample. If it were kept, the Release below would not send the
    // sample back, and the GetBuffer after it would wait forever for the allocator's one buffer.
    s2.Reset();

    // Back in the allocator, the sample starts afresh.
    s->Release();
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(s->GetMediaType(&mt), S_FALSE);
    EXPECT_EQ(s->GetTime(&t0, &t1), VFW_E_SAMPLE_TIME_NOT_SET);
    s->Release();
}

TEST(Allocator, PropertiesHandedBackKeepTheSamplesOwnTypeAndBuffersStartAsZeros)
{
    auto alloc = ComPtr<CMemAllocator>::Attach(CMemAllocator::Create());
    ALLOCATOR_PROPERTIES req{2, 64, 16, 0}, actual{};
    ASSERT_EQ(alloc->SetProperties(&req, &actual), S_OK);
    ASSERT_EQ(alloc->Commit(), S_OK);
    IMediaSample *s = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    BYTE *p = nullptr;
    ASSERT_EQ(s->GetPointer(&p), S_OK);
    EXPECT_EQ(std::vector<BYTE>(p, p + 64), std::vector<BYTE>(64, 0));

    const CMediaType type = MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32, false, 4321);
    // The sample is given a separate copy, so that type stays an independent reference for the
    // comparisons below.
    CMediaType copy(type);
    ASSERT_EQ(s->SetMediaType(&copy), S_OK);
    // The properties point at the sample's own type block; handed back, it stays the type.
    ComPtr<IMediaSample2> s2;
    ASSERT_EQ(s->QueryInterface(IID_IMediaSample2, s2.PutVoid()), S_OK);
    AM_SAMPLE2_PROPERTIES props{};
    ASSERT_EQ(s2->GetProperties(sizeof props, reinterpret_cast<BYTE *>(&props)), S_OK);
    ASSERT_NE(props.pMediaType, nullptr);
    // Source and destination are the same block here. An implementation that freed its old type
    // before copying the new one would read freed memory, so the copy has to come first or the
    // case has to be recognised.
    ASSERT_EQ(s2->SetProperties(sizeof props, reinterpret_cast<const BYTE *>(&props)), S_OK);
    AM_MEDIA_TYPE *mt = nullptr;
    ASSERT_EQ(s->GetMediaType(&mt), S_OK);
    EXPECT_TRUE(CMediaType(*mt) == type);
    DeleteMediaType(mt);
    // And once more through SetMediaType with the block itself.
    ASSERT_EQ(s2->GetProperties(sizeof props, reinterpret_cast<BYTE *>(&props)), S_OK);
    ASSERT_EQ(s->SetMediaType(props.pMediaType), S_OK);
    ASSERT_EQ(s->GetMediaType(&mt), S_OK);
    EXPECT_TRUE(CMediaType(*mt) == type);
    DeleteMediaType(mt);
    s2.Reset();
    s->Release();
}

// The sanitizers' allocators keep their own rules: they fill new blocks, and they end the
// process when the system refuses memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
// GCC announces its sanitizers with the macros tested above, while Clang answers through
// __has_feature. That name may only be used where it is defined, hence the separate branch.
constexpr bool kSanitizerAllocator = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitizerAllocator = false;
#endif

TEST(Allocator, BuffersOfAFrameNearTheLimitCostWhatIsWrittenAndMemoryRefusedIsOutOfMemory)
{
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator fills and ends on refusal";
    // Two buffers just under 2 GiB each, as a frame at the limit gets them.
    const LONG size = INT_MAX - 4095;
    auto alloc = ComPtr<CMemAllocator>::Attach(CMemAllocator::Create());
    // INT_MAX - 4095 is 2147479552, or 2^31 - 4096, so the two buffers together ask for 4 GiB less
    // 8 KiB.
    ALLOCATOR_PROPERTIES req{2, size, 16, 0}, actual{};
    ASSERT_EQ(alloc->SetProperties(&req, &actual), S_OK);
    // Resident memory counts the pages actually touched. Growth below 64 MiB for nearly 4 GiB of
    // buffers shows that Commit reserves the memory without writing to it, so clearing the buffers
    // by hand would fail here.
    const long long before = testsupport::ProcessMemoryNow().resident;
    ASSERT_EQ(alloc->Commit(), S_OK);
    EXPECT_LT(testsupport::ProcessMemoryNow().resident - before, 64LL << 20);
    IMediaSample *s = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    BYTE *p = nullptr;
    ASSERT_EQ(s->GetPointer(&p), S_OK);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    // Three probes, at the first, middle and last byte, check for zeros while touching just a few
    // pages; reading the whole buffer would make the test slow and costly.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size / 2], 0);
    EXPECT_EQ(p[size - 1], 0);
    s->Release();
    // No sample is out, so the buffers are given back here. The Commit under the limit below
    // therefore needs fresh address space and cannot reuse what it had.
    ASSERT_EQ(alloc->Decommit(), S_OK);

    // Where the system has no room left for them, the commit fails as out of memory and the
    // allocator stays decommitted.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    // The limit leaves 1 GiB beyond what the process uses now, and one buffer needs almost 2 GiB,
    // so even the first cannot fit. Just the soft limit is lowered, which lets the process raise
    // it again afterwards.
    tight.rlim_cur = rlim_t(testsupport::ProcessMemoryNow().size + (1LL << 30));
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    // The result is kept and checked after the old limit is back, because a failing expectation
    // allocates memory for its message and shouldn't do so under the tight limit.
    const HRESULT refused = alloc->Commit();
    ::setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(refused, E_OUTOFMEMORY);
    EXPECT_FALSE(alloc->IsCommitted());
    EXPECT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_NOT_COMMITTED);
    // The same allocator commits normally once there is room, so the refusal left its properties
    // intact and no half-made set of buffers behind.
    EXPECT_EQ(alloc->Commit(), S_OK);
    EXPECT_EQ(alloc->Decommit(), S_OK);
}

TEST(Locks, AreReentrant)
{
    CCritSec cs;
    CAutoLock a(&cs);
    // Without reentrancy the thread would block here on the lock it already holds, and the test
    // would hang.
    CAutoLock b(&cs);
    bool other = true;
    // The attempt is made on a second thread because the owner could take a recursive mutex again.
    // Since other starts as true, a false shows that the attempt ran and was refused; the join
    // makes the value readable here.
    std::thread t([&] { other = cs.Mutex().try_lock(); });
    t.join();
    EXPECT_FALSE(other);
}

// ---- pins, states and the host ----

struct Pair {
    explicit Pair(const CMediaType &offered)
        : graph(ComPtr<TestGraph>::Attach(TestGraph::Create())),
          source(ComPtr<FakeSource>::Attach(FakeSource::Create(offered))),
          sink(ComPtr<FakeSink>::Attach(FakeSink::Create()))
    {
        graph->AddFilter(source.Get(), u"Source");
        graph->AddFilter(sink.Get(), u"Sink");
    }
    // The destructor body runs before the members let go, so the graph is cleared while both
    // filters are still held. The members are then released in reverse order: sink, source, graph.
    ~Pair() { graph->Clear(); }
    // Out and In return borrowed pointers that callers don't release, unlike the pin from
    // ConnectedTo, which arrives with a reference of its own.
    IPin *Out() const { return source->GetPin(0); }
    IPin *In() const { return sink->GetPin(0); }

    ComPtr<TestGraph> graph;
    ComPtr<FakeSource> source;
    ComPtr<FakeSink> sink;
};

TEST(Host, ConnectsStreamsAndDisconnects)
{
    const CMediaType offered = MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32);
    Pair pair(offered);
    ASSERT_EQ(pair.graph->ConnectDirect(pair.Out(), pair.In(), nullptr), S_OK);
    EXPECT_TRUE(pair.sink->ConnectedType() == offered);
    EXPECT_EQ(pair.graph->ConnectDirect(pair.Out(), pair.In(), nullptr), VFW_E_ALREADY_CONNECTED);
    IPin *peer = nullptr;
    ASSERT_EQ(pair.In()->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, pair.Out());
    peer->Release();

    // While stopped, the allocator hands out no buffers.
    EXPECT_EQ(pair.source->SendFrame(std::vector<BYTE>(16, 1)), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(pair.graph->Run(), S_OK);
    FILTER_STATE state{};
    pair.sink->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    // A running graph refuses to disconnect; the same call succeeds further down, after Stop.
    EXPECT_EQ(pair.graph->Disconnect(pair.In()), VFW_E_NOT_STOPPED);
    ASSERT_EQ(pair.source->SendFrame(std::vector<BYTE>(16, 7), AM_STREAM_MEDIA, 10, 20), S_OK);
    ASSERT_EQ(pair.source->SendEndOfStream(), S_OK);
    ASSERT_EQ(pair.sink->Samples().size(), 1u);
    EXPECT_EQ(pair.sink->Samples()[0].data, std::vector<BYTE>(16, 7));
    EXPECT_EQ(pair.sink->Samples()[0].start, 10);
    EXPECT_EQ(pair.sink->EndOfStreamCount(), 1);

    ASSERT_EQ(pair.graph->Pause(), S_OK);
    pair.source->GetState(0, &state);
    EXPECT_EQ(state, State_Paused);
    ASSERT_EQ(pair.graph->Stop(), S_OK);
    // Each call disconnects one end, so both pins have to be named before the connection is fully
    // gone.
    EXPECT_EQ(pair.graph->Disconnect(pair.In()), S_OK);
    EXPECT_EQ(pair.graph->Disconnect(pair.Out()), S_OK);
    EXPECT_EQ(pair.In()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
}

TEST(Host, RefusedTypesAndAllocatorRules)
{
    Pair pair(MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32));
    pair.sink->accept = [](const CMediaType &) { return VFW_E_TYPE_NOT_ACCEPTED; };
    // A failed attempt must leave both pins unconnected, because the same pair is connected again
    // below with the refusal removed.
    EXPECT_FALSE(SUCCEEDED(pair.graph->ConnectDirect(pair.Out(), pair.In(), nullptr)));
    EXPECT_FALSE(pair.sink->GetPin(0)->IsConnected());
    EXPECT_FALSE(pair.source->GetPin(0)->IsConnected());

    // The sink's allocator with its rules, and its requirements passed on.
    pair.sink->accept = nullptr;
    pair.sink->allocatorRules = AllocatorRules{.roundSizeTo = 100, .maxBuffers = 3, .dataOffset = 4};
    // Six buffers at an alignment of 8 are required, but the rules cap the count at 3 and round
    // the size up: a 2 x 2 frame of 16 bytes ends up in a 100-byte buffer. Requests() keeps what
    // was asked for, so it still shows 6.
    pair.sink->requirements = ALLOCATOR_PROPERTIES{6, 0, 8, 0};
    ASSERT_EQ(pair.graph->ConnectDirect(pair.Out(), pair.In(), nullptr), S_OK);
    TestAllocator *alloc = pair.sink->OfferedAllocator();
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(pair.sink->NotifiedAllocator(), alloc);
    ALLOCATOR_PROPERTIES props{};
    alloc->GetProperties(&props);
    EXPECT_EQ(props.cbBuffer, 100);
    EXPECT_EQ(props.cBuffers, 3);
    EXPECT_EQ(alloc->Requests().back().cBuffers, 6);
    EXPECT_EQ(alloc->Requests().back().cbAlign, 8);
    ASSERT_EQ(pair.graph->Run(), S_OK);
    ASSERT_EQ(pair.source->SendFrame(std::vector<BYTE>(16, 1)), S_OK);
    // The data offset of 4 moves the pointer off the 8-byte boundary, so the remainder is 4. This
    // gives filter tests a way to feed data that isn't aligned as requested.
    EXPECT_EQ(pair.sink->Samples()[0].address % 8, 4u);

    // A refused alignment.
    auto refusing = ComPtr<TestAllocator>::Attach(TestAllocator::Create({.refuseAlignAbove = 4}));
    ALLOCATOR_PROPERTIES req{1, 10, 16, 0}, actual{};
    EXPECT_EQ(refusing->SetProperties(&req, &actual), VFW_E_BADALIGN);
    // An alignment equal to refuseAlignAbove is still accepted; refusal starts above it, as with
    // the 16 just tried.
    req.cbAlign = 4;
    EXPECT_EQ(refusing->SetProperties(&req, &actual), S_OK);
}

TEST(Host, SourceSeekingAndSinkPinConnection)
{
    Pair pair(MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32));
    ComPtr<IMediaSeeking> seeking;
    ASSERT_EQ(pair.Out()->QueryInterface(IID_IMediaSeeking, seeking.PutVoid()), S_OK);
    LONGLONG pos = 0;
    EXPECT_EQ(seeking->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    ASSERT_EQ(pair.source->SeekCalls().size(), 1u);
    EXPECT_EQ(pair.source->SeekCalls()[0].currentFlags, AM_SEEKING_AbsolutePositioning);

    ComPtr<IPinConnection> connection;
    ASSERT_EQ(pair.In()->QueryInterface(IID_IPinConnection, connection.PutVoid()), S_OK);
    const CMediaType video = MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32);
    EXPECT_EQ(connection->DynamicQueryAccept(&video), S_OK);
    pair.sink->dynamicQueryAcceptResult = S_FALSE;
    EXPECT_EQ(connection->DynamicQueryAccept(&video), S_FALSE);
    connection.Reset();
    // The switch is read when the interface is asked for, so the pin that answered above now
    // refuses the same query.
    pair.sink->withPinConnection = false;
    EXPECT_EQ(pair.In()->QueryInterface(IID_IPinConnection, connection.PutVoid()), E_NOINTERFACE);

    // A format change from the connected source reaches the sink's ReceiveConnection.
    ASSERT_EQ(pair.graph->ConnectDirect(pair.Out(), pair.In(), nullptr), S_OK);
    const CMediaType bigger = MakeVideoType(MEDIASUBTYPE_RGB32, 4, 4, 32);
    ASSERT_EQ(pair.source->ChangeFormat(bigger), S_OK);
    EXPECT_EQ(pair.sink->Reconnections(), 1);
    EXPECT_TRUE(pair.sink->ConnectedType() == bigger);
    // The sink's answer travels back through ChangeFormat, so a test can make a format change fail
    // at the source.
    pair.sink->reconnectResult = E_FAIL;
    EXPECT_EQ(pair.source->ChangeFormat(video), E_FAIL);
}

TEST(Host, EventsReachTheGraph)
{
    Pair pair(MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32));
    EXPECT_EQ(pair.sink->NotifyEvent(EC_COMPLETE, 1, 2), S_OK);
    ASSERT_EQ(pair.graph->Events().size(), 1u);
    EXPECT_EQ(pair.graph->Events()[0].code, EC_COMPLETE);
    EXPECT_EQ(pair.graph->Events()[0].param2, 2);
    auto alone = ComPtr<FakeSink>::Attach(FakeSink::Create());
    // A filter that was never added to a graph has no event sink to pass the event to, and says so
    // with E_NOTIMPL.
    EXPECT_EQ(alone->NotifyEvent(EC_COMPLETE, 0, 0), E_NOTIMPL);
}

} // namespace
