// The transform filter base between the fake source and sink: pins, aligned and unaligned
// buffers with the scratch frame, the output allocator's request, the format change while
// connected with its states, and samples that are not media.
#include "TransformFilterEx.h"

#include "FilterTestSupport.h"

#include "com/ComPtr.h"
#include "dshow/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace com;
using namespace dshow;

namespace {

inline constexpr CLSID CLSID_TestTransform = MakeGuid("{0E4B1C7A-5D2F-4A39-8B61-3C9F7E2D1A05}");

using filter_tests::Rgb32;

// Passes frames on with every byte increased by one; output type = input type, or the input
// type under each subtype of outputSubtypes when that is set.
class CTestTransform final : public CTransformFilterEx {
public:
    // The caller owns the reference added here, so the pointer goes to ComPtr::Attach, which takes
    // it over without adding another.
    static CTestTransform *Create()
    {
        auto *f = new CTestTransform();
        f->NonDelegatingAddRef();
        return f;
    }

    // What one TransformBuffer call was given. The pointers are kept for comparing addresses only;
    // the buffers behind them are reused for later frames.
    struct Call {
        const BYTE *in;
        BYTE *out;
        bool stampNext;
    };
    std::vector<Call> calls;
    // Every SetMediaType of the output adds an entry, those made while connecting included, so a
    // test compares with the size it noted before.
    std::vector<CMediaType> outputTypesSet;
    // TransformBuffer returns this value; with anything but S_OK it leaves the output buffer
    // unwritten.
    HRESULT result = S_OK;
    std::function<bool(const CMediaType &)> refuseOutput;
    // CheckInputType does not ask this function, so a type can pass the check and still fail when
    // it is set.
    std::function<bool(const CMediaType &)> refuseInputAtSet; // SetMediaType of the input fails
    std::vector<GUID> outputSubtypes;

    HRESULT CheckInputType(const CMediaType *mt) override
    {
        return mt->subtype == MEDIASUBTYPE_RGB32 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CheckTransform(const CMediaType *in, const CMediaType *out) override
    {
        // The refusal is asked first and overrides the rest. With a list of subtypes, an output
        // type only has to be on it, whatever the input's subtype; without one, both subtypes must
        // match.
        if (refuseOutput && refuseOutput(*out))
            return VFW_E_TYPE_NOT_ACCEPTED;
        if (!outputSubtypes.empty())
            return std::find(outputSubtypes.begin(), outputSubtypes.end(), out->subtype) != outputSubtypes.end()
                       ? S_OK
                       : VFW_E_TYPE_NOT_ACCEPTED;
        return in->subtype == out->subtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int pos, CMediaType *mt) override
    {
        if (pos < 0)
            return E_INVALIDARG;
        // An empty list still offers one type, the input's own: position 0 succeeds and position 1
        // ends the enumeration. With two subtypes, the end comes at position 2.
        if (pos >= int(std::max<std::size_t>(outputSubtypes.size(), 1)))
            return VFW_S_NO_MORE_ITEMS;
        *mt = m_pInput->CurrentMediaType();
        // Only the subtype is replaced; picture size and sample size stay those of the input type.
        if (!outputSubtypes.empty())
            mt->subtype = outputSubtypes[std::size_t(pos)];
        return S_OK;
    }
    HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType *mt) override
    {
        if (dir == PINDIR_OUTPUT)
            outputTypesSet.push_back(*mt);
        if (dir == PINDIR_INPUT && refuseInputAtSet && refuseInputAtSet(*mt))
            return E_INVALIDARG;
        return S_OK;
    }
    HRESULT TransformBuffer(const BYTE *in, BYTE *out) override
    {
        // The call is recorded before the result is looked at, so `calls` also counts dropped and
        // failed frames. The stamp flag is read here because it is cleared again by the time
        // SendFrame returns.
        calls.push_back({in, out, IsStampNextSample()});
        if (result != S_OK)
            return result;
        // The count comes from the output type, not from the buffer, so bytes of a larger buffer
        // past the frame are left as they were.
        const ULONG n = m_pOutput->CurrentMediaType().lSampleSize;
        for (ULONG i = 0; i < n; ++i)
            out[i] = BYTE(in[i] + 1);
        return S_OK;
    }

private:
    CTestTransform() : CTransformFilterEx("Test transform", CLSID_TestTransform) {}
};

// Neighbouring bytes differ, so a shifted or partial copy shows up in a comparison. Values wrap
// past 255: with first = 10, byte 246 is 0.
std::vector<BYTE> Frame(std::size_t n, BYTE first = 10)
{
    std::vector<BYTE> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = BYTE(first + i);
    return v;
}

// What CTestTransform makes of a frame, with the same wrap from 255 to 0.
std::vector<BYTE> Transformed(const std::vector<BYTE> &v)
{
    std::vector<BYTE> r(v);
    for (BYTE &b : r)
        ++b;
    return r;
}

// Source -> test transform -> sink; `filter` is the test transform itself.
struct Chain : filter_tests::FilterChain {
    // The filter is made here and passed to the private constructor, so that the base and the
    // `filter` member get the same object.
    explicit Chain(const CMediaType &offered)
        : Chain(ComPtr<CTestTransform>::Attach(CTestTransform::Create()), offered)
    {
    }
    HRESULT ConnectAndRun() { return Start(); }
    int QualityEvents() const
    {
        return int(std::count_if(graph->Events().begin(), graph->Events().end(),
                                 [](const GraphEvent &e) { return e.code == EC_QUALITY_CHANGE; }));
    }

    ComPtr<CTestTransform> filter;

private:
    // The base is built before the member, so transform.Get() is read while `transform` still
    // holds the filter; the move empties it only afterwards.
    Chain(ComPtr<CTestTransform> transform, const CMediaType &offered)
        : FilterChain(transform.Get(), offered, u"Transform"), filter(std::move(transform))
    {
    }
};

TEST(TransformFilterEx, PinsAreMadeTogetherOnFirstUse)
{
    auto filter = ComPtr<CTestTransform>::Attach(CTestTransform::Create());
    EXPECT_EQ(filter->GetPinCount(), 2);
    EXPECT_EQ(filter->InputPin(), nullptr);
    // An index out of range gets no pin, yet the call makes both: InputPin() is null before it and
    // set after it.
    EXPECT_EQ(filter->GetPin(2), nullptr);
    ASSERT_NE(filter->InputPin(), nullptr);
    ASSERT_NE(filter->OutputPin(), nullptr);
    EXPECT_EQ(filter->GetPin(-1), nullptr);
    EXPECT_EQ(filter->GetPin(0), filter->InputPin());
    EXPECT_EQ(filter->GetPin(1), filter->OutputPin());
    EXPECT_EQ(filter->GetPin(0)->Name(), u"Input");
    EXPECT_EQ(filter->GetPin(1)->Name(), u"Output");

    // The fields are buffers, size, alignment and prefix, in that order. Only the alignment may
    // change, from 4 to 16; the other three must come back as they went in.
    ALLOCATOR_PROPERTIES props{3, 100, 4, 2};
    auto *input = static_cast<CTransformInputPinEx *>(filter->GetPin(0));
    EXPECT_EQ(input->GetAllocatorRequirements(&props), S_OK);
    EXPECT_EQ(props.cbAlign, 16);
    EXPECT_EQ(props.cBuffers, 3);
    EXPECT_EQ(props.cbBuffer, 100);
    EXPECT_EQ(props.cbPrefix, 2);
    EXPECT_EQ(input->GetAllocatorRequirements(nullptr), E_INVALIDARG);

    // 0x1008 leaves 8 when divided by 16. Null counts as unaligned although its address divides
    // evenly.
    EXPECT_TRUE(IsAligned16(reinterpret_cast<void *>(0x1000)));
    EXPECT_FALSE(IsAligned16(reinterpret_cast<void *>(0x1008)));
    EXPECT_FALSE(IsAligned16(nullptr));
}

TEST(TransformFilterEx, AlignedBuffersGoStraightThrough)
{
    Chain chain(Rgb32(2, 2));
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    const auto frame = Frame(16);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    ASSERT_EQ(chain.filter->calls.size(), 1u);
    // The transform wrote directly into the buffer the sink received, so there was no copy and no
    // scratch frame had to be made.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chain.filter->calls[0].out), chain.sink->Samples()[0].address);
    EXPECT_EQ(chain.sink->Samples()[0].data, Transformed(frame));
    EXPECT_TRUE(chain.filter->ScratchBuffer().Empty());
}

TEST(TransformFilterEx, InputBufferOffTheAlignmentFailsTheSample)
{
    Chain chain(Rgb32(2, 2));
    // The source's data pointers now lie 8 bytes off a 16-byte boundary. There is no scratch frame
    // for input, so the sample fails before the transform is called.
    chain.source->UseOwnAllocator({.dataOffset = 8});
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    EXPECT_EQ(chain.source->SendFrame(Frame(16)), E_INVALIDARG);
    EXPECT_TRUE(chain.filter->calls.empty());
    EXPECT_EQ(chain.sink->SampleCount(), 0);
}

TEST(TransformFilterEx, UnalignedOutputGoesThroughTheScratchFrame)
{
    Chain chain(Rgb32(2, 2));
    chain.sink->allocatorRules = AllocatorRules{.dataOffset = 4};
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    const auto frame = Frame(16);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    const ReceivedSample &s = chain.sink->Samples()[0];
    EXPECT_EQ(s.address % 16, 4u);
    ASSERT_EQ(chain.filter->calls.size(), 1u);
    // The sink's buffer is 4 bytes off the boundary, but the filter must still be handed an
    // aligned pointer, here the scratch frame's.
    EXPECT_TRUE(IsAligned16(chain.filter->calls[0].out));
    EXPECT_EQ(chain.filter->calls[0].out, chain.filter->ScratchBuffer().Get());
    EXPECT_EQ(s.data, Transformed(frame));
    EXPECT_EQ(chain.filter->ScratchBuffer().Size(), 16);

    // A dropped frame leaves the output alone and is not delivered; the quality change is
    // told once.
    chain.filter->result = S_FALSE;
    // S_FALSE from the transform means a dropped frame and reaches the source as S_OK, so that
    // streaming goes on.
    EXPECT_EQ(chain.source->SendFrame(Frame(16, 50)), S_OK);
    EXPECT_EQ(chain.source->SendFrame(Frame(16, 60)), S_OK);
    EXPECT_EQ(chain.sink->SampleCount(), 1);
    EXPECT_EQ(chain.QualityEvents(), 1);
    {
        // The allocator hands out the buffer the dropped frames were given: still the first frame.
        ComPtr<IMediaSample> again;
        ASSERT_EQ(chain.sink->OfferedAllocator()->GetBuffer(again.Put(), nullptr, nullptr, 0), S_OK);
        BYTE *p = nullptr;
        again->GetPointer(&p);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p), chain.sink->Samples()[0].address);
        EXPECT_EQ(std::vector<BYTE>(p, p + 16), Transformed(frame));
    }
    // The scratch frame is kept, not made per sample.
    EXPECT_EQ(chain.filter->calls[2].out, chain.filter->calls[0].out);

    // A failure fails the sample; another success code drops it undelivered.
    chain.filter->result = E_UNEXPECTED;
    EXPECT_EQ(chain.source->SendFrame(Frame(16)), E_UNEXPECTED);
    // HRESULT(2) is a success code other than S_OK and S_FALSE. Unlike S_FALSE it is passed back
    // to the source as it is.
    chain.filter->result = HRESULT(2);
    EXPECT_EQ(chain.source->SendFrame(Frame(16)), HRESULT(2));
    EXPECT_EQ(chain.sink->SampleCount(), 1);
}

TEST(TransformFilterEx, ScratchFrameBytesTheFilterDoesNotWriteAreZero)
{
    // Buffers of 64 bytes for a 16-byte frame, off the alignment: the filter writes the frame
    // into the scratch frame and the whole scratch frame goes into the buffer.
    Chain chain(Rgb32(2, 2));
    chain.sink->allocatorRules = AllocatorRules{.roundSizeTo = 64, .dataOffset = 4};
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    const auto frame = Frame(16);
    // The scratch frame is not made before the first sample needs it, so this has to run ahead of
    // SendFrame to bear on the memory it gets.
    filter_tests::LeaveFreedBlocksFilled(64);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    const ReceivedSample &s = chain.sink->Samples()[0];
    EXPECT_EQ(s.address % 16, 4u);
    EXPECT_EQ(s.size, 64);
    EXPECT_EQ(chain.filter->ScratchBuffer().Size(), 64);
    std::vector<BYTE> expected = Transformed(frame);
    // The 16 transformed bytes are followed by 48 zeros, since the sink receives the whole 64-byte
    // buffer.
    expected.resize(64, 0);
    EXPECT_EQ(s.data, expected);
}

struct RequestCase {
    const char *name;
    ALLOCATOR_PROPERTIES requirements;
    AllocatorRules rules;
    std::vector<ALLOCATOR_PROPERTIES> expected; // the requests the allocator saw
};

TEST(TransformFilterEx, OutputAllocatorRequests)
{
    const LONG size = 64; // 4 x 4 RGB32
    // No wish for a count gives 5 buffers, and an alignment below 16 is raised to 16, while 32 is
    // kept. A wished size of 1000 gives way to the frame's 64 bytes. A refused alignment leads to
    // a second request that differs only in asking for alignment 1.
    const RequestCase cases[] = {
        {"defaults", {0, 0, 4, 0}, {}, {{5, size, 16, 0}}},
        {"downstream's own", {8, 0, 32, 0}, {}, {{8, size, 32, 0}}},
        {"prefix kept", {2, 1000, 0, 8}, {}, {{2, size, 16, 8}}},
        {"alignment refused", {0, 0, 0, 0}, {.refuseAlignAbove = 1}, {{5, size, 16, 0}, {5, size, 1, 0}}},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain(Rgb32(4, 4));
        chain.sink->requirements = c.requirements;
        chain.sink->allocatorRules = c.rules;
        // The input goes first, because the output types offered are built from the input pin's
        // current type.
        ASSERT_EQ(chain.ConnectInput(), S_OK);
        ASSERT_EQ(chain.ConnectOutput(), S_OK);
        ASSERT_NE(chain.sink->OfferedAllocator(), nullptr);
        EXPECT_EQ(chain.sink->NotifiedAllocator(), chain.sink->OfferedAllocator());
        const auto &requests = chain.sink->OfferedAllocator()->Requests();
        // The loop indexes `expected` by the requests made, so a different count has to end the
        // test here.
        ASSERT_EQ(requests.size(), c.expected.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].cBuffers, c.expected[i].cBuffers) << i;
            EXPECT_EQ(requests[i].cbBuffer, c.expected[i].cbBuffer) << i;
            EXPECT_EQ(requests[i].cbAlign, c.expected[i].cbAlign) << i;
            EXPECT_EQ(requests[i].cbPrefix, c.expected[i].cbPrefix) << i;
        }
    }
}

TEST(TransformFilterEx, AllocatorThatRefusesTheAlignmentServesThroughTheScratchFrame)
{
    Chain chain(Rgb32(2, 2));
    // The allocator turns down alignment 16, takes the second request with alignment 1 and then
    // hands out pointers 4 bytes off the boundary. The connection must hold and the frame come out
    // right all the same.
    chain.sink->allocatorRules = AllocatorRules{.refuseAlignAbove = 1, .dataOffset = 4};
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    const auto frame = Frame(16);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    EXPECT_EQ(chain.sink->Samples()[0].data, Transformed(frame));
    EXPECT_FALSE(chain.filter->ScratchBuffer().Empty());

    // Deciding again with the fall-back frees the scratch frame; it comes back on first need.
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    auto *allocator = chain.sink->OfferedAllocator();
    // Properties cannot be set on a committed allocator, so it is decommitted before the size is
    // decided again.
    allocator->Decommit();
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(chain.filter->DecideBufferSize(allocator, &props), S_OK);
    EXPECT_TRUE(chain.filter->ScratchBuffer().Empty());
}

TEST(TransformFilterEx, DecideBufferSizeRefusesWhatFallsShort)
{
    Chain chain(Rgb32(4, 4));
    ALLOCATOR_PROPERTIES props{};
    auto fewer = ComPtr<TestAllocator>::Attach(TestAllocator::Create({.maxBuffers = 2}));
    // This call has to come before the connections are made: without an output connection there is
    // no type to take a frame size from.
    EXPECT_EQ(chain.filter->DecideBufferSize(fewer.Get(), &props), E_UNEXPECTED); // output not connected
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    ASSERT_EQ(chain.ConnectOutput(), S_OK);
    EXPECT_EQ(chain.filter->DecideBufferSize(nullptr, &props), E_POINTER);
    EXPECT_EQ(chain.filter->DecideBufferSize(fewer.Get(), nullptr), E_POINTER);
    // The allocator accepts the request but grants only 2 buffers, fewer than asked for, and that
    // must not pass as success.
    EXPECT_EQ(chain.filter->DecideBufferSize(fewer.Get(), &props), E_FAIL);
    // Zero sets no limit in either rule, so the call that failed with a cap of 2 now succeeds.
    auto both = ComPtr<TestAllocator>::Attach(TestAllocator::Create({.refuseAlignAbove = 0, .maxBuffers = 0}));
    // The earlier calls were handed the same structure, so it is cleared to start this request
    // from zero again.
    props = {};
    EXPECT_EQ(chain.filter->DecideBufferSize(both.Get(), &props), S_OK);
}

TEST(TransformFilterEx, BuffersTooSmallForTheFrameAreNotTouched)
{
    CMediaType small = Rgb32(2, 2);
    small.lSampleSize = 8; // the source's buffers hold half the picture
    Chain chain(small);
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    // A 2 x 2 picture at 32 bits takes 16 bytes and the sample brings 8. The size must be checked
    // ahead of the transform, which would read past the end of the input.
    EXPECT_EQ(chain.source->SendFrame(Frame(8)), VFW_E_BUFFER_OVERFLOW);
    EXPECT_TRUE(chain.filter->calls.empty());
    EXPECT_EQ(chain.sink->SampleCount(), 0);
}

TEST(TransformFilterEx, FramesTooLargeToCountNeverConnectDownstream)
{
    // 64 x 536,870,916 at 32 bits is 2^37 bytes, 1,024 in its low 32 bits: no buffer can be
    // sized for it, whatever the samples claim.
    CMediaType huge = Rgb32(64, 536870916);
    // The type claims a small sample, so the input side has nothing unusual to allocate and the
    // picture's true size matters only downstream.
    huge.SetSampleSize(4096);
    Chain chain(huge);
    ASSERT_EQ(chain.ConnectInput(), S_OK); // the test transform looks at the subtype only
    EXPECT_TRUE(FAILED(chain.ConnectOutput()));
    EXPECT_NE(chain.source->SendFrame(Frame(4096)), S_OK);
    EXPECT_TRUE(chain.filter->calls.empty());
}

TEST(TransformFilterEx, StopAndRunWhileAnotherThreadStreams)
{
    Chain chain(Rgb32(2, 2));
    // Only the number of samples is compared here, so the sink need not keep the bytes of every
    // frame.
    chain.sink->keepData = false;
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    std::atomic<bool> done{false};
    std::atomic<long> delivered{0};
    // Frames sent while the graph is stopped may fail; the loop simply goes on and counts only
    // those that returned S_OK.
    std::thread streaming([&] {
        const std::vector<BYTE> frame = Frame(16);
        while (!done)
            if (chain.source->SendFrame(frame) == S_OK)
                ++delivered;
    });
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(chain.graph->Stop(), S_OK);
        ASSERT_EQ(chain.graph->Run(), S_OK);
    }
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    done = true;
    // The two counts can be compared only after the join, when no SendFrame is under way that has
    // delivered its sample but not yet been counted.
    streaming.join();
    // Equality works both ways: each S_OK stands for one delivered sample, and a frame that failed
    // during a stop left none behind.
    EXPECT_EQ(chain.sink->SampleCount(), delivered.load());
    // Stopped: nothing more goes through.
    EXPECT_NE(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_EQ(chain.sink->SampleCount(), delivered.load());
}

TEST(TransformFilterEx, OutputSampleWithATypeOfItsOwn)
{
    Chain chain(Rgb32(2, 2));
    // Default rules are enough; the sink needs an allocator to offer, because the test attaches
    // types to that allocator's samples.
    chain.sink->allocatorRules = AllocatorRules{};
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    // Connecting has already set the output type, so the test looks for one entry more than there
    // is now.
    const std::size_t before = chain.filter->outputTypesSet.size();
    // The type differs from the connected one only in its frame time; 1234 is a marker to
    // recognise it by in outputTypesSet.
    chain.sink->OfferedAllocator()->AttachTypeToNextSample(Rgb32(2, 2, 1234));
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    ASSERT_EQ(chain.filter->outputTypesSet.size(), before + 1);
    EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER *>(chain.filter->outputTypesSet.back().pbFormat)->AvgTimePerFrame,
              1234);

    chain.filter->refuseOutput = [](const CMediaType &mt) {
        return reinterpret_cast<const VIDEOINFOHEADER *>(mt.pbFormat)->AvgTimePerFrame == 999;
    };
    chain.sink->OfferedAllocator()->AttachTypeToNextSample(Rgb32(2, 2, 999));
    // A refused type on the output sample fails the frame before the transform runs: `calls` and
    // the sink's count both stay at 1 from the first frame.
    EXPECT_EQ(chain.source->SendFrame(Frame(16)), E_FAIL);
    EXPECT_EQ(chain.filter->calls.size(), 1u);
    EXPECT_EQ(chain.sink->SampleCount(), 1);
}

// ---- format change while connected ----

REFERENCE_TIME FrameTimeOf(const CMediaType &mt)
{
    // Valid only for types whose format block starts with a VIDEOINFOHEADER, as the RGB32 types
    // made here do; the format type is not checked.
    return reinterpret_cast<const VIDEOINFOHEADER *>(mt.pbFormat)->AvgTimePerFrame;
}

TEST(TransformFilterExFormatChange, GoesDownstreamWithTheNextMediaSample)
{
    Chain chain(Rgb32(2, 2));
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    // Only the frame time changes, to 500000 units of 100 ns or 50 ms, so the frames stay at 16
    // bytes and the new type can be recognised wherever it turns up.
    ASSERT_EQ(chain.source->ChangeFormat(Rgb32(2, 2, 500000)), S_OK);
    // The change has two states. It is pending from here until the downstream pin is reconnected;
    // then the stamp flag is set until the next sample has carried the type down.
    EXPECT_TRUE(chain.filter->IsMediaTypePending());
    EXPECT_FALSE(chain.filter->IsStampNextSample());
    // The input pin takes the new type at once, while the output pin keeps the old one until the
    // first media sample goes through.
    EXPECT_EQ(FrameTimeOf(chain.filter->InputPin()->CurrentMediaType()), 500000);
    EXPECT_EQ(FrameTimeOf(chain.filter->PendingMediaType()), 500000);

    // Stopping leaves the change waiting.
    ASSERT_EQ(chain.graph->Stop(), S_OK);
    EXPECT_TRUE(chain.filter->IsMediaTypePending());
    ASSERT_EQ(chain.graph->Run(), S_OK);

    // A sample that is not media passes unchanged, without the transform or the change.
    const auto control = Frame(16, 200);
    ASSERT_EQ(chain.source->SendFrame(control, AM_STREAM_CONTROL), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    EXPECT_EQ(chain.sink->Samples()[0].streamId, AM_STREAM_CONTROL);
    EXPECT_EQ(chain.sink->Samples()[0].data, control);
    EXPECT_TRUE(chain.filter->calls.empty());
    EXPECT_EQ(chain.sink->Reconnections(), 0);
    EXPECT_TRUE(chain.filter->IsMediaTypePending());

    // The first frame carries the change; the other two show that it is made and stamped only
    // once.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_EQ(chain.sink->Reconnections(), 1);
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    EXPECT_FALSE(chain.filter->IsStampNextSample());
    ASSERT_EQ(chain.filter->calls.size(), 3u);
    // The flag is already set inside the first transform, so the reconnection comes before
    // TransformBuffer and the frame is written in the new type.
    EXPECT_TRUE(chain.filter->calls[0].stampNext);
    EXPECT_FALSE(chain.filter->calls[1].stampNext);
    const auto &samples = chain.sink->Samples();
    // The control sample is at index 0, so the three media samples are at 1 to 3 and only the one
    // at 1 has a type attached.
    ASSERT_EQ(samples.size(), 4u);
    ASSERT_TRUE(samples[1].mediaType);
    EXPECT_EQ(FrameTimeOf(*samples[1].mediaType), 500000);
    EXPECT_FALSE(samples[2].mediaType);
    EXPECT_FALSE(samples[3].mediaType);
    EXPECT_EQ(FrameTimeOf(chain.filter->OutputPin()->CurrentMediaType()), 500000);
    // The downstream pin was told the allocator again after the reconnection.
    EXPECT_EQ(chain.sink->NotifyAllocatorCalls(), 2);
}

TEST(TransformFilterExFormatChange, RefusedDownstreamStaysPendingAndIsOfferedAgain)
{
    Chain chain(Rgb32(2, 2));
    // S_FALSE is a success code, so the filter has to compare with S_OK; a mere test for failure
    // would take it as consent.
    chain.sink->dynamicQueryAcceptResult = S_FALSE;
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    ASSERT_EQ(chain.source->ChangeFormat(Rgb32(2, 2, 500000)), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_TRUE(chain.filter->IsMediaTypePending());
    EXPECT_EQ(chain.sink->Reconnections(), 0);
    // Frames go on downstream in the old type while the change waits; a stamp here would announce
    // a type the sink has refused.
    EXPECT_FALSE(chain.sink->Samples()[0].mediaType);
    EXPECT_EQ(FrameTimeOf(chain.filter->OutputPin()->CurrentMediaType()), 0);

    // Without IPinConnection downstream the change waits as well.
    chain.sink->dynamicQueryAcceptResult = S_OK;
    chain.sink->withPinConnection = false;
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_TRUE(chain.filter->IsMediaTypePending());

    chain.sink->withPinConnection = true;
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    ASSERT_EQ(chain.sink->Samples().size(), 4u);
    // The fourth frame is the first to find both the interface and the consent, so it carries the
    // type.
    EXPECT_TRUE(chain.sink->Samples()[3].mediaType);
}

TEST(TransformFilterExFormatChange, FailedReconnectionIsReportedAndTriedAgain)
{
    Chain chain(Rgb32(2, 2));
    chain.sink->allocatorRules = AllocatorRules{};
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    ASSERT_EQ(chain.source->ChangeFormat(Rgb32(2, 2, 500000)), S_OK);

    // The downstream pin takes the type, but its allocator then grants too few buffers.
    chain.sink->OfferedAllocator()->Rules().maxBuffers = 1;
    // The failed attempt does not cost the frame: it is still delivered, without a type of its
    // own.
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_EQ(chain.sink->Reconnections(), 1);
    EXPECT_TRUE(chain.filter->IsMediaTypePending());
    EXPECT_FALSE(chain.sink->Samples()[0].mediaType);

    // Zero lifts the cap, so the next frame's attempt gets its buffers and completes the change.
    chain.sink->OfferedAllocator()->Rules().maxBuffers = 0;
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    ASSERT_EQ(chain.sink->Samples().size(), 2u);
    EXPECT_TRUE(chain.sink->Samples()[1].mediaType);
}

TEST(TransformFilterExFormatChange, InputAllocatorMustGrantTheExactNewSize)
{
    Chain chain(Rgb32(2, 2));
    // The new type needs 4 x 2 x 4 = 32 bytes, and this allocator rounds that up to 64. More than
    // was asked for is refused here as well.
    chain.source->UseOwnAllocator({.roundSizeTo = 64});
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    EXPECT_EQ(chain.source->ChangeFormat(Rgb32(4, 2)), E_FAIL);
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    // After this failure the source's allocator is left decommitted, so it hands out no buffers
    // until it is committed again.
    EXPECT_FALSE(chain.source->OwnAllocator()->IsCommitted());
    EXPECT_EQ(chain.source->OwnAllocator()->Requests().back().cbBuffer, 32);
}

TEST(TransformFilterExFormatChange, WithoutOutputConnectionFailsAfterTheInputAllocatorWasResized)
{
    Chain chain(Rgb32(2, 2));
    chain.source->UseOwnAllocator({});
    // Only the input is connected, so the change gets through the input side and fails when it
    // needs an output type.
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    EXPECT_EQ(chain.source->ChangeFormat(Rgb32(4, 2)), VFW_E_NOT_CONNECTED);
    // The resize from 16 to 32 bytes is done before the missing output is noticed, and the
    // allocator is committed again afterwards.
    EXPECT_EQ(chain.source->OwnAllocator()->Requests().back().cbBuffer, 32);
    EXPECT_TRUE(chain.source->OwnAllocator()->IsCommitted());
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    // The direct call meets the same condition, so the error does not depend on coming through the
    // input pin.
    EXPECT_EQ(chain.filter->SetPendingMediaType(&chain.source->Offered()), VFW_E_NOT_CONNECTED);
}

TEST(TransformFilterExFormatChange, RefusedByTheFilter)
{
    Chain chain(Rgb32(2, 2));
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    // The subtype fails CheckInputType, which ends the change before anything is pending.
    EXPECT_EQ(chain.source->ChangeFormat(MakeVideoType(MEDIASUBTYPE_RGB24, 2, 2, 24)), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_FALSE(chain.filter->IsMediaTypePending());
    auto *input = static_cast<CTransformInputPinEx *>(chain.filter->GetPin(0));
    // The call comes from the pin already connected, so it counts as a format change, and that
    // needs a type.
    EXPECT_EQ(input->ReceiveConnection(FindPinByDirection(chain.source.Get(), PINDIR_OUTPUT).Get(), nullptr),
              E_POINTER);
    // Another upstream pin is refused as by any connected pin.
    auto other = ComPtr<FakeSource>::Attach(FakeSource::Create(Rgb32(2, 2)));
    const CMediaType mt = Rgb32(2, 2);
    // The type is one the filter would take; it is the pin that is wrong, as only the connected
    // upstream pin may change the format.
    EXPECT_EQ(input->ReceiveConnection(other->GetPin(0), &mt), VFW_E_ALREADY_CONNECTED);
}

// A smaller type the filter does not take after all leaves the connection as it was: the old
// type, and input buffers that still hold its frames.
TEST(TransformFilterExFormatChange, RefusedLateKeepsTheOldTypeAndItsBuffers)
{
    // The connected type is 4 wide, so this refuses the new type but never the old one.
    const auto narrow = [](const CMediaType &mt) { return BitmapHeaderOf(mt)->biWidth == 2; };
    struct Case {
        const char *name;
        bool refusedAtSet; // else: no output type for it
        HRESULT result;
    };
    for (const Case &c : {Case{"refused by the filter's SetMediaType", true, E_INVALIDARG},
                          Case{"no output type for it", false, VFW_E_TYPE_NOT_ACCEPTED}}) {
        SCOPED_TRACE(c.name);
        Chain chain(Rgb32(4, 2));
        chain.source->UseOwnAllocator({});
        ASSERT_EQ(chain.ConnectAndRun(), S_OK);
        // The refusal is put in place after connecting. One way fails while the input type is
        // being set, the other only when an output type is looked for.
        if (c.refusedAtSet)
            chain.filter->refuseInputAtSet = narrow;
        else
            chain.filter->refuseOutput = narrow;
        EXPECT_EQ(chain.source->ChangeFormat(Rgb32(2, 2)), c.result);
        EXPECT_FALSE(chain.filter->IsMediaTypePending());
        EXPECT_EQ(BitmapHeaderOf(chain.filter->InputPin()->CurrentMediaType())->biWidth, 4);
        EXPECT_TRUE(chain.source->OwnAllocator()->IsCommitted());
        // The new type would need 16 bytes and the old one needs 32, so the last size asked for
        // must be 32 for the old frames to fit.
        EXPECT_EQ(chain.source->OwnAllocator()->Requests().back().cbBuffer, 32);
        const auto frame = Frame(32);
        // A full frame of the old size shows that the connection still works and was not merely
        // reported as unchanged.
        ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
        ASSERT_EQ(chain.sink->Samples().size(), 1u);
        EXPECT_EQ(chain.sink->Samples()[0].data, Transformed(frame));
    }
}

// A filter with several output types: the new output type keeps the connected subtype where
// the filter can transform to it, else takes the first the filter can, else the change fails.
struct OutputChoiceCase {
    const char *name;
    GUID connected;                          // the subtype the sink is connected with
    // An empty function refuses nothing, as CTestTransform tests it before calling it.
    std::function<bool(const CMediaType &)> refuse; // output types the filter refuses
    HRESULT result;                          // of the format change
    GUID pending;                            // the subtype that goes downstream
};

TEST(TransformFilterExFormatChange, NewOutputTypeAmongSeveral)
{
    // Connections start out 2 wide and change to 4, so a refusal built on this leaves the old type
    // alone and concerns only the new one.
    const auto wide = [](const CMediaType &mt) { return BitmapHeaderOf(mt)->biWidth == 4; };
    // Positions follow outputSubtypes, ARGB32 and then AYUV. A connected AYUV is kept although
    // ARGB32 comes first; if AYUV is refused at the new width, the search starts from the front
    // and finds ARGB32. If both are refused, the change fails.
    const OutputChoiceCase cases[] = {
        {"first position connected", MEDIASUBTYPE_ARGB32, nullptr, S_OK, MEDIASUBTYPE_ARGB32},
        {"second position connected", MEDIASUBTYPE_AYUV, nullptr, S_OK, MEDIASUBTYPE_AYUV},
        {"connected subtype refused for the new input", MEDIASUBTYPE_AYUV,
         [&](const CMediaType &mt) { return wide(mt) && mt.subtype == MEDIASUBTYPE_AYUV; }, S_OK,
         MEDIASUBTYPE_ARGB32},
        {"first position refused", MEDIASUBTYPE_ARGB32,
         [&](const CMediaType &mt) { return wide(mt) && mt.subtype == MEDIASUBTYPE_ARGB32; }, S_OK,
         MEDIASUBTYPE_AYUV},
        {"every position refused", MEDIASUBTYPE_AYUV, wide, VFW_E_TYPE_NOT_ACCEPTED, GUID_NULL},
    };
    for (const OutputChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain(Rgb32(2, 2));
        chain.filter->outputSubtypes = {MEDIASUBTYPE_ARGB32, MEDIASUBTYPE_AYUV};
        // The sink takes only the wanted subtype while connecting, which makes the filter go past
        // its first position where the case asks for the second.
        chain.sink->accept = filter_tests::AcceptOnly(c.connected);
        ASSERT_EQ(chain.ConnectAndRun(), S_OK);
        ASSERT_EQ(chain.filter->OutputPin()->CurrentMediaType().subtype, c.connected);
        // Lifted before the change, since otherwise the sink would turn down a new type with the
        // other subtype.
        chain.sink->accept = nullptr;
        chain.filter->refuseOutput = c.refuse;

        EXPECT_EQ(chain.source->ChangeFormat(Rgb32(4, 2)), c.result);
        if (FAILED(c.result)) {
            EXPECT_FALSE(chain.filter->IsMediaTypePending());
            // The filter goes on with the input type it had.
            EXPECT_EQ(BitmapHeaderOf(chain.filter->InputPin()->CurrentMediaType())->biWidth, 2);
            // Nothing is pending after a failure, so the case's GUID_NULL is never compared.
            continue;
        }
        ASSERT_TRUE(chain.filter->IsMediaTypePending());
        EXPECT_EQ(chain.filter->PendingMediaType().subtype, c.pending);
        EXPECT_EQ(BitmapHeaderOf(chain.filter->PendingMediaType())->biWidth, 4);

        const auto frame = Frame(32);
        ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
        ASSERT_EQ(chain.sink->Samples().size(), 1u);
        ASSERT_TRUE(chain.sink->Samples()[0].mediaType);
        EXPECT_EQ(chain.sink->Samples()[0].mediaType->subtype, c.pending);
        // The stamped sample and the sink's own connection must agree on the type, or the sink
        // would read the frame as something else.
        EXPECT_EQ(chain.sink->ConnectedType().subtype, c.pending);
        EXPECT_EQ(chain.sink->Samples()[0].data, Transformed(frame));
    }
}

TEST(TransformFilterExFormatChange, ScratchFrameGrowsWithTheOutputSample)
{
    Chain chain(Rgb32(2, 2));
    // The offset keeps every output buffer unaligned, so both frames have to go through the
    // scratch frame.
    chain.sink->allocatorRules = AllocatorRules{.dataOffset = 4};
    ASSERT_EQ(chain.ConnectAndRun(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Frame(16)), S_OK);
    EXPECT_EQ(chain.filter->ScratchBuffer().Size(), 16);

    ASSERT_EQ(chain.source->ChangeFormat(Rgb32(4, 4)), S_OK);
    const auto frame = Frame(64);
    ASSERT_EQ(chain.source->SendFrame(frame), S_OK);
    // The frame grows from 2 x 2 x 4 = 16 bytes to 4 x 4 x 4 = 64. A scratch frame kept at its old
    // size would be overrun by the transform.
    EXPECT_EQ(chain.filter->ScratchBuffer().Size(), 64);
    ASSERT_EQ(chain.sink->Samples().size(), 2u);
    EXPECT_EQ(chain.sink->Samples()[1].size, 64);
    EXPECT_EQ(chain.sink->Samples()[1].data, Transformed(frame));
    // The type has to travel with the first larger frame, so that the sink reads its 64 bytes as a
    // picture 4 wide.
    ASSERT_TRUE(chain.sink->Samples()[1].mediaType);
    EXPECT_EQ(BitmapHeaderOf(*chain.sink->Samples()[1].mediaType)->biWidth, 4);
}

} // namespace
