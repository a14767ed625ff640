/*
 * Moves a filter between stopped, paused and running, connects its pins to those of other filters,
 * and passes samples from an output pin to the connected input pin. Connect looks for a media
 * type, AttemptConnection tries one, and the peer answers in ReceiveConnection; the output pin
 * then settles on an allocator in CompleteConnect. Leaving the stopped state activates the
 * connected pins, which commits the output pin's allocator, so that Deliver can hand samples to
 * the peer's Receive. State changes and connections run under the shared lock, while the receiving
 * path reads atomic flags without it.
 */
#include "dshow/BaseFilter.h"

#include "com/TaskMem.h"
#include "com/Text.h"

#include <algorithm>
#include <cstring>

namespace dshow {

namespace {
// Copies a name into a fixed array of cap characters, cutting it when too long. cap must be at
// least 1, as cap - 1 would wrap round at zero. With cap 128 and a name of 200 characters, n is
// 127 and the terminator goes to dst[127].
void CopyName(WCHAR *dst, std::size_t cap, const std::u16string &src)
{
    std::size_t n = std::min(src.size(), cap - 1);
    std::memcpy(dst, src.data(), n * sizeof(WCHAR));
    dst[n] = 0;
}
} // namespace

// ---- CBaseFilter ----

CBaseFilter::CBaseFilter(const char *pName, IUnknown *pUnk, CCritSec *pLock, REFCLSID clsid)
    : CUnknown(pName, pUnk), m_clsid(clsid), m_pLock(pLock)
{
}

CBaseFilter::~CBaseFilter()
{
    SafeRelease(m_pClock);
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    // IBaseFilter extends IMediaFilter, which extends IPersist, so one pointer answers for all
    // three. The cast picks the right base: the class has several interface bases, each at its own
    // address.
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter *>(this), ppv);
    if (riid == IID_IAMovieSetup)
        return GetInterface(static_cast<IAMovieSetup *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID *pClsID)
{
    if (!pClsID)
        return E_POINTER;
    *pClsID = m_clsid;
    return S_OK;
}

// Reports the first failure but still goes through the remaining pins and ends up stopped, so one
// failing pin can't keep the others active.
HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT hr = S_OK;
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            // Unconnected pins are passed over: an output or input pin without an allocator would
            // answer Inactive with VFW_E_NO_ALLOCATOR and make a normal stop look failed.
            if (pin && pin->IsConnected()) {
                HRESULT h = pin->Inactive();
                if (FAILED(h) && SUCCEEDED(hr))
                    hr = h;
            }
        }
    }
    // Changed after the pins are inactive, and under the lock, so whoever takes the lock next sees
    // the pins and the state agree.
    m_State = State_Stopped;
    return hr;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    // Pins are activated only when coming from stopped. Going from running to paused changes the
    // state alone, since their allocators are already committed.
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Active();
                // The state is still stopped on this path; it becomes paused once every connected
                // pin has accepted.
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME tStart)
{
    // Pause, called below, takes this same lock again on the same thread, so the lock must allow
    // re-entry.
    CAutoLock lock(m_pLock);
    // Stored before any pin runs, because StreamTime subtracts it. A second Run while already
    // running updates this value but doesn't call the pins again.
    m_tStart = tStart;
    // A stopped filter goes through Pause first, so each connected pin sees Active before Run.
    if (m_State == State_Stopped) {
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin *pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Run(tStart);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored because Pause and Run finish their work before they return, leaving no
// pending change to wait for.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE *State)
{
    if (!State)
        return E_POINTER;
    *State = m_State;
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock *pClock)
{
    CAutoLock lock(m_pLock);
    // The new clock is referenced before the old one is released. If both are the same object,
    // releasing first could destroy it.
    if (pClock)
        pClock->AddRef();
    SafeRelease(m_pClock);
    m_pClock = pClock;
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock **pClock)
{
    if (!pClock)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pClock = m_pClock;
    // The caller owns this reference and must release it. With no clock set the caller gets null,
    // still with S_OK.
    if (m_pClock)
        m_pClock->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins **ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto *e = new CEnumPins(this);
    return GetInterface(static_cast<IEnumPins *>(e), reinterpret_cast<void **>(ppEnum));
}

// Looks a pin up by its name, which is also the text that QueryId hands out, so an id from there
// leads back to the same pin. The comparison is exact, and the first match wins if two pins share
// a name.
HRESULT CBaseFilter::FindPin(LPCWSTR Id, IPin **ppPin)
{
    if (!Id || !ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin *pin = GetPin(i);
        if (pin && pin->Name() == std::u16string_view(Id)) {
            *ppPin = pin;
            // The caller's reference is counted on the filter, as for every pin.
            pin->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO *pInfo)
{
    if (!pInfo)
        return E_POINTER;
    CopyName(pInfo->achName, 128, m_Name);
    pInfo->pGraph = m_pGraph;
    // The graph pointer is not counted inside the filter, but the one handed out is, so the caller
    // must release pGraph when it isn't null.
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

// Called with a graph on joining and with null on leaving. Both the graph and its sink are
// replaced each time.
HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph *pGraph, LPCWSTR pName)
{
    CAutoLock lock(m_pLock);
    m_pGraph = pGraph;
    // Cleared first, so that leaving, or joining a graph without an event sink, doesn't keep the
    // sink of an earlier graph.
    m_pSink = nullptr;
    if (pGraph) {
        IMediaEventSink *sink = nullptr;
        if (SUCCEEDED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void **>(&sink))) && sink) {
            m_pSink = sink;
            sink->Release(); // kept without a reference, as the graph outlives its filters' membership
        }
    }
    m_Name = pName ? std::u16string(pName) : std::u16string();
    return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR *)
{
    return E_NOTIMPL;
}

HRESULT CBaseFilter::Register()
{
    return S_FALSE;
}

HRESULT CBaseFilter::Unregister()
{
    return S_FALSE;
}

// Gives the time since the start passed to Run, in units of 100 ns. With a clock reading of
// 50,000,000 and a start of 30,000,000 the result is 20,000,000, or two seconds. Without a clock
// rtStream is left untouched.
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME &rtStream)
{
    CAutoLock lock(m_pLock);
    if (!m_pClock)
        return VFW_E_NO_CLOCK;
    HRESULT hr = m_pClock->GetTime(&rtStream);
    if (FAILED(hr))
        return hr;
    rtStream -= m_tStart;
    return S_OK;
}

LONG CBaseFilter::GetPinVersion()
{
    return m_PinVersion;
}

bool CBaseFilter::IsActive()
{
    CAutoLock lock(m_pLock);
    return m_State != State_Stopped;
}

// Reads the atomic state without the lock, so a streaming thread that asks through CheckStreaming
// is not held up by a thread that is inside Stop with the lock taken.
bool CBaseFilter::IsStopped()
{
    return m_State == State_Stopped;
}

HRESULT CBaseFilter::NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2)
{
    IMediaEventSink *sink = m_pSink;
    if (!sink)
        return E_NOTIMPL;
    if (EventCode == EC_COMPLETE || EventCode == EC_ERRORABORT || EventCode == EC_USERABORT) {
        // These carry the filter that sends them when the sender gave none.
        if (EventParam2 == 0)
            EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter *>(this));
    }
    return sink->Notify(EventCode, EventParam1, EventParam2);
}

// ---- CBasePin ----

CBasePin::CBasePin(const char *pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *, LPCWSTR pName,
                   PIN_DIRECTION dir)
    : CUnknown(pObjectName, nullptr), m_Name(pName ? pName : u""), m_dir(dir), m_pLock(pLock), m_pFilter(pFilter)
{
}

// Drops the reference to a peer that is still connected. BreakConnect is not called here, so
// derived pins release their own members in their destructors.
CBasePin::~CBasePin()
{
    SafeRelease(m_Connected);
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IPin)
        return GetInterface(static_cast<IPin *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A pin keeps no count of its own. Whoever holds a pin keeps the whole filter alive, and the pin
// lives as long as the filter keeps it.
ULONG CBasePin::NonDelegatingAddRef()
{
    return m_pFilter->AddRef();
}

ULONG CBasePin::NonDelegatingRelease()
{
    return m_pFilter->Release();
}

// Starts a connection from this side. pmt may be null for any type, or have GUID_NULL fields that
// leave part of the choice open. The lock is held through the whole negotiation, including the
// calls into the peer.
HRESULT CBasePin::Connect(IPin *pReceivePin, const AM_MEDIA_TYPE *pmt)
{
    if (!pReceivePin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped() && !m_bCanReconnectWhenActive)
        return VFW_E_NOT_STOPPED;
    CMediaType mt;
    if (pmt)
        mt = *pmt;
    HRESULT hr = AgreeMediaType(pReceivePin, pmt ? &mt : nullptr);
    if (FAILED(hr))
        return hr;
    return S_OK;
}

namespace {
// True when the type leaves something to be chosen: no type at all, or GUID_NULL as major type,
// subtype or format type. AgreeMediaType then has to enumerate instead of trying the type as it
// stands.
bool IsPartial(const CMediaType *pmt)
{
    return !pmt || pmt->majortype == GUID_NULL || pmt->subtype == GUID_NULL || pmt->formattype == GUID_NULL;
}
// GUID_NULL fields in pmt match anything. A request with major type video and the other two fields
// GUID_NULL lets every video candidate through and drops audio ones.
bool MatchesPartial(const AM_MEDIA_TYPE &candidate, const CMediaType *pmt)
{
    if (!pmt)
        return true;
    return (pmt->majortype == GUID_NULL || pmt->majortype == candidate.majortype) &&
           (pmt->subtype == GUID_NULL || pmt->subtype == candidate.subtype) &&
           (pmt->formattype == GUID_NULL || pmt->formattype == candidate.formattype);
}
} // namespace

// Tries one complete type. TryMediaTypes may call this many times in a row, so each failure has to
// undo everything: the peer's acceptance, the reference in m_Connected, the type, and whatever
// CheckConnect acquired, which BreakConnect gives back.
HRESULT CBasePin::AttemptConnection(IPin *pReceivePin, const CMediaType *pmt)
{
    HRESULT hr = CheckConnect(pReceivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(pmt);
    // Only S_OK accepts a type. S_FALSE is a success code, so it is turned into
    // VFW_E_TYPE_NOT_ACCEPTED; otherwise the caller would take the refusal for a connection.
    if (hr != S_OK) {
        BreakConnect();
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Set before SetMediaType and CompleteConnect, so overrides of these can already reach the
    // peer through m_Connected.
    m_Connected = pReceivePin;
    m_Connected->AddRef();
    hr = SetMediaType(pmt);
    if (SUCCEEDED(hr)) {
        hr = pReceivePin->ReceiveConnection(static_cast<IPin *>(this), pmt);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(pReceivePin);
            if (SUCCEEDED(hr))
                return hr;
            // The peer has already recorded the connection in ReceiveConnection, so it must be
            // told to drop it when this side can't complete.
            pReceivePin->Disconnect();
        }
    }
    SafeRelease(m_Connected);
    m_mt.Clear();
    BreakConnect();
    return hr;
}

// Tries the enumerated types in order until one connects. The result is the error of the last type
// tried, or VFW_E_NO_ACCEPTABLE_TYPES if none fitted the request.
HRESULT CBasePin::TryMediaTypes(IPin *pReceivePin, const CMediaType *pmt, IEnumMediaTypes *pEnum)
{
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    // The enumerator may have been used before, so it starts again from the first type.
    pEnum->Reset();
    for (;;) {
        AM_MEDIA_TYPE *p = nullptr;
        ULONG fetched = 0;
        if (pEnum->Next(1, &p, &fetched) != S_OK || fetched != 1 || !p)
            break;
        // The type from Next belongs to the caller. Copying and freeing it at once means the
        // branches below have nothing to clean up.
        CMediaType candidate(*p);
        DeleteMediaType(p);
        if (!MatchesPartial(candidate, pmt))
            continue;
        HRESULT hr = AttemptConnection(pReceivePin, &candidate);
        if (SUCCEEDED(hr))
            return hr;
        last = hr;
    }
    return last;
}

// Tries a complete type once, as given. Otherwise it goes through two lists of types, this pin's
// and the peer's, and keeps the first type that connects.
HRESULT CBasePin::AgreeMediaType(IPin *pReceivePin, const CMediaType *pmt)
{
    if (!IsPartial(pmt))
        return AttemptConnection(pReceivePin, pmt);
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int pass = 0; pass < 2; ++pass) {
        // Picks whose list is used. With m_bTryMyTypesFirst false, pass 0 gives true == false, so
        // the peer's list comes first, and pass 1 gives false == false, so this pin's follows.
        // With the flag true the order is reversed.
        const bool mine = (pass == 0) == m_bTryMyTypesFirst;
        IEnumMediaTypes *e = nullptr;
        HRESULT hr = mine ? EnumMediaTypes(&e) : pReceivePin->EnumMediaTypes(&e);
        if (FAILED(hr) || !e)
            continue;
        hr = TryMediaTypes(pReceivePin, pmt, e);
        e->Release();
        if (SUCCEEDED(hr))
            return hr;
        // An empty or unsuitable list in the second pass must not hide a more telling error from
        // the first.
        if (hr != VFW_E_NO_ACCEPTABLE_TYPES)
            last = hr;
    }
    return last;
}

// The answering half of AttemptConnection, run on the peer that was called. It makes the same
// checks in the same order, but doesn't call back into the connector's ReceiveConnection.
HRESULT CBasePin::ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt)
{
    if (!pConnector || !pmt)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped() && !m_bCanReconnectWhenActive)
        return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(pConnector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    CMediaType mt(*pmt);
    hr = CheckMediaType(&mt);
    if (hr != S_OK) {
        BreakConnect();
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    }
    m_Connected = pConnector;
    m_Connected->AddRef();
    hr = SetMediaType(&mt);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(pConnector);
        if (SUCCEEDED(hr))
            return S_OK;
    }
    // After a failure the pin is unconnected again, ready for the connector to offer its next
    // type.
    SafeRelease(m_Connected);
    m_mt.Clear();
    BreakConnect();
    return hr;
}

HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    return DisconnectInternal();
}

// Does the work of Disconnect without the lock or the stopped check. An unconnected pin gives
// S_FALSE, which still counts as success.
HRESULT CBasePin::DisconnectInternal()
{
    if (!m_Connected)
        return S_FALSE;
    // Runs while m_Connected is still set, so an override can use the peer. If it fails, the
    // connection stays as it was.
    HRESULT hr = BreakConnect();
    if (FAILED(hr))
        return hr;
    SafeRelease(m_Connected);
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin **pPin)
{
    if (!pPin)
        return E_POINTER;
    *pPin = m_Connected;
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    m_Connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE *pmt)
{
    if (!pmt)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        // Zeroed so that a caller who frees the type regardless of the result finds no stray
        // pointers in it.
        std::memset(pmt, 0, sizeof *pmt);
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(pmt, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO *pInfo)
{
    if (!pInfo)
        return E_POINTER;
    pInfo->pFilter = m_pFilter;
    // The caller must release pFilter.
    m_pFilter->AddRef();
    CopyName(pInfo->achName, 128, m_Name);
    pInfo->dir = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION *pPinDir)
{
    if (!pPinDir)
        return E_POINTER;
    *pPinDir = m_dir;
    return S_OK;
}

// The id is the pin's name, copied into task memory that the caller frees with CoTaskMemFree.
HRESULT CBasePin::QueryId(LPWSTR *Id)
{
    if (!Id)
        return E_POINTER;
    *Id = CoTaskMemDup(m_Name);
    return *Id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE *pmt)
{
    if (!pmt)
        return E_POINTER;
    CMediaType mt(*pmt);
    HRESULT hr = CheckMediaType(&mt);
    // CheckMediaType reports a refusal as an error, whereas this query answers a plain no with
    // S_FALSE.
    return FAILED(hr) ? S_FALSE : hr;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes **ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto *e = new CEnumMediaTypes(this);
    return GetInterface(static_cast<IEnumMediaTypes *>(e), reinterpret_cast<void **>(ppEnum));
}

HRESULT CBasePin::QueryInternalConnections(IPin **, ULONG *)
{
    return E_NOTIMPL;
}

HRESULT CBasePin::EndOfStream()
{
    return S_OK;
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    m_tStart = tStart;
    m_tStop = tStop;
    m_dRate = dRate;
    return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType *pmt)
{
    return m_mt.Set(*pmt);
}

// Two pins connect only if one is an output and the other an input. Derived pins extend this to
// fetch what they need from the peer.
HRESULT CBasePin::CheckConnect(IPin *pPin)
{
    PIN_DIRECTION dir;
    HRESULT hr = pPin->QueryDirection(&dir);
    if (FAILED(hr))
        return hr;
    return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin *)
{
    return S_OK;
}

// A pin that doesn't override this offers no types: its enumerator stops at the first call, and a
// connection has to rely on the peer's list or a complete type.
HRESULT CBasePin::GetMediaType(int, CMediaType *)
{
    return E_UNEXPECTED;
}

// ---- enumerators ----

CEnumPins::CEnumPins(CBaseFilter *pFilter) : CUnknown("CEnumPins", nullptr), m_pFilter(pFilter)
{
    m_pFilter->AddRef();
}

CEnumPins::~CEnumPins()
{
    m_pFilter->Release();
}

HRESULT CEnumPins::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IEnumPins)
        return GetInterface(static_cast<IEnumPins *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Hands out up to cPins pins, each with a reference for the caller. With three pins, Next(2) gives
// two and S_OK; another Next(2) gives one and S_FALSE.
HRESULT CEnumPins::Next(ULONG cPins, IPin **ppPins, ULONG *pcFetched)
{
    if (!ppPins)
        return E_POINTER;
    ULONG n = 0;
    while (n < cPins && m_Position < m_pFilter->GetPinCount()) {
        CBasePin *pin = m_pFilter->GetPin(m_Position++);
        // A null pin is stepped over and doesn't count towards n.
        if (!pin)
            continue;
        ppPins[n++] = pin;
        pin->AddRef();
    }
    if (pcFetched)
        *pcFetched = n;
    return n == cPins ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG cPins)
{
    m_Position += int(cPins);
    // Landing exactly on the end is still S_OK. With three pins and position 1, Skip(2) reaches 3
    // and succeeds, while Skip(3) reaches 4 and gives S_FALSE.
    return m_Position <= m_pFilter->GetPinCount() ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Reset()
{
    m_Position = 0;
    return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins **ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto *e = new CEnumPins(m_pFilter);
    // The copy goes on from the current position, not from the start.
    e->m_Position = m_Position;
    return GetInterface(static_cast<IEnumPins *>(e), reinterpret_cast<void **>(ppEnum));
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin *pPin) : CUnknown("CEnumMediaTypes", nullptr), m_pPin(pPin)
{
    m_pPin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes()
{
    m_pPin->Release();
}

HRESULT CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IEnumMediaTypes)
        return GetInterface(static_cast<IEnumMediaTypes *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Asks the pin for one position after another; the first answer other than S_OK ends the list. The
// caller frees each returned type with DeleteMediaType.
HRESULT CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE **ppMediaTypes, ULONG *pcFetched)
{
    if (!ppMediaTypes)
        return E_POINTER;
    ULONG n = 0;
    while (n < cMediaTypes) {
        CMediaType mt;
        HRESULT hr = m_pPin->GetMediaType(m_Position, &mt);
        if (hr != S_OK)
            break;
        ++m_Position;
        AM_MEDIA_TYPE *p = CreateMediaType(&mt);
        if (!p)
            break;
        ppMediaTypes[n++] = p;
    }
    if (pcFetched)
        *pcFetched = n;
    return n == cMediaTypes ? S_OK : S_FALSE;
}

// The pin doesn't tell how many types it has, so running past the end goes unnoticed here and
// shows up in the following Next.
HRESULT CEnumMediaTypes::Skip(ULONG cMediaTypes)
{
    m_Position += int(cMediaTypes);
    return S_OK;
}

HRESULT CEnumMediaTypes::Reset()
{
    m_Position = 0;
    return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes **ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto *e = new CEnumMediaTypes(m_pPin);
    e->m_Position = m_Position;
    return GetInterface(static_cast<IEnumMediaTypes *>(e), reinterpret_cast<void **>(ppEnum));
}

// ---- CBaseOutputPin ----

CBaseOutputPin::CBaseOutputPin(const char *pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr,
                               LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_OUTPUT)
{
}

CBaseOutputPin::~CBaseOutputPin()
{
    SafeRelease(m_pAllocator);
    SafeRelease(m_pInputPin);
}

// Relies on CheckConnect having stored the peer's IMemInputPin in m_pInputPin. An override that
// replaces this must still obtain an allocator, or Active will fail.
HRESULT CBaseOutputPin::CompleteConnect(IPin *)
{
    return DecideAllocator(m_pInputPin, &m_pAllocator);
}

HRESULT CBaseOutputPin::CheckConnect(IPin *pPin)
{
    HRESULT hr = CBasePin::CheckConnect(pPin);
    if (FAILED(hr))
        return hr;
    // Drops an interface kept from an earlier check before the query overwrites the pointer.
    SafeRelease(m_pInputPin);
    hr = pPin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void **>(&m_pInputPin));
    if (FAILED(hr)) {
        m_pInputPin = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_pAllocator) {
        // The peer may hold its own reference to the allocator, so releasing it wouldn't be enough
        // to stop it; Decommit makes it refuse further buffers.
        m_pAllocator->Decommit();
        SafeRelease(m_pAllocator);
    }
    SafeRelease(m_pInputPin);
    return S_OK;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator **ppAlloc)
{
    *ppAlloc = CMemAllocator::Create();
    return *ppAlloc ? S_OK : E_OUTOFMEMORY;
}

// Offers the peer's own allocator first and falls back to one from InitAllocator. Either must pass
// DecideBufferSize and then be accepted by NotifyAllocator. On success the caller owns the
// reference in *ppAlloc.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin *pPin, IMemAllocator **ppAlloc)
{
    if (!pPin || !ppAlloc)
        return E_POINTER;
    SafeRelease(*ppAlloc);
    ALLOCATOR_PROPERTIES prop{};
    // The result is ignored on purpose of the fallback: a peer that returns E_NOTIMPL, as
    // CBaseInputPin does, leaves prop zeroed, and only the alignment then needs raising to 1.
    pPin->GetAllocatorRequirements(&prop);
    if (prop.cbAlign == 0)
        prop.cbAlign = 1;
    HRESULT hr = pPin->GetAllocator(ppAlloc);
    if (SUCCEEDED(hr) && *ppAlloc) {
        // A fresh copy for each attempt, since DecideBufferSize may change the request and the
        // second attempt should start from the peer's figures.
        ALLOCATOR_PROPERTIES request = prop;
        hr = DecideBufferSize(*ppAlloc, &request);
        if (SUCCEEDED(hr)) {
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
            if (SUCCEEDED(hr))
                return S_OK;
        }
    }
    // The refused allocator must go before InitAllocator writes over the pointer.
    SafeRelease(*ppAlloc);
    hr = InitAllocator(ppAlloc);
    if (SUCCEEDED(hr)) {
        ALLOCATOR_PROPERTIES request = prop;
        hr = DecideBufferSize(*ppAlloc, &request);
        if (SUCCEEDED(hr)) {
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
            if (SUCCEEDED(hr))
                return S_OK;
        }
    }
    SafeRelease(*ppAlloc);
    return hr;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample **ppSample, REFERENCE_TIME *pStartTime,
                                          REFERENCE_TIME *pEndTime, DWORD dwFlags)
{
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

// Returns the peer's answer unchanged. A result other than S_OK, such as S_FALSE while it flushes,
// tells the sender to stop delivering.
HRESULT CBaseOutputPin::Deliver(IMediaSample *pSample)
{
    if (!m_pInputPin)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(pSample);
}

// Commits the allocator so that GetDeliveryBuffer can supply samples. CBaseFilter::Pause calls
// this on leaving the stopped state.
HRESULT CBaseOutputPin::Active()
{
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive()
{
    m_bRunTimeError = false;
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

// Stream notices travel downstream, so none should arrive at an output pin; the Deliver methods
// below send them to the peer instead. BeginFlush and EndFlush refuse for the same reason.
HRESULT CBaseOutputPin::EndOfStream()
{
    return E_UNEXPECTED;
}

HRESULT CBaseOutputPin::BeginFlush()
{
    return E_UNEXPECTED;
}

HRESULT CBaseOutputPin::EndFlush()
{
    return E_UNEXPECTED;
}

// Notices go through the peer's IPin in m_Connected, while samples go through its IMemInputPin in
// m_pInputPin.
HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    return m_Connected ? m_Connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    return m_Connected ? m_Connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    return m_Connected ? m_Connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    return m_Connected ? m_Connected->NewSegment(tStart, tStop, dRate) : VFW_E_NOT_CONNECTED;
}

// ---- CBaseInputPin ----

CBaseInputPin::CBaseInputPin(const char *pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr,
                             LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT)
{
}

CBaseInputPin::~CBaseInputPin()
{
    SafeRelease(m_pAllocator);
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin *>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

// Creates an allocator on the first request and keeps it, so later calls return the same one until
// NotifyAllocator or BreakConnect replaces or drops it. The added reference is the caller's.
HRESULT CBaseInputPin::GetAllocator(IMemAllocator **ppAllocator)
{
    if (!ppAllocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_pAllocator)
        m_pAllocator = CMemAllocator::Create();
    *ppAllocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly)
{
    if (!pAllocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The output pin often settles on the very allocator that GetAllocator gave it. Adding the
    // reference before the release keeps that object alive.
    pAllocator->AddRef();
    SafeRelease(m_pAllocator);
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly != FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES *)
{
    return E_NOTIMPL;
}

// The order decides the answer: stopped comes first, then flushing, and a run-time error is
// reported only when neither applies.
HRESULT CBaseInputPin::CheckStreaming()
{
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    if (m_bRunTimeError)
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

// Checks the state and fills m_SampleProps; it doesn't use the data. A derived pin calls this
// first and handles the sample only on S_OK.
HRESULT CBaseInputPin::Receive(IMediaSample *pSample)
{
    if (!pSample)
        return E_POINTER;
    HRESULT hr = CheckStreaming();
    if (hr != S_OK)
        return hr;
    IMediaSample2 *s2 = nullptr;
    if (SUCCEEDED(pSample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void **>(&s2))) && s2) {
        hr = s2->GetProperties(sizeof(m_SampleProps), reinterpret_cast<BYTE *>(&m_SampleProps));
        s2->Release();
        if (FAILED(hr))
            return hr;
    } else {
        // A sample without the second interface: gather what the first one tells.
        AM_SAMPLE2_PROPERTIES &p = m_SampleProps;
        // Cleared first, or flags and the type pointer of the previous sample would remain.
        p = AM_SAMPLE2_PROPERTIES{};
        p.cbData = sizeof p;
        hr = pSample->GetTime(&p.tStart, &p.tStop);
        if (SUCCEEDED(hr)) {
            p.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
            // GetTime can succeed with VFW_S_NO_STOP_TIME, in which case only the start time is
            // marked valid.
            if (hr == S_OK)
                p.dwSampleFlags |= AM_SAMPLE_STOPVALID;
        }
        if (pSample->IsSyncPoint() == S_OK)
            p.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
        if (pSample->IsPreroll() == S_OK)
            p.dwSampleFlags |= AM_SAMPLE_PREROLL;
        if (pSample->IsDiscontinuity() == S_OK)
            p.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
        p.lActual = pSample->GetActualDataLength();
        p.cbBuffer = pSample->GetSize();
        pSample->GetPointer(&p.pbBuffer);
        p.dwStreamId = AM_STREAM_MEDIA;
        // The type is not kept here: the sample owns the copy it hands out only through GetMediaType.
    }
    // Checks a type that changes in mid-stream. An accepted type is not stored in m_mt here; it is
    // found through SampleProps. The fallback above never sets this flag.
    if ((m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && m_SampleProps.pMediaType) {
        CMediaType mt(*m_SampleProps.pMediaType);
        if (CheckMediaType(&mt) != S_OK) {
            // Makes CheckStreaming refuse later samples until EndFlush or Inactive clears the
            // flag.
            m_bRunTimeError = true;
            EndOfStream();
            // The zero is replaced in NotifyEvent by this pin's filter.
            m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
            return VFW_E_INVALIDMEDIATYPE;
        }
    }
    return S_OK;
}

// The processed count also serves as the index of the next sample. If the third of five gives
// S_FALSE, the count stays at 2 and S_FALSE is returned. A count of zero or less gives S_OK.
HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample **pSamples, LONG nSamples, LONG *nSamplesProcessed)
{
    if (!pSamples || !nSamplesProcessed)
        return E_POINTER;
    HRESULT hr = S_OK;
    *nSamplesProcessed = 0;
    while (nSamples-- > 0) {
        hr = Receive(pSamples[*nSamplesProcessed]);
        if (hr != S_OK)
            break;
        ++*nSamplesProcessed;
    }
    return hr;
}

// S_OK means that Receive may block, the cautious answer for a pin that doesn't know what a
// derived Receive does.
HRESULT CBaseInputPin::ReceiveCanBlock()
{
    return S_OK;
}

// Sets the flag that makes Receive answer S_FALSE. Passing the flush on downstream is left to the
// derived pin.
HRESULT CBaseInputPin::BeginFlush()
{
    CAutoLock lock(m_pLock);
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    CAutoLock lock(m_pLock);
    m_bFlushing = false;
    // A flush also ends the error state, so samples are accepted again after a refused type.
    m_bRunTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        SafeRelease(m_pAllocator);
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    m_bRunTimeError = false;
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    m_bFlushing = false;
    return m_pAllocator->Decommit();
}

} // namespace dshow
