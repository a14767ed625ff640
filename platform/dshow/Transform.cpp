/*
 * Carries samples from an input pin through a derived filter's Transform to an output pin. Both
 * pins hand connection, format and flush calls to hooks on the filter, which forwards stream
 * events downstream. A sample enters at the input pin, whose base class checks it and fills the
 * sample properties; the filter then copies times and flags from those properties onto a fresh
 * output buffer. The input has to be connected before the output can be. Where Stop needs both
 * locks, it takes the filter lock before the receive lock.
 */
#include "dshow/Transform.h"

#include "com/Text.h"

namespace dshow {

// GetBuffer hints.
inline constexpr DWORD AM_GBF_PREVFRAMESKIPPED = 1;
inline constexpr DWORD AM_GBF_NOTASYNCPOINT = 2;

// ---- input pin ----

CTransformInputPin::CTransformInputPin(const char *pObjectName, CTransformFilter *pTransformFilter, HRESULT *phr,
                                       LPCWSTR pName)
    : CBaseInputPin(pObjectName, pTransformFilter, &pTransformFilter->m_csFilter, phr, pName),
      m_pTransformFilter(pTransformFilter)
{
}

// The caller frees the returned string with CoTaskMemFree. The id differs from the pin's name,
// which GetPin sets to "XForm In".
HRESULT CTransformInputPin::QueryId(LPWSTR *Id)
{
    if (!Id)
        return E_POINTER;
    *Id = CoTaskMemDup(u"In");
    return *Id ? S_OK : E_OUTOFMEMORY;
}

// The filter's hook runs first, so a derived filter can veto a peer before the base class does its
// own checks.
HRESULT CTransformInputPin::CheckConnect(IPin *pPin)
{
    HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pPin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CheckConnect(pPin);
}

// The hook's result is dropped: a disconnect goes ahead whatever the derived filter answers.
HRESULT CTransformInputPin::BreakConnect()
{
    m_pTransformFilter->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType *mtIn)
{
    HRESULT hr = m_pTransformFilter->CheckInputType(mtIn);
    // Compares with S_OK rather than using FAILED, so an S_FALSE from CheckInputType also counts
    // as a refusal.
    if (hr != S_OK)
        return hr;
    // With the output already connected, a new input type must also convert to the type in use
    // there. Otherwise an upstream reconnection could leave the two pins with types the filter
    // cannot convert between.
    if (m_pTransformFilter->m_pOutput && m_pTransformFilter->m_pOutput->IsConnected())
        return m_pTransformFilter->CheckTransform(mtIn, &m_pTransformFilter->m_pOutput->CurrentMediaType());
    return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType *mt)
{
    // The base class goes first, so the filter's hook already finds the new type in the pin's
    // CurrentMediaType.
    HRESULT hr = CBasePin::SetMediaType(mt);
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::Receive(IMediaSample *pSample)
{
    // Held for the whole transform and delivery, so Stop cannot run StopStreaming in the middle of
    // a sample.
    CAutoLock lock(&m_pTransformFilter->m_csReceive);
    // This must come before the filter's Receive, which reads SampleProps. Anything but S_OK, for
    // example S_FALSE while flushing, goes back upstream without a transform.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr == S_OK)
        hr = m_pTransformFilter->Receive(pSample);
    return hr;
}

HRESULT CTransformInputPin::EndOfStream()
{
    // Takes the same lock as Receive, so the end of stream cannot overtake a sample that is still
    // being transformed.
    CAutoLock lock(&m_pTransformFilter->m_csReceive);
    HRESULT hr = CheckStreaming();
    if (hr == S_OK)
        hr = m_pTransformFilter->EndOfStream();
    return hr;
}

HRESULT CTransformInputPin::BeginFlush()
{
    // Takes the filter lock but not the receive lock: a streaming thread may be blocked downstream
    // while holding that one, and this flush is what frees it.
    CAutoLock lock(&m_pTransformFilter->m_csFilter);
    if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // This pin starts refusing samples before the flush travels on, so no new data follows it
    // downstream.
    HRESULT hr = CBaseInputPin::BeginFlush();
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush()
{
    CAutoLock lock(&m_pTransformFilter->m_csFilter);
    if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // Reverse order of BeginFlush: downstream leaves the flush first, and only then does this pin
    // take samples again.
    HRESULT hr = m_pTransformFilter->EndFlush();
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::EndFlush();
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBasePin::NewSegment(tStart, tStop, dRate);
    return m_pTransformFilter->NewSegment(tStart, tStop, dRate);
}

// ---- output pin ----

CTransformOutputPin::CTransformOutputPin(const char *pObjectName, CTransformFilter *pTransformFilter, HRESULT *phr,
                                         LPCWSTR pName)
    : CBaseOutputPin(pObjectName, pTransformFilter, &pTransformFilter->m_csFilter, phr, pName),
      m_pTransformFilter(pTransformFilter)
{
}

HRESULT CTransformOutputPin::QueryId(LPWSTR *Id)
{
    if (!Id)
        return E_POINTER;
    *Id = CoTaskMemDup(u"Out");
    return *Id ? S_OK : E_OUTOFMEMORY;
}

// Refuses any peer until the input is connected, because the output types are derived from the
// input type.
HRESULT CTransformOutputPin::CheckConnect(IPin *pPin)
{
    if (!m_pTransformFilter->m_pInput || !m_pTransformFilter->m_pInput->IsConnected())
        return E_UNEXPECTED;
    HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pPin);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CTransformOutputPin::BreakConnect()
{
    m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin *pReceivePin)
{
    HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProp)
{
    return m_pTransformFilter->DecideBufferSize(pAlloc, pProp);
}

// An output type is judged only as a pair with the current input type, so without an input
// connection there is nothing to check against.
HRESULT CTransformOutputPin::CheckMediaType(const CMediaType *mtOut)
{
    if (!m_pTransformFilter->m_pInput || !m_pTransformFilter->m_pInput->IsConnected())
        return E_INVALIDARG;
    return m_pTransformFilter->CheckTransform(&m_pTransformFilter->m_pInput->CurrentMediaType(), mtOut);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType *pmt)
{
    HRESULT hr = CBasePin::SetMediaType(pmt);
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, pmt);
}

// The offered types depend on the connected input type; asking earlier gives E_UNEXPECTED rather
// than an empty list.
HRESULT CTransformOutputPin::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!m_pTransformFilter->m_pInput || !m_pTransformFilter->m_pInput->IsConnected())
        return E_UNEXPECTED;
    return m_pTransformFilter->GetMediaType(iPosition, pMediaType);
}

// ---- filter ----

CTransformFilter::CTransformFilter(const char *pName, IUnknown *pUnk, REFCLSID clsid)
    : CBaseFilter(pName, pUnk, &m_csFilter, clsid)
{
}

// The filter owns both pins. If GetPin was never called they are still null, and deleting null
// does nothing.
CTransformFilter::~CTransformFilter()
{
    delete m_pInput;
    delete m_pOutput;
}

int CTransformFilter::GetPinCount()
{
    return 2;
}

// Creates both pins on the first call, whatever n is, so a non-null m_pInput means that m_pOutput
// exists too. Until then both are null, which is why other methods test m_pInput first. An index
// other than 0 or 1 gives null.
CBasePin *CTransformFilter::GetPin(int n)
{
    HRESULT hr = S_OK;
    if (!m_pInput) {
        m_pInput = new CTransformInputPin("Transform input pin", this, &hr, u"XForm In");
        m_pOutput = new CTransformOutputPin("Transform output pin", this, &hr, u"XForm Out");
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

HRESULT CTransformFilter::Stop()
{
    CAutoLock lock(&m_csFilter);
    if (m_State == State_Stopped)
        return S_OK;
    // Pause does not call StartStreaming without both connections, so StopStreaming is left out
    // here as well and only the state is reset.
    if (!m_pInput || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
        m_State = State_Stopped;
        m_bEOSDelivered = false;
        return S_OK;
    }
    // Must come before the receive lock is taken. It decommits the input allocator and makes the
    // pin refuse samples; waiting for the lock first could deadlock with a thread in Receive.
    m_pInput->Inactive();
    // Waits for a sample in progress to finish, so StopStreaming can free what Transform uses.
    CAutoLock receive(&m_csReceive);
    m_pOutput->Inactive();
    HRESULT hr = StopStreaming();
    if (SUCCEEDED(hr)) {
        m_State = State_Stopped;
        m_bEOSDelivered = false;
    }
    return hr;
}

HRESULT CTransformFilter::Pause()
{
    CAutoLock lock(&m_csFilter);
    HRESULT hr = S_OK;
    if (m_State == State_Paused)
        return S_OK;
    // Only the step from stopped to paused starts streaming; going from running back to paused
    // skips it. A failure returns before the base class changes the state, so the filter stays
    // stopped.
    if (m_pInput && m_pInput->IsConnected() && m_pOutput->IsConnected() && m_State == State_Stopped) {
        hr = StartStreaming();
        if (FAILED(hr))
            return hr;
    }
    // Resetting these here allows one new quality event after each change into the paused state.
    m_bSampleSkipped = false;
    m_bQualityChanged = false;
    return CBaseFilter::Pause();
}

// A derived filter overrides either this or Receive; with neither, each media sample fails with
// E_UNEXPECTED.
HRESULT CTransformFilter::Transform(IMediaSample *, IMediaSample *)
{
    return E_UNEXPECTED;
}

HRESULT CTransformFilter::StartStreaming()
{
    return S_OK;
}

HRESULT CTransformFilter::StopStreaming()
{
    return S_OK;
}

// S_FALSE means the quality message was not handled here.
HRESULT CTransformFilter::AlterQuality(Quality)
{
    return S_FALSE;
}

HRESULT CTransformFilter::SetMediaType(PIN_DIRECTION, const CMediaType *)
{
    return S_OK;
}

HRESULT CTransformFilter::CheckConnect(PIN_DIRECTION, IPin *)
{
    return S_OK;
}

HRESULT CTransformFilter::BreakConnect(PIN_DIRECTION)
{
    return S_OK;
}

HRESULT CTransformFilter::CompleteConnect(PIN_DIRECTION, IPin *)
{
    return S_OK;
}

// On success the caller owns one reference to the output sample and must release it; on failure
// *ppOutSample stays null.
HRESULT CTransformFilter::InitializeOutputSample(IMediaSample *pSample, IMediaSample **ppOutSample)
{
    *ppOutSample = nullptr;
    const AM_SAMPLE2_PROPERTIES *props = m_pInput->SampleProps();
    DWORD flags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
    if (!(props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT))
        flags |= AM_GBF_NOTASYNCPOINT;
    // Local copies, since SetTime and GetDeliveryBuffer take pointers to non-const times. A stop
    // time counts only together with a valid start time.
    REFERENCE_TIME start = props->tStart, stop = props->tStop;
    const bool timed = (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) != 0;
    const bool stopValid = (props->dwSampleFlags & AM_SAMPLE_STOPVALID) != 0;
    IMediaSample *out = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, timed ? &start : nullptr, timed && stopValid ? &stop : nullptr,
                                              flags);
    if (FAILED(hr))
        return hr;
    if (timed)
        out->SetTime(&start, stopValid ? &stop : nullptr);
    out->SetSyncPoint((props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) ? TRUE : FALSE);
    // A dropped sample leaves a gap downstream. If Transform answers S_FALSE for sample 2 of 3,
    // sample 3 goes out marked as a discontinuity even when its input was not.
    out->SetDiscontinuity((props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) || m_bSampleSkipped ? TRUE : FALSE);
    out->SetPreroll((props->dwSampleFlags & AM_SAMPLE_PREROLL) ? TRUE : FALSE);
    LONGLONG mStart = 0, mEnd = 0;
    if (pSample->GetMediaTime(&mStart, &mEnd) == S_OK)
        out->SetMediaTime(&mStart, &mEnd);
    *ppOutSample = out;
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample *pSample)
{
    const AM_SAMPLE2_PROPERTIES *props = m_pInput->SampleProps();
    // Samples of other streams, such as control data, go downstream as they are, without a
    // transform or a new buffer.
    if (props->dwStreamId != AM_STREAM_MEDIA)
        return m_pOutput->Deliver(pSample);
    IMediaSample *out = nullptr;
    HRESULT hr = InitializeOutputSample(pSample, &out);
    if (FAILED(hr))
        return hr;
    hr = Transform(pSample, out);
    // S_OK delivers the output. S_FALSE drops it but reports success upstream, so the source keeps
    // sending. Any other result, such as a failure, is returned unchanged and nothing is
    // delivered.
    if (hr == S_OK) {
        hr = m_pOutput->Deliver(out);
        m_bSampleSkipped = false;
    } else if (hr == S_FALSE) {
        m_bSampleSkipped = true;
        // The graph is told once, not for every dropped sample, until Pause clears the flag.
        if (!m_bQualityChanged) {
            NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            m_bQualityChanged = true;
        }
        hr = S_OK;
    }
    // Drops the reference from InitializeOutputSample on each path; without it the allocator would
    // run out of buffers.
    out->Release();
    return hr;
}

HRESULT CTransformFilter::EndOfStream()
{
    HRESULT hr = S_OK;
    if (m_pOutput)
        hr = m_pOutput->DeliverEndOfStream();
    m_bEOSDelivered = true;
    return hr;
}

HRESULT CTransformFilter::BeginFlush()
{
    return m_pOutput ? m_pOutput->DeliverBeginFlush() : S_OK;
}

HRESULT CTransformFilter::EndFlush()
{
    return m_pOutput ? m_pOutput->DeliverEndFlush() : S_OK;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    return m_pOutput ? m_pOutput->DeliverNewSegment(tStart, tStop, dRate) : S_OK;
}

} // namespace dshow
