#pragma once
// A small host for tests and benchmarks: a graph that connects a source to a filter to a
// sink and runs, pauses and stops them; a fake source that sends frames on the caller's
// thread; a fake sink that records what it receives; an allocator with adjustable rules.
#include "com/ComPtr.h"
#include "dshow/BaseFilter.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace dshow {

// What a TestAllocator grants differently from a plain one.
struct AllocatorRules {
    LONG refuseAlignAbove = 0; // VFW_E_BADALIGN for a larger alignment (0: none refused)
    LONG roundSizeTo = 0;      // grant cbBuffer rounded up to a multiple of this (0: exact)
    LONG maxBuffers = 0;       // grant at most this many buffers (0: as asked)
    LONG dataOffset = 0;       // each buffer's data starts this many bytes after an aligned address
};

class TestAllocator final : public CMemAllocator {
public:
    static TestAllocator *Create(const AllocatorRules &rules = {});

    HRESULT SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual) override;
    HRESULT GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                      DWORD dwFlags) override;

    AllocatorRules &Rules() { return m_rules; }
    // The requests SetProperties was called with, in order.
    const std::vector<ALLOCATOR_PROPERTIES> &Requests() const { return m_requests; }
    // The next buffer handed out carries this media type.
    void AttachTypeToNextSample(const CMediaType &mt) { m_attach = mt; }

private:
    explicit TestAllocator(const AllocatorRules &rules);
    LONG DataOffset() const override { return m_rules.dataOffset; }

    AllocatorRules m_rules;
    std::vector<ALLOCATOR_PROPERTIES> m_requests;
    std::optional<CMediaType> m_attach;
};

struct GraphEvent {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
};

class TestGraph final : public CUnknown, public IFilterGraph, public IMediaEventSink {
public:
    static TestGraph *Create();

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT AddFilter(IBaseFilter *pFilter, LPCWSTR pName) override;
    HRESULT RemoveFilter(IBaseFilter *pFilter) override;
    HRESULT EnumFilters(IEnumFilters **ppEnum) override;
    HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter **ppFilter) override;
    HRESULT ConnectDirect(IPin *ppinOut, IPin *ppinIn, const AM_MEDIA_TYPE *pmt) override;
    HRESULT Reconnect(IPin *ppin) override;
    HRESULT Disconnect(IPin *ppin) override;
    HRESULT SetDefaultSyncSource() override;
    HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) override;

    // Downstream filters change state first.
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    // Stops, disconnects every pin and lets go of the filters.
    void Clear();

    const std::vector<GraphEvent> &Events() const { return m_events; }

private:
    TestGraph();
    ~TestGraph() override;
    HRESULT ForEachDownstreamFirst(const std::function<HRESULT(IBaseFilter *)> &fn);

    std::vector<IBaseFilter *> m_filters; // in the order added: source first
    std::vector<GraphEvent> m_events;
};

// The first pin of a filter with that direction (with a reference), or null.
ComPtr<IPin> FindPinByDirection(IBaseFilter *filter, PIN_DIRECTION dir);

class FakeSource;

class FakeSourcePin final : public CBaseOutputPin, public IMediaSeeking {
public:
    FakeSourcePin(FakeSource *filter, CCritSec *lock);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideAllocator(IMemInputPin *pPin, IMemAllocator **pAlloc) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProp) override;

    HRESULT GetCapabilities(DWORD *pCapabilities) override;
    HRESULT CheckCapabilities(DWORD *pCapabilities) override;
    HRESULT IsFormatSupported(const GUID *pFormat) override;
    HRESULT QueryPreferredFormat(GUID *pFormat) override;
    HRESULT GetTimeFormat(GUID *pFormat) override;
    HRESULT IsUsingTimeFormat(const GUID *pFormat) override;
    HRESULT SetTimeFormat(const GUID *pFormat) override;
    HRESULT GetDuration(LONGLONG *pDuration) override;
    HRESULT GetStopPosition(LONGLONG *pStop) override;
    HRESULT GetCurrentPosition(LONGLONG *pCurrent) override;
    HRESULT ConvertTimeFormat(LONGLONG *pTarget, const GUID *pTargetFormat, LONGLONG Source,
                              const GUID *pSourceFormat) override;
    HRESULT SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *pStop, DWORD dwStopFlags) override;
    HRESULT GetPositions(LONGLONG *pCurrent, LONGLONG *pStop) override;
    HRESULT GetAvailable(LONGLONG *pEarliest, LONGLONG *pLatest) override;
    HRESULT SetRate(double dRate) override;
    HRESULT GetRate(double *pdRate) override;
    HRESULT GetPreroll(LONGLONG *pllPreroll) override;

private:
    FakeSource *m_pSource;
};

// A source whose output pin offers one media type and sends frames when told to.
class FakeSource final : public CBaseFilter {
public:
    static FakeSource *Create(const CMediaType &offered);

    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override;

    // Use an allocator of our own with these rules instead of the downstream pin's.
    void UseOwnAllocator(const AllocatorRules &rules) { m_ownRules = rules; }
    TestAllocator *OwnAllocator() const { return m_pOwn; }
    void SetOffered(const CMediaType &mt) { m_offered = mt; }
    const CMediaType &Offered() const { return m_offered; }

    // Sends one frame: the bytes (cut to the buffer), a stream id, the given times.
    HRESULT SendFrame(const std::vector<BYTE> &data, DWORD streamId = AM_STREAM_MEDIA, REFERENCE_TIME start = 0,
                      REFERENCE_TIME stop = 0, bool syncPoint = true);
    // A buffer of the pin's allocator that the caller fills once and sends as often as it
    // likes with SendSample (benchmarks: no copy into the buffer per frame).
    HRESULT GetFrameBuffer(IMediaSample **ppSample);
    HRESULT SendSample(IMediaSample *pSample);
    HRESULT SendEndOfStream();
    // A format change while connected: the downstream pin's ReceiveConnection with the new type.
    HRESULT ChangeFormat(const CMediaType &mt);

    struct SeekCall {
        LONGLONG current;
        DWORD currentFlags;
        LONGLONG stop;
        DWORD stopFlags;
    };
    const std::vector<SeekCall> &SeekCalls() const { return m_seekCalls; }
    bool withSeeking = true;  // whether the output pin offers IMediaSeeking
    HRESULT seekResult = S_OK; // what SetPositions answers (the call is recorded either way)

private:
    explicit FakeSource(const CMediaType &offered);
    ~FakeSource() override;

    CCritSec m_lock;
    FakeSourcePin *m_pPin = nullptr;
    CMediaType m_offered;
    std::optional<AllocatorRules> m_ownRules;
    TestAllocator *m_pOwn = nullptr;
    std::vector<SeekCall> m_seekCalls;
    friend class FakeSourcePin;
};

class FakeSink;

class FakeSinkPin final : public CBaseInputPin, public IPinConnection {
public:
    FakeSinkPin(FakeSink *filter, CCritSec *lock);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt) override;
    HRESULT GetAllocator(IMemAllocator **ppAllocator) override;
    HRESULT NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps) override;
    HRESULT Receive(IMediaSample *pSample) override;
    HRESULT EndOfStream() override;

    HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE *pmt) override;
    HRESULT NotifyEndOfStream(HANDLE hNotifyEvent) override;
    HRESULT IsEndPin() override;
    HRESULT DynamicDisconnect() override;

private:
    FakeSink *m_pSink;
};

// What the sink saw of one sample.
struct ReceivedSample {
    std::vector<BYTE> data; // the actual data length's bytes
    LONG size = 0;          // the buffer's size
    std::uintptr_t address = 0;
    DWORD streamId = AM_STREAM_MEDIA;
    std::optional<CMediaType> mediaType; // attached to the sample
    REFERENCE_TIME start = 0, stop = 0;
    bool timed = false;
    bool syncPoint = false;
};

// A renderer-like sink that records every sample. By default it accepts any video type,
// has no allocator requirements and offers the plain allocator of its input pin.
class FakeSink final : public CBaseFilter {
public:
    static FakeSink *Create();

    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override;

    // Knobs.
    std::function<HRESULT(const CMediaType &)> accept; // CheckMediaType
    std::optional<ALLOCATOR_PROPERTIES> requirements;   // GetAllocatorRequirements
    std::optional<AllocatorRules> allocatorRules;       // GetAllocator offers a TestAllocator with these
    bool withPinConnection = true;                      // whether the pin offers IPinConnection
    HRESULT dynamicQueryAcceptResult = S_OK;
    HRESULT reconnectResult = S_OK;                     // ReceiveConnection from the connected pin
    bool keepData = true;                               // copy the bytes of each sample
    long acceptLimit = 0; // after this many samples Receive answers S_FALSE (0: no limit)

    TestAllocator *OfferedAllocator() const { return m_pOffered; }
    IMemAllocator *NotifiedAllocator() const;
    int NotifyAllocatorCalls() const { return m_notifyCalls; }
    const std::vector<ReceivedSample> &Samples() const { return m_samples; }
    long SampleCount() const { return m_sampleCount.load(); }
    // Waits until this many samples came (from a worker thread of the source); false when
    // the time runs out first.
    bool WaitForSamples(long count, int timeoutMs = 5000);
    void ClearSamples() { m_samples.clear(); }
    int EndOfStreamCount() const { return m_eos.load(); }
    int Reconnections() const { return m_reconnections; }
    const CMediaType &ConnectedType() const;

private:
    FakeSink();
    ~FakeSink() override;

    CCritSec m_lock;
    FakeSinkPin *m_pPin = nullptr;
    TestAllocator *m_pOffered = nullptr;
    std::vector<ReceivedSample> m_samples;
    std::atomic<long> m_sampleCount{0};
    std::mutex m_samplesMutex; // samples arrive on the source's thread
    std::condition_variable m_samplesArrived;
    int m_notifyCalls = 0;
    std::atomic<int> m_eos{0}; // the end comes on the source's thread
    int m_reconnections = 0;
    friend class FakeSinkPin;
};

} // namespace dshow
