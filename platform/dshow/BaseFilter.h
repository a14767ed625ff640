/*
 * Declares the base classes from which a filter and its input and output pins are built. A derived
 * filter supplies GetPinCount and GetPin, through which the base finds the pins to start, stop,
 * search and enumerate. A derived pin supplies CheckMediaType, and an output pin also
 * DecideBufferSize; the remaining virtual methods are hooks called during connection, state
 * changes and streaming. The enumerators keep a position and ask the filter or pin for each item
 * when it is wanted.
 */
#pragma once
// Base filter, pins and their enumerators. A pin shares its filter's reference count and
// lock; the filter owns its pins.
#include "dshow/Allocator.h"
#include "dshow/Interfaces.h"
#include "dshow/MediaType.h"
#include "dshow/Sync.h"

#include <atomic>
#include <string>

namespace dshow {

class CBasePin;
struct AMOVIESETUP_FILTER;

// Holds the state, clock and graph membership of a filter. Derived classes supply the pins; state
// changes reach them through Active, Inactive and Run.
class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
public:
    CBaseFilter(const char *pName, IUnknown *pUnk, CCritSec *pLock, REFCLSID clsid);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    // IPersist
    HRESULT GetClassID(CLSID *pClsID) override;
    // IMediaFilter
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    HRESULT GetState(DWORD dwMSecs, FILTER_STATE *State) override;
    HRESULT SetSyncSource(IReferenceClock *pClock) override;
    HRESULT GetSyncSource(IReferenceClock **pClock) override;
    // IBaseFilter
    HRESULT EnumPins(IEnumPins **ppEnum) override;
    HRESULT FindPin(LPCWSTR Id, IPin **ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO *pInfo) override;
    HRESULT JoinFilterGraph(IFilterGraph *pGraph, LPCWSTR pName) override;
    HRESULT QueryVendorInfo(LPWSTR *pVendorInfo) override;
    // IAMovieSetup: registration is done by the library's registration routine.
    HRESULT Register() override;
    HRESULT Unregister() override;

    virtual HRESULT StreamTime(REFERENCE_TIME &rtStream);
    virtual LONG GetPinVersion();
    // Read again on each turn of the loops over the pins, so it must agree with what GetPin
    // accepts: positions run from 0 to the count minus 1.
    virtual int GetPinCount() = 0;
    // Returns the pin without adding a reference; callers add one when they hand it out. The loops
    // accept null and pass over it.
    virtual CBasePin *GetPin(int n) = 0;
    virtual const AMOVIESETUP_FILTER *GetSetupData() { return nullptr; }

    // For a derived filter to call when its set of pins changes, so that GetPinVersion shows the
    // difference.
    void IncrementPinVersion() { ++m_PinVersion; }
    bool IsActive();
    bool IsStopped();
    // Passes an event to the graph's event sink; E_NOTIMPL without one.
    HRESULT NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2);
    IFilterGraph *GetFilterGraph() const { return m_pGraph; }
    CCritSec *FilterLock() const { return m_pLock; }

protected:
    // Changed under the filter lock, read without it on the streaming thread.
    std::atomic<FILTER_STATE> m_State{State_Stopped};
    // Holds a reference, null when the filter has no clock.
    IReferenceClock *m_pClock = nullptr;
    // Clock time at which stream time is zero, as given to Run.
    REFERENCE_TIME m_tStart = 0;
    CLSID m_clsid;
    // Belongs to whoever created the filter and must outlive it. Run calls Pause with it held, so
    // it must allow re-entry.
    CCritSec *m_pLock;
    std::u16string m_Name;
    IFilterGraph *m_pGraph = nullptr;     // not held: the graph holds the filter
    IMediaEventSink *m_pSink = nullptr;   // not held either
    LONG m_PinVersion = 1;
};

// One end of a connection. Connect and ReceiveConnection drive the hooks in the order
// CheckConnect, CheckMediaType, SetMediaType, CompleteConnect.
class CBasePin : public CUnknown, public IPin {
public:
    CBasePin(const char *pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName,
             PIN_DIRECTION dir);
    ~CBasePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    // A pin's references are its filter's.
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    HRESULT Connect(IPin *pReceivePin, const AM_MEDIA_TYPE *pmt) override;
    HRESULT ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin **pPin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE *pmt) override;
    HRESULT QueryPinInfo(PIN_INFO *pInfo) override;
    HRESULT QueryDirection(PIN_DIRECTION *pPinDir) override;
    HRESULT QueryId(LPWSTR *Id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE *pmt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes **ppEnum) override;
    HRESULT QueryInternalConnections(IPin **apPin, ULONG *nPin) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

    // Accepts a type with S_OK only; S_FALSE counts as a refusal. Also called from Receive when a
    // sample brings a new type.
    virtual HRESULT CheckMediaType(const CMediaType *pmt) = 0;
    virtual HRESULT SetMediaType(const CMediaType *pmt);
    virtual HRESULT CheckConnect(IPin *pPin);
    // Called after failed attempts as well as on disconnecting, so an override must cope with a
    // connection that was only partly made.
    virtual HRESULT BreakConnect();
    virtual HRESULT CompleteConnect(IPin *pReceivePin);
    // Gives the type at a position counted from 0. Anything but S_OK ends the enumeration, so an
    // override must refuse positions past its last type.
    virtual HRESULT GetMediaType(int iPosition, CMediaType *pMediaType);
    virtual LONG GetMediaTypeVersion() { return m_TypeVersion; }
    // Called with the filter lock held, on connected pins only, when the filter leaves the stopped
    // state. A failure makes Pause fail.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    bool IsConnected() const { return m_Connected != nullptr; }
    // Adds no reference, unlike ConnectedTo.
    IPin *GetConnected() const { return m_Connected; }
    const CMediaType &CurrentMediaType() const { return m_mt; }
    bool IsStopped() const { return m_pFilter->IsStopped(); }
    const std::u16string &Name() const { return m_Name; }
    CBaseFilter *Filter() const { return m_pFilter; }
    void IncrementTypeVersion() { ++m_TypeVersion; }

protected:
    // The caller must hold the lock and decide whether the filter's state allows it.
    HRESULT DisconnectInternal();
    HRESULT AgreeMediaType(IPin *pReceivePin, const CMediaType *pmt);
    HRESULT TryMediaTypes(IPin *pReceivePin, const CMediaType *pmt, IEnumMediaTypes *pEnum);
    HRESULT AttemptConnection(IPin *pReceivePin, const CMediaType *pmt);

    std::u16string m_Name;
    // Holds a reference to the peer; null means unconnected, which is all that IsConnected tests.
    IPin *m_Connected = nullptr;
    PIN_DIRECTION m_dir;
    CCritSec *m_pLock;
    // Set on the streaming thread, cleared under the filter lock.
    std::atomic<bool> m_bRunTimeError{false};
    // Lets Connect and ReceiveConnection go ahead while the filter is active. Disconnect still
    // demands a stopped filter.
    bool m_bCanReconnectWhenActive = false;
    // Chooses whether this pin's types or the peer's are tried first for an incomplete request.
    bool m_bTryMyTypesFirst = false;
    // Not counted: the filter owns the pin, and a reference back would keep the filter alive for
    // ever.
    CBaseFilter *m_pFilter;
    LONG m_TypeVersion = 1;
    CMediaType m_mt;
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tStop = 0;
    double m_dRate = 1.0;
};

// Walks the pins by index and holds a reference to the filter, so the filter can't go away during
// an enumeration.
class CEnumPins final : public CUnknown, public IEnumPins {
public:
    explicit CEnumPins(CBaseFilter *pFilter);
    ~CEnumPins() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    HRESULT Next(ULONG cPins, IPin **ppPins, ULONG *pcFetched) override;
    HRESULT Skip(ULONG cPins) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins **ppEnum) override;

private:
    CBaseFilter *m_pFilter;
    int m_Position = 0;
};

// Walks a pin's types by calling its GetMediaType with rising positions.
class CEnumMediaTypes final : public CUnknown, public IEnumMediaTypes {
public:
    explicit CEnumMediaTypes(CBasePin *pPin);
    ~CEnumMediaTypes() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE **ppMediaTypes, ULONG *pcFetched) override;
    HRESULT Skip(ULONG cMediaTypes) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes **ppEnum) override;

private:
    // Holds a reference, which is counted on the pin's filter.
    CBasePin *m_pPin;
    int m_Position = 0;
};

// Sends samples downstream. It finds the peer's IMemInputPin in CheckConnect, agrees on an
// allocator in CompleteConnect and gives both up in BreakConnect.
class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(const char *pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName);
    ~CBaseOutputPin() override;

    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT CheckConnect(IPin *pPin) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    virtual HRESULT DecideAllocator(IMemInputPin *pPin, IMemAllocator **pAlloc);
    // Must set the buffer count and size on the allocator it is given. The request holds the
    // peer's wishes, possibly all zero but for an alignment of 1. It can run twice in one
    // connection attempt, once for each allocator.
    virtual HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *ppropInputRequest) = 0;
    virtual HRESULT InitAllocator(IMemAllocator **ppAlloc);
    virtual HRESULT GetDeliveryBuffer(IMediaSample **ppSample, REFERENCE_TIME *pStartTime,
                                      REFERENCE_TIME *pEndTime, DWORD dwFlags);
    virtual HRESULT Deliver(IMediaSample *pSample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

    IMemAllocator *Allocator() const { return m_pAllocator; }
    IMemInputPin *DownstreamInputPin() const { return m_pInputPin; }

protected:
    // Null until CompleteConnect succeeds; Active and GetDeliveryBuffer fail without it.
    IMemAllocator *m_pAllocator = nullptr;
    // Holds a reference from CheckConnect until BreakConnect, so it can be set before the
    // connection is complete.
    IMemInputPin *m_pInputPin = nullptr;
};

// Receives samples from the connected output pin. Receive checks state and type, and a derived pin
// adds the handling of the data.
class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(const char *pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName);
    ~CBaseInputPin() override;

    // Repeated here because IMemInputPin brings in another IUnknown base, whose methods need
    // implementing too.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT GetAllocator(IMemAllocator **ppAllocator) override;
    HRESULT NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps) override;
    HRESULT Receive(IMediaSample *pSample) override;
    HRESULT ReceiveMultiple(IMediaSample **pSamples, LONG nSamples, LONG *nSamplesProcessed) override;
    HRESULT ReceiveCanBlock() override;

    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

    // S_OK while samples may be received; S_FALSE while flushing.
    virtual HRESULT CheckStreaming();
    // The properties of the sample being received (valid during Receive).
    const AM_SAMPLE2_PROPERTIES *SampleProps() const { return &m_SampleProps; }
    IMemAllocator *Allocator() const { return m_pAllocator; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsFlushing() const { return m_bFlushing; }

protected:
    IMemAllocator *m_pAllocator = nullptr;
    // As told by the output pin in NotifyAllocator: the samples' buffers must not be changed when
    // true.
    bool m_bReadOnly = false;
    // Changed under the filter lock, read without it on the streaming thread.
    std::atomic<bool> m_bFlushing{false};
    // Overwritten by each Receive. The pointers in it belong to the sample, so they must not be
    // kept after it is released.
    AM_SAMPLE2_PROPERTIES m_SampleProps{};
};

} // namespace dshow
