/*
 * Provides a small in-memory filter graph for exercising filters: a graph, an allocator that bends
 * requests by rules, a source driven by its caller and a sink that records what arrives. Filters
 * are added to the graph from upstream to downstream, since state changes walk that list
 * backwards. A frame given to SendFrame is copied into a buffer of the connection's allocator and
 * delivered; at the far end the sink counts it and may keep a copy. Received samples are guarded
 * by a mutex, because they can arrive on a worker thread while another thread sits in
 * WaitForSamples. Settings on the source and sink choose which interfaces, allocators and answers
 * the pins show.
 */
#include "dshow/TestHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace dshow {

// ---- TestAllocator ----

TestAllocator *TestAllocator::Create(const AllocatorRules &rules)
{
    auto *a = new TestAllocator(rules);
    // This reference belongs to the caller, who must release it; the source and sink do so for the
    // allocators they store.
    a->NonDelegatingAddRef();
    return a;
}

TestAllocator::TestAllocator(const AllocatorRules &rules) : CMemAllocator("TestAllocator"), m_rules(rules) {}

// Applies the rules to a copy of the request, so the caller's structure stays as it was and the
// outcome is read from pActual. A rule of 0 is switched off.
HRESULT TestAllocator::SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual)
{
    if (!pRequest || !pActual)
        return E_POINTER;
    // Recorded before any rule is applied, so refused requests are listed too.
    m_requests.push_back(*pRequest);
    if (m_rules.refuseAlignAbove > 0 && pRequest->cbAlign > m_rules.refuseAlignAbove)
        return VFW_E_BADALIGN;
    ALLOCATOR_PROPERTIES granted = *pRequest;
    // Rounds up to a whole multiple: with roundSizeTo 4096, a request for 5000 gives 9095 / 4096 =
    // 2 blocks, so 8192, while 8192 stays 8192.
    if (m_rules.roundSizeTo > 0)
        granted.cbBuffer = (granted.cbBuffer + m_rules.roundSizeTo - 1) / m_rules.roundSizeTo * m_rules.roundSizeTo;
    // Too many buffers is no error: a request for 8 under a limit of 3 goes on as 3.
    if (m_rules.maxBuffers > 0 && granted.cBuffers > m_rules.maxBuffers)
        granted.cBuffers = m_rules.maxBuffers;
    return CMemAllocator::SetProperties(&granted, pActual);
}

HRESULT TestAllocator::GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                                 DWORD dwFlags)
{
    HRESULT hr = CMemAllocator::GetBuffer(ppBuffer, pStartTime, pEndTime, dwFlags);
    // The type goes out once, on the next buffer obtained; a failed call leaves it in place for a
    // later one.
    if (SUCCEEDED(hr) && m_attach) {
        (*ppBuffer)->SetMediaType(&*m_attach);
        m_attach.reset();
    }
    return hr;
}

// ---- TestGraph ----

TestGraph *TestGraph::Create()
{
    auto *g = new TestGraph();
    g->NonDelegatingAddRef();
    return g;
}

TestGraph::TestGraph() : CUnknown("TestGraph", nullptr) {}

TestGraph::~TestGraph()
{
    Clear();
}

HRESULT TestGraph::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IFilterGraph)
        return GetInterface(static_cast<IFilterGraph *>(this), ppv);
    if (riid == IID_IMediaEventSink)
        return GetInterface(static_cast<IMediaEventSink *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TestGraph::AddFilter(IBaseFilter *pFilter, LPCWSTR pName)
{
    if (!pFilter)
        return E_POINTER;
    // Joining comes first, so a filter that refuses the graph is neither referenced nor listed.
    HRESULT hr = pFilter->JoinFilterGraph(this, pName);
    if (FAILED(hr))
        return hr;
    pFilter->AddRef();
    m_filters.push_back(pFilter);
    return S_OK;
}

HRESULT TestGraph::RemoveFilter(IBaseFilter *pFilter)
{
    auto it = std::find(m_filters.begin(), m_filters.end(), pFilter);
    if (it == m_filters.end())
        return VFW_E_NOT_FOUND;
    // The graph's own reference keeps the filter alive through these calls, so it is released
    // last. Pins are not disconnected here; Clear does that.
    pFilter->Stop();
    pFilter->JoinFilterGraph(nullptr, nullptr);
    m_filters.erase(it);
    pFilter->Release();
    return S_OK;
}

HRESULT TestGraph::EnumFilters(IEnumFilters **)
{
    return E_NOTIMPL;
}

HRESULT TestGraph::FindFilterByName(LPCWSTR, IBaseFilter **)
{
    return E_NOTIMPL;
}

HRESULT TestGraph::ConnectDirect(IPin *ppinOut, IPin *ppinIn, const AM_MEDIA_TYPE *pmt)
{
    if (!ppinOut || !ppinIn)
        return E_POINTER;
    return ppinOut->Connect(ppinIn, pmt);
}

HRESULT TestGraph::Reconnect(IPin *)
{
    return E_NOTIMPL;
}

HRESULT TestGraph::Disconnect(IPin *ppin)
{
    if (!ppin)
        return E_POINTER;
    return ppin->Disconnect();
}

HRESULT TestGraph::SetDefaultSyncSource()
{
    return S_OK;
}

HRESULT TestGraph::Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2)
{
    // Events are kept in order of arrival and cause no action: an EC_ERRORABORT doesn't stop the
    // graph.
    m_events.push_back({EventCode, EventParam1, EventParam2});
    return S_OK;
}

// Calls fn on the last added filter first: with a source added before a sink, the sink is called
// first and is ready when the source starts to deliver. A failure doesn't end the walk; the first
// one is returned. Success codes such as S_FALSE are reported as S_OK.
HRESULT TestGraph::ForEachDownstreamFirst(const std::function<HRESULT(IBaseFilter *)> &fn)
{
    HRESULT result = S_OK;
    for (auto it = m_filters.rbegin(); it != m_filters.rend(); ++it) {
        HRESULT hr = fn(*it);
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

HRESULT TestGraph::Run()
{
    return ForEachDownstreamFirst([](IBaseFilter *f) { return f->Run(0); });
}

HRESULT TestGraph::Pause()
{
    return ForEachDownstreamFirst([](IBaseFilter *f) { return f->Pause(); });
}

HRESULT TestGraph::Stop()
{
    return ForEachDownstreamFirst([](IBaseFilter *f) { return f->Stop(); });
}

// Works in passes: stop everything, disconnect the pins of every filter, then let the filters go.
// Filters are released after the last disconnection, so none is destroyed by the graph while a
// neighbour is still connected to it.
void TestGraph::Clear()
{
    Stop();
    for (IBaseFilter *f : m_filters) {
        ComPtr<IEnumPins> pins;
        if (SUCCEEDED(f->EnumPins(pins.Put()))) {
            IPin *pin = nullptr;
            ULONG n = 0;
            // Each filter disconnects its own pins, so both ends of a connection inside the graph
            // are reached.
            while (pins->Next(1, &pin, &n) == S_OK && n == 1) {
                pin->Disconnect();
                pin->Release();
            }
        }
    }
    for (IBaseFilter *f : m_filters) {
        // A filter may live on through someone else's reference, so it is told to leave the graph
        // before it is released.
        f->JoinFilterGraph(nullptr, nullptr);
        f->Release();
    }
    m_filters.clear();
}

// Gives the first pin of that direction, or an empty pointer when the filter is null or has no
// such pin.
ComPtr<IPin> FindPinByDirection(IBaseFilter *filter, PIN_DIRECTION dir)
{
    ComPtr<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.Put())))
        return {};
    for (;;) {
        IPin *pin = nullptr;
        ULONG n = 0;
        if (pins->Next(1, &pin, &n) != S_OK || n != 1)
            return {};
        PIN_DIRECTION d;
        // Next has already added a reference; Attach takes it over, while a pin that doesn't match
        // gives it back below.
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == dir)
            return ComPtr<IPin>::Attach(pin);
        pin->Release();
    }
}

// ---- FakeSource ----

FakeSourcePin::FakeSourcePin(FakeSource *filter, CCritSec *lock)
    : CBaseOutputPin("FakeSourcePin", filter, lock, nullptr, u"Output"), m_pSource(filter)
{
}

HRESULT FakeSourcePin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMediaSeeking) {
        // The class implements IMediaSeeking in any case; this switch decides whether a query
        // finds it.
        if (!m_pSource->withSeeking) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return GetInterface(static_cast<IMediaSeeking *>(this), ppv);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT FakeSourcePin::CheckMediaType(const CMediaType *pmt)
{
    const CMediaType &o = m_pSource->m_offered;
    // The format block is not compared, so a type with another picture size but the same subtype
    // is accepted.
    return pmt->majortype == o.majortype && pmt->subtype == o.subtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FakeSourcePin::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_pSource->m_offered;
    return S_OK;
}

// With rules of its own, the source imposes a TestAllocator and doesn't ask the input pin for one;
// without them the base class negotiates.
HRESULT FakeSourcePin::DecideAllocator(IMemInputPin *pPin, IMemAllocator **ppAlloc)
{
    if (!m_pSource->m_ownRules)
        return CBaseOutputPin::DecideAllocator(pPin, ppAlloc);
    SafeRelease(*ppAlloc);
    // Drops the allocator of an earlier connection, as each negotiation makes a fresh one.
    SafeRelease(m_pSource->m_pOwn);
    m_pSource->m_pOwn = TestAllocator::Create(*m_pSource->m_ownRules);
    ALLOCATOR_PROPERTIES prop{};
    // The result may be ignored: a pin without requirements leaves the zeros, which
    // DecideBufferSize raises to usable values.
    pPin->GetAllocatorRequirements(&prop);
    HRESULT hr = DecideBufferSize(m_pSource->m_pOwn, &prop);
    if (FAILED(hr))
        return hr;
    hr = pPin->NotifyAllocator(m_pSource->m_pOwn, FALSE);
    if (FAILED(hr))
        return hr;
    *ppAlloc = m_pSource->m_pOwn;
    (*ppAlloc)->AddRef();
    // Two references now exist: the one from Create stays with m_pOwn, the added one goes to the
    // caller.
    return S_OK;
}

HRESULT FakeSourcePin::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProp)
{
    ALLOCATOR_PROPERTIES req = *pProp;
    // The size comes from the connected type and replaces what was asked. The count and alignment
    // are kept but raised to at least 2 and 1.
    req.cbBuffer = LONG(m_mt.lSampleSize);
    req.cBuffers = std::max<LONG>(req.cBuffers, 2);
    req.cbAlign = std::max<LONG>(req.cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(&req, &actual);
    if (FAILED(hr))
        return hr;
    // A larger buffer, as from roundSizeTo, is fine; a smaller one couldn't hold a whole sample.
    return actual.cbBuffer < req.cbBuffer ? E_FAIL : S_OK;
}

HRESULT FakeSourcePin::GetCapabilities(DWORD *p)
{
    if (!p)
        return E_POINTER;
    *p = 0x1; // can seek absolutely
    return S_OK;
}
HRESULT FakeSourcePin::CheckCapabilities(DWORD *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::IsFormatSupported(const GUID *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::QueryPreferredFormat(GUID *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetTimeFormat(GUID *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::IsUsingTimeFormat(const GUID *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::SetTimeFormat(const GUID *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetDuration(LONGLONG *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetStopPosition(LONGLONG *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetCurrentPosition(LONGLONG *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::ConvertTimeFormat(LONGLONG *, const GUID *, LONGLONG, const GUID *) { return E_NOTIMPL; }

HRESULT FakeSourcePin::SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *pStop, DWORD dwStopFlags)
{
    // Nothing is moved: the call is recorded, even when seekResult is a failure, and a null
    // position is noted as 0.
    m_pSource->m_seekCalls.push_back({pCurrent ? *pCurrent : 0, dwCurrentFlags, pStop ? *pStop : 0, dwStopFlags});
    return m_pSource->seekResult;
}

HRESULT FakeSourcePin::GetPositions(LONGLONG *, LONGLONG *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetAvailable(LONGLONG *, LONGLONG *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::SetRate(double) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetRate(double *) { return E_NOTIMPL; }
HRESULT FakeSourcePin::GetPreroll(LONGLONG *) { return E_NOTIMPL; }

inline constexpr CLSID CLSID_FakeSource = MakeGuid("{5A1F6C2E-0B7D-4E43-9C1A-6F2D8B3E4A01}");
inline constexpr CLSID CLSID_FakeSink = MakeGuid("{5A1F6C2E-0B7D-4E43-9C1A-6F2D8B3E4A02}");

FakeSource *FakeSource::Create(const CMediaType &offered)
{
    auto *s = new FakeSource(offered);
    s->NonDelegatingAddRef();
    return s;
}

FakeSource::FakeSource(const CMediaType &offered)
    : CBaseFilter("FakeSource", nullptr, &m_lock, CLSID_FakeSource), m_offered(offered)
{
    m_pPin = new FakeSourcePin(this, &m_lock);
}

FakeSource::~FakeSource()
{
    // The filter owns its pin outright and deletes it while m_lock and the allocator still exist.
    delete m_pPin;
    SafeRelease(m_pOwn);
}

CBasePin *FakeSource::GetPin(int n)
{
    return n == 0 ? m_pPin : nullptr;
}

HRESULT FakeSource::SendFrame(const std::vector<BYTE> &data, DWORD streamId, REFERENCE_TIME start,
                              REFERENCE_TIME stop, bool syncPoint)
{
    IMediaSample *sample = nullptr;
    HRESULT hr = m_pPin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE *p = nullptr;
    sample->GetPointer(&p);
    // Data beyond the buffer is cut off: 100 bytes for a buffer of 64 sends 64. Empty data skips
    // the copy but still sends a sample of length 0.
    const LONG n = std::min<LONG>(LONG(data.size()), sample->GetSize());
    if (n > 0)
        std::memcpy(p, data.data(), std::size_t(n));
    sample->SetActualDataLength(n);
    // Without stop > start no time is set here, so passing 0 and 0 asks for no time stamp.
    if (stop > start)
        sample->SetTime(&start, &stop);
    sample->SetSyncPoint(syncPoint ? TRUE : FALSE);
    if (streamId != AM_STREAM_MEDIA) {
        ComPtr<IMediaSample2> s2;
        if (SUCCEEDED(sample->QueryInterface(IID_IMediaSample2, s2.PutVoid()))) {
            AM_SAMPLE2_PROPERTIES props{};
            // Reads the properties, changes the stream id and writes them back, so the length,
            // time and sync flag set above are kept. A sample without IMediaSample2 goes out
            // unmarked.
            s2->GetProperties(sizeof props, reinterpret_cast<BYTE *>(&props));
            props.dwStreamId = streamId;
            s2->SetProperties(sizeof props, reinterpret_cast<const BYTE *>(&props));
        }
    }
    hr = m_pPin->Deliver(sample);
    // Released whether or not delivery succeeded; a receiver that keeps the sample needs its own
    // reference.
    sample->Release();
    return hr;
}

HRESULT FakeSource::GetFrameBuffer(IMediaSample **ppSample)
{
    if (!ppSample)
        return E_POINTER;
    // The caller gets the sample to fill, may pass it to SendSample, and must release it, since
    // SendSample does not.
    return m_pPin->GetDeliveryBuffer(ppSample, nullptr, nullptr, 0);
}

HRESULT FakeSource::SendSample(IMediaSample *pSample)
{
    if (!pSample)
        return E_POINTER;
    return m_pPin->Deliver(pSample);
}

HRESULT FakeSource::SendEndOfStream()
{
    return m_pPin->DeliverEndOfStream();
}

// Offers a new type over the live connection. The source takes it on after the peer agrees; a
// refusal leaves the old type in force on this side. No allocator is negotiated here, so SendFrame
// still cuts data to the size of the buffers in use.
HRESULT FakeSource::ChangeFormat(const CMediaType &mt)
{
    IPin *peer = m_pPin->GetConnected();
    if (!peer)
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = peer->ReceiveConnection(m_pPin, &mt);
    if (SUCCEEDED(hr)) {
        m_offered = mt;
        m_pPin->SetMediaType(&mt);
    }
    return hr;
}

// ---- FakeSink ----

FakeSinkPin::FakeSinkPin(FakeSink *filter, CCritSec *lock)
    : CBaseInputPin("FakeSinkPin", filter, lock, nullptr, u"Input"), m_pSink(filter)
{
}

HRESULT FakeSinkPin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IPinConnection) {
        if (!m_pSink->withPinConnection) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return GetInterface(static_cast<IPinConnection *>(this), ppv);
    }
    return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT FakeSinkPin::CheckMediaType(const CMediaType *pmt)
{
    // A callback, when set, decides alone; otherwise any video type will do.
    if (m_pSink->accept)
        return m_pSink->accept(*pmt);
    return pmt->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FakeSinkPin::ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt)
{
    // A call from the pin already connected means a format change; any other goes through the base
    // class as a normal connection.
    if (pConnector && m_Connected == pConnector) {
        // The connected upstream pin changes the format.
        CAutoLock lock(m_pLock);
        if (!pmt)
            return E_POINTER;
        // A preset refusal wins before the type is looked at, and isn't counted as a reconnection.
        if (FAILED(m_pSink->reconnectResult))
            return m_pSink->reconnectResult;
        CMediaType mt(*pmt);
        HRESULT hr = CheckMediaType(&mt);
        // S_FALSE from the accept callback must become an error, as the upstream pin tests with
        // SUCCEEDED and would take it for consent.
        if (hr != S_OK)
            return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
        ++m_pSink->m_reconnections;
        return SetMediaType(&mt);
    }
    return CBaseInputPin::ReceiveConnection(pConnector, pmt);
}

HRESULT FakeSinkPin::GetAllocator(IMemAllocator **ppAllocator)
{
    if (!m_pSink->allocatorRules)
        return CBaseInputPin::GetAllocator(ppAllocator);
    if (!ppAllocator)
        return E_POINTER;
    // Made once and offered again on later connections, so changing allocatorRules afterwards
    // doesn't affect it.
    if (!m_pSink->m_pOffered)
        m_pSink->m_pOffered = TestAllocator::Create(*m_pSink->allocatorRules);
    *ppAllocator = m_pSink->m_pOffered;
    (*ppAllocator)->AddRef();
    return S_OK;
}

HRESULT FakeSinkPin::NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly)
{
    // Counted before the base class judges the call, so refused notifications count as well.
    ++m_pSink->m_notifyCalls;
    return CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);
}

HRESULT FakeSinkPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps)
{
    if (!m_pSink->requirements)
        return E_NOTIMPL;
    if (!pProps)
        return E_POINTER;
    *pProps = *m_pSink->requirements;
    return S_OK;
}

HRESULT FakeSinkPin::Receive(IMediaSample *pSample)
{
    // The base class goes first: a sample it turns away is not counted, and m_SampleProps is read
    // further down.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    std::lock_guard lock(m_pSink->m_samplesMutex);
    // With a limit of 3, three samples are counted and the fourth gets S_FALSE, which makes a
    // CSourceStream worker leave its sample loop.
    if (m_pSink->acceptLimit > 0 && m_pSink->m_sampleCount >= m_pSink->acceptLimit)
        return S_FALSE;
    ++m_pSink->m_sampleCount;
    // The mutex is still held, so a woken waiter can't go on until this sample has been stored.
    m_pSink->m_samplesArrived.notify_all();
    if (!m_pSink->keepData)
        return S_OK;
    ReceivedSample r;
    BYTE *p = nullptr;
    pSample->GetPointer(&p);
    r.size = pSample->GetSize();
    // Kept as a number to tell buffers apart; the memory may be reused once the sample is
    // released, which is why the data is copied.
    r.address = reinterpret_cast<std::uintptr_t>(p);
    const LONG n = pSample->GetActualDataLength();
    if (p && n > 0)
        r.data.assign(p, p + n);
    r.streamId = m_SampleProps.dwStreamId;
    AM_MEDIA_TYPE *mt = nullptr;
    // S_OK means the sample carries a type of its own; the call hands out a copy, which is freed
    // here.
    if (pSample->GetMediaType(&mt) == S_OK && mt) {
        r.mediaType = CMediaType(*mt);
        DeleteMediaType(mt);
    }
    // Any success code counts, including the one for a sample with a start but no stop time.
    r.timed = pSample->GetTime(&r.start, &r.stop) >= 0;
    r.syncPoint = pSample->IsSyncPoint() == S_OK;
    m_pSink->m_samples.push_back(std::move(r));
    return S_OK;
}

HRESULT FakeSinkPin::EndOfStream()
{
    ++m_pSink->m_eos;
    return S_OK;
}

HRESULT FakeSinkPin::DynamicQueryAccept(const AM_MEDIA_TYPE *pmt)
{
    if (!pmt)
        return E_POINTER;
    // A preset answer comes first. Otherwise the type is checked without being adopted, and a
    // plain S_FALSE becomes a refusal.
    if (m_pSink->dynamicQueryAcceptResult != S_OK)
        return m_pSink->dynamicQueryAcceptResult;
    CMediaType mt(*pmt);
    return CheckMediaType(&mt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FakeSinkPin::NotifyEndOfStream(HANDLE) { return E_NOTIMPL; }
HRESULT FakeSinkPin::IsEndPin() { return S_OK; }
HRESULT FakeSinkPin::DynamicDisconnect() { return E_NOTIMPL; }

FakeSink *FakeSink::Create()
{
    auto *s = new FakeSink();
    s->NonDelegatingAddRef();
    return s;
}

FakeSink::FakeSink() : CBaseFilter("FakeSink", nullptr, &m_lock, CLSID_FakeSink)
{
    m_pPin = new FakeSinkPin(this, &m_lock);
}

FakeSink::~FakeSink()
{
    delete m_pPin;
    SafeRelease(m_pOffered);
}

CBasePin *FakeSink::GetPin(int n)
{
    return n == 0 ? m_pPin : nullptr;
}

IMemAllocator *FakeSink::NotifiedAllocator() const
{
    return m_pPin->Allocator();
}

// Counts from the sink's start, not from this call: after 3 samples, waiting for 5 needs two more,
// and waiting for 3 returns true at once. False means the time ran out, which also happens when
// acceptLimit is below count.
bool FakeSink::WaitForSamples(long count, int timeoutMs)
{
    std::unique_lock lock(m_samplesMutex);
    return m_samplesArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return m_sampleCount >= count; });
}

const CMediaType &FakeSink::ConnectedType() const
{
    return m_pPin->CurrentMediaType();
}

} // namespace dshow
