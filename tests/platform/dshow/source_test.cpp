// Source filters: the worker thread answering its commands, pins numbered from 1, a stream
// delivering on its own thread from run to stop, a new worker for every run, and the three
// ends of the delivery loop (downstream refuses, FillBuffer ends the stream or fails).
#include "com/ComPtr.h"
#include "com/TaskMem.h"
#include "dshow/Source.h"
#include "dshow/TestHost.h"

#include <gtest/gtest.h>

#include <vector>

#include <atomic>
#include <cstring>

using namespace com;
using namespace dshow;

namespace {

const CLSID CLSID_CountingSource = MakeGuid("{5E0A6C11-2B7D-4F3A-9C1E-7A2B3C4D5E6F}");

class CountingSource;

// Writes a running number into each sample.
class CountingStream final : public CSourceStream {
public:
    CountingStream(HRESULT *phr, CSource *filter) : CSourceStream("Counting", phr, filter, u"Counter") {}

    // Overriding this form hides the base class's other GetMediaType overloads. The using
    // declaration below brings them back, so that the form with an index can still be called on a
    // CountingStream.
    HRESULT GetMediaType(CMediaType *pmt) override
    {
        *pmt = MakeVideoType(MEDIASUBTYPE_RGB32, 2, 2, 32);
        return S_OK;
    }
    using CSourceStream::GetMediaType;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProp) override
    {
        pProp->cBuffers = 2;
        // One 2 x 2 frame at 4 bytes a pixel takes 16 bytes.
        pProp->cbBuffer = 16;
        ALLOCATOR_PROPERTIES actual{};
        return pAlloc->SetProperties(pProp, &actual);
    }
    HRESULT FillBuffer(IMediaSample *pSample) override
    {
        // The count goes up before the end is checked, so the call that ends the stream is counted
        // too: with endAfter at 3, the fourth call sets filled to 4 and returns fillFailure
        // without touching the sample.
        const int n = ++filled;
        if (endAfter > 0 && n > endAfter)
            return fillFailure;
        BYTE *p = nullptr;
        pSample->GetPointer(&p);
        std::memcpy(p, &n, sizeof n);
        pSample->SetActualDataLength(sizeof n);
        return S_OK;
    }
    HRESULT OnThreadCreate() override
    {
        ++threadsCreated;
        return createResult;
    }
    HRESULT OnThreadDestroy() override
    {
        ++threadsDestroyed;
        return S_OK;
    }

    // The counters are atomic because the tests read them while the worker is writing. The plain
    // fields below have no such protection and must be set before the worker starts.
    std::atomic<int> filled{0};
    std::atomic<int> threadsCreated{0};
    std::atomic<int> threadsDestroyed{0};
    int endAfter = 0;            // FillBuffer answers fillFailure after this many (0: never)
    HRESULT fillFailure = S_FALSE;
    HRESULT createResult = S_OK;
};

class CountingSource final : public CSource {
public:
    static CountingSource *Create()
    {
        auto *s = new CountingSource();
        // The reference taken here belongs to the caller; the tests hand it to ComPtr's Attach,
        // which adds none of its own.
        s->NonDelegatingAddRef();
        return s;
    }
    // The cast holds because the constructor creates exactly one pin, and it is a CountingStream.
    CountingStream *Stream() const { return static_cast<CountingStream *>(m_paStreams.front()); }

private:
    CountingSource() : CSource("CountingSource", nullptr, CLSID_CountingSource)
    {
        CAutoLock lock(&m_cStateLock);
        HRESULT hr = S_OK;
        // The pointer isn't kept, because the new stream enters itself in the filter's
        // m_paStreams, where Stream() finds it.
        new CountingStream(&hr, this);
    }
};

struct Graph {
    Graph()
        : graph(ComPtr<TestGraph>::Attach(TestGraph::Create())),
          source(ComPtr<CountingSource>::Attach(CountingSource::Create())),
          sink(ComPtr<FakeSink>::Attach(FakeSink::Create()))
    {
        graph->AddFilter(source.Get(), u"Source");
        graph->AddFilter(sink.Get(), u"Sink");
    }
    ~Graph() { graph->Clear(); }
    // Connecting is a separate step so that a test can first set limits and results on the stream
    // and the sink.
    HRESULT Connect()
    {
        // The pins found here are temporaries that live until the full expression ends, so their
        // references last for the whole ConnectDirect call.
        return graph->ConnectDirect(FindPinByDirection(source.Get(), PINDIR_OUTPUT).Get(),
                                    FindPinByDirection(sink.Get(), PINDIR_INPUT).Get(), nullptr);
    }
    CountingStream &stream() const { return *source->Stream(); }

    ComPtr<TestGraph> graph;
    ComPtr<CountingSource> source;
    ComPtr<FakeSink> sink;
};

class EchoThread final : public CAMThread {
public:
    DWORD ThreadProc() override
    {
        DWORD cmd;
        // The check comes after the reply, so the closing command 0 is answered as well; otherwise
        // CallWorker(0) would be left waiting for a thread that had already ended.
        do {
            cmd = GetRequest();
            Reply(cmd * 10);
        } while (cmd != 0);
        return 0;
    }
};

TEST(WorkerThread, AnswersEachCommandAndEndsWhenTold)
{
    EchoThread t;
    EXPECT_FALSE(t.ThreadExists());
    EXPECT_EQ(t.CallWorker(3), DWORD(E_FAIL)); // nobody to ask yet
    ASSERT_TRUE(t.Create());
    EXPECT_FALSE(t.Create());
    EXPECT_EQ(t.CallWorker(3), 30u);
    EXPECT_EQ(t.CallWorker(7), 70u);
    EXPECT_EQ(t.CallWorker(0), 0u);
    t.Close();
    EXPECT_FALSE(t.ThreadExists());
}

TEST(SourceFilter, NumbersItsPinsFromOne)
{
    auto source = ComPtr<CountingSource>::Attach(CountingSource::Create());
    EXPECT_EQ(source->GetPinCount(), 1);
    // Indexes start at 0 while the ids start at 1: the pin at index 0 carries the id "1".
    EXPECT_EQ(source->GetPin(1), nullptr);
    LPWSTR id = nullptr;
    ASSERT_EQ(source->GetPin(0)->QueryId(&id), S_OK);
    EXPECT_EQ(std::u16string(id), u"1");
    CoTaskMemFree(id);
    ComPtr<IPin> pin;
    EXPECT_EQ(source->FindPin(u"1", pin.Put()), S_OK);
    EXPECT_EQ(pin.Get(), static_cast<IPin *>(source->Stream()));
    EXPECT_EQ(source->FindPin(u"2", pin.Put()), VFW_E_NOT_FOUND);
    // "Counter" is the pin's name, and FindPin looks up ids, so the name finds nothing.
    EXPECT_EQ(source->FindPin(u"Counter", pin.Put()), VFW_E_NOT_FOUND);
    ComPtr<IQualityControl> quality;
    EXPECT_EQ(source->Stream()->QueryInterface(IID_IQualityControl, quality.PutVoid()), S_OK);
}

TEST(SourceStream, OffersExactlyItsOneType)
{
    auto source = ComPtr<CountingSource>::Attach(CountingSource::Create());
    CountingStream &s = *source->Stream();
    CMediaType mt;
    EXPECT_EQ(s.GetMediaType(0, &mt), S_OK);
    EXPECT_EQ(s.CheckMediaType(&mt), S_OK);
    EXPECT_EQ(s.GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
    // A width of 4 instead of 2 is enough for refusal, since a type has to equal the one offered.
    CMediaType other = MakeVideoType(MEDIASUBTYPE_RGB32, 4, 2, 32);
    EXPECT_EQ(s.CheckMediaType(&other), E_FAIL);
}

TEST(SourceStream, DeliversOnItsThreadFromRunToStopWithANewWorkerEachRun)
{
    Graph g;
    ASSERT_EQ(g.Connect(), S_OK);
    std::vector<std::size_t> runEnds;
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(g.graph->Run(), S_OK);
        // The sink keeps its samples across runs, so the second run waits for a total of 10.
        EXPECT_TRUE(g.sink->WaitForSamples(run * 5));
        ASSERT_EQ(g.graph->Stop(), S_OK);
        EXPECT_EQ(g.stream().threadsCreated, run);
        EXPECT_EQ(g.stream().threadsDestroyed, run);
        EXPECT_FALSE(g.stream().ThreadExists());
        // The total after the first run is also the index of the second run's first sample, which
        // the loop below uses to find the seam.
        runEnds.push_back(g.sink->Samples().size());
    }
    // Within a run the numbers follow each other without a gap or a repeat. A sample filled
    // while the graph stops is refused downstream, so the next run may start one number later.
    const auto &samples = g.sink->Samples();
    auto number = [&](std::size_t i) {
        int n = 0;
        std::memcpy(&n, samples[i].data.data(), sizeof n);
        return n;
    };
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(number(0), 1);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool runStart = i == runEnds[0];
        // Numbering carries on across runs because filled isn't reset. If 7 was the last sample
        // delivered and 8 was filled but refused during the stop, the next run starts with 9, a
        // step of 2.
        const int step = number(i) - number(i - 1);
        if (runStart)
            EXPECT_TRUE(step == 1 || step == 2) << i << ": " << step;
        else
            EXPECT_EQ(step, 1) << i;
    }
}

TEST(SourceStream, PauseAloneStartsTheWorkerAndRunKeepsIt)
{
    Graph g;
    ASSERT_EQ(g.Connect(), S_OK);
    ASSERT_EQ(g.graph->Pause(), S_OK);
    EXPECT_TRUE(g.stream().ThreadExists());
    ASSERT_EQ(g.graph->Run(), S_OK);
    EXPECT_TRUE(g.sink->WaitForSamples(3));
    // Going from paused to running must keep the worker that Pause started, so the count stays at
    // 1.
    EXPECT_EQ(g.stream().threadsCreated, 1);
    ASSERT_EQ(g.graph->Stop(), S_OK);
}

TEST(SourceStream, StopsDeliveringWhenDownstreamRefuses)
{
    Graph g;
    g.sink->acceptLimit = 4;
    ASSERT_EQ(g.Connect(), S_OK);
    ASSERT_EQ(g.graph->Run(), S_OK);
    EXPECT_TRUE(g.sink->WaitForSamples(4));
    // The refused fifth sample was the last one filled.
    for (int i = 0; i < 200 && g.stream().filled < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The extra pause gives a loop that wrongly carried on time to fill a sixth sample before the
    // count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g.stream().filled, 5);
    ASSERT_EQ(g.graph->Stop(), S_OK);
    EXPECT_EQ(g.sink->Samples().size(), 4u);
    EXPECT_EQ(g.sink->EndOfStreamCount(), 0);
}

TEST(SourceStream, FillBufferEndsOrAbortsTheStream)
{
    struct Case {
        HRESULT fill;
        bool abort;
    };
    // S_FALSE is a normal end and E_UNEXPECTED a failure. Both deliver one end of stream, but just
    // the failure also sends EC_ERRORABORT with its code.
    for (const Case &c : {Case{S_FALSE, false}, Case{E_UNEXPECTED, true}}) {
        Graph g;
        g.stream().endAfter = 3;
        g.stream().fillFailure = c.fill;
        ASSERT_EQ(g.Connect(), S_OK);
        ASSERT_EQ(g.graph->Run(), S_OK);
        EXPECT_TRUE(g.sink->WaitForSamples(3));
        // The third sample arrives before the fourth FillBuffer call has ended the stream, so the
        // end needs a wait of its own; stopping at once could get in ahead of it.
        for (int i = 0; i < 500 && g.sink->EndOfStreamCount() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g.graph->Stop(), S_OK);
        EXPECT_EQ(g.sink->Samples().size(), 3u);
        EXPECT_EQ(g.sink->EndOfStreamCount(), 1);
        bool aborted = false;
        for (const GraphEvent &e : g.graph->Events())
            aborted |= e.code == EC_ERRORABORT && e.param1 == c.fill;
        EXPECT_EQ(aborted, c.abort);
    }
}

TEST(SourceStream, AFailedThreadSetUpFailsThePause)
{
    Graph g;
    g.stream().createResult = E_OUTOFMEMORY;
    ASSERT_EQ(g.Connect(), S_OK);
    // The result of OnThreadCreate comes back through Pause, and no worker is left behind.
    EXPECT_EQ(g.graph->Pause(), E_OUTOFMEMORY);
    EXPECT_FALSE(g.stream().ThreadExists());
    EXPECT_EQ(g.sink->SampleCount(), 0);
}

TEST(SourceStream, AFilterLetGoWhileRunningEndsItsWorker)
{
    auto source = ComPtr<CountingSource>::Attach(CountingSource::Create());
    auto sink = ComPtr<FakeSink>::Attach(FakeSink::Create());
    ASSERT_EQ(source->GetPin(0)->Connect(FindPinByDirection(sink.Get(), PINDIR_INPUT).Get(), nullptr), S_OK);
    // The sink runs first, so that it is ready to accept samples when the source starts
    // delivering.
    ASSERT_EQ(sink->Run(0), S_OK);
    ASSERT_EQ(source->Run(0), S_OK);
    EXPECT_TRUE(sink->WaitForSamples(2));
    ASSERT_EQ(sink->Stop(), S_OK);
    source.Reset(); // the source goes while its worker still runs
    // Getting here is the check: the source was not told to stop, so its release had to end the
    // worker, and a hang or crash there would keep this line from running.
    SUCCEED();
}

} // namespace
