#pragma once
// The streaming interfaces. Interfaces keep their declared method order.
#include "com/Stream.h"
#include "dshow/Types.h"

namespace dshow {

inline constexpr IID IID_IPin = MakeGuid("{56A86891-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IEnumPins = MakeGuid("{56A86892-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IEnumMediaTypes = MakeGuid("{89C31040-846B-11CE-97D3-00AA0055595A}");
inline constexpr IID IID_IBaseFilter = MakeGuid("{56A86895-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IReferenceClock = MakeGuid("{56A86897-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IMediaFilter = MakeGuid("{56A86899-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IMediaSample = MakeGuid("{56A8689A-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IMemAllocator = MakeGuid("{56A8689C-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IMemInputPin = MakeGuid("{56A8689D-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IFilterGraph = MakeGuid("{56A8689F-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IMediaEventSink = MakeGuid("{56A868A2-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IQualityControl = MakeGuid("{56A868A5-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IMediaSample2 = MakeGuid("{36B73884-C2C8-11CF-8B46-00805F6CEF60}");
inline constexpr IID IID_IMediaSeeking = MakeGuid("{36B73880-C2C8-11CF-8B46-00805F6CEF60}");
inline constexpr IID IID_IPinConnection = MakeGuid("{4A9A62D3-27D4-403D-91E9-89F540E55833}");
inline constexpr IID IID_IFileSourceFilter = MakeGuid("{56A868A6-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr IID IID_IAMovieSetup = MakeGuid("{A3D8CEC0-7E5A-11CF-BBC5-00805F6CEF20}");

struct IEnumMediaTypes;
struct IPin;

struct IReferenceClock : IUnknown {
    virtual HRESULT GetTime(REFERENCE_TIME *pTime) = 0;
    virtual HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HANDLE hEvent,
                               ULONG_PTR *pdwAdviseCookie) = 0;
    virtual HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HANDLE hSemaphore,
                                   ULONG_PTR *pdwAdviseCookie) = 0;
    virtual HRESULT Unadvise(ULONG_PTR dwAdviseCookie) = 0;

protected:
    ~IReferenceClock() = default;
};

struct IPin : IUnknown {
    virtual HRESULT Connect(IPin *pReceivePin, const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin **pPin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO *pInfo) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION *pPinDir) = 0;
    virtual HRESULT QueryId(LPWSTR *Id) = 0;
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes **ppEnum) = 0;
    virtual HRESULT QueryInternalConnections(IPin **apPin, ULONG *nPin) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) = 0;

protected:
    ~IPin() = default;
};

struct IEnumPins : IUnknown {
    virtual HRESULT Next(ULONG cPins, IPin **ppPins, ULONG *pcFetched) = 0;
    virtual HRESULT Skip(ULONG cPins) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins **ppEnum) = 0;

protected:
    ~IEnumPins() = default;
};

struct IEnumMediaTypes : IUnknown {
    virtual HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE **ppMediaTypes, ULONG *pcFetched) = 0;
    virtual HRESULT Skip(ULONG cMediaTypes) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes **ppEnum) = 0;

protected:
    ~IEnumMediaTypes() = default;
};

struct IMediaFilter : IPersist {
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME tStart) = 0;
    virtual HRESULT GetState(DWORD dwMilliSecsTimeout, FILTER_STATE *State) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock *pClock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock **pClock) = 0;

protected:
    ~IMediaFilter() = default;
};

struct IBaseFilter : IMediaFilter {
    virtual HRESULT EnumPins(IEnumPins **ppEnum) = 0;
    virtual HRESULT FindPin(LPCWSTR Id, IPin **ppPin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO *pInfo) = 0;
    virtual HRESULT JoinFilterGraph(IFilterGraph *pGraph, LPCWSTR pName) = 0;
    virtual HRESULT QueryVendorInfo(LPWSTR *pVendorInfo) = 0;

protected:
    ~IBaseFilter() = default;
};

struct IEnumFilters;

struct IFilterGraph : IUnknown {
    virtual HRESULT AddFilter(IBaseFilter *pFilter, LPCWSTR pName) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter *pFilter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters **ppEnum) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR pName, IBaseFilter **ppFilter) = 0;
    virtual HRESULT ConnectDirect(IPin *ppinOut, IPin *ppinIn, const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT Reconnect(IPin *ppin) = 0;
    virtual HRESULT Disconnect(IPin *ppin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;

protected:
    ~IFilterGraph() = default;
};

struct IMediaEventSink : IUnknown {
    virtual HRESULT Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) = 0;

protected:
    ~IMediaEventSink() = default;
};

struct IMediaSample : IUnknown {
    virtual HRESULT GetPointer(BYTE **ppBuffer) = 0;
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) = 0;
    virtual HRESULT SetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) = 0;
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL bIsSyncPoint) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL bIsPreroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE **ppMediaType) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE *pMediaType) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL bDiscontinuity) = 0;
    virtual HRESULT GetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) = 0;
    virtual HRESULT SetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) = 0;

protected:
    ~IMediaSample() = default;
};

struct IMediaSample2 : IMediaSample {
    virtual HRESULT GetProperties(DWORD cbProperties, BYTE *pbProperties) = 0;
    virtual HRESULT SetProperties(DWORD cbProperties, const BYTE *pbProperties) = 0;

protected:
    ~IMediaSample2() = default;
};

struct IMemAllocator : IUnknown {
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES *pProps) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    virtual HRESULT GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                              DWORD dwFlags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample *pBuffer) = 0;

protected:
    ~IMemAllocator() = default;
};

struct IMemInputPin : IUnknown {
    virtual HRESULT GetAllocator(IMemAllocator **ppAllocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps) = 0;
    virtual HRESULT Receive(IMediaSample *pSample) = 0;
    virtual HRESULT ReceiveMultiple(IMediaSample **pSamples, LONG nSamples, LONG *nSamplesProcessed) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;

protected:
    ~IMemInputPin() = default;
};

struct IPinConnection : IUnknown {
    virtual HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT NotifyEndOfStream(HANDLE hNotifyEvent) = 0;
    virtual HRESULT IsEndPin() = 0;
    virtual HRESULT DynamicDisconnect() = 0;

protected:
    ~IPinConnection() = default;
};

struct IQualityControl : IUnknown {
    virtual HRESULT Notify(IBaseFilter *pSelf, Quality q) = 0;
    virtual HRESULT SetSink(IQualityControl *piqc) = 0;

protected:
    ~IQualityControl() = default;
};

// Seeking flags.
inline constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;

struct IMediaSeeking : IUnknown {
    virtual HRESULT GetCapabilities(DWORD *pCapabilities) = 0;
    virtual HRESULT CheckCapabilities(DWORD *pCapabilities) = 0;
    virtual HRESULT IsFormatSupported(const GUID *pFormat) = 0;
    virtual HRESULT QueryPreferredFormat(GUID *pFormat) = 0;
    virtual HRESULT GetTimeFormat(GUID *pFormat) = 0;
    virtual HRESULT IsUsingTimeFormat(const GUID *pFormat) = 0;
    virtual HRESULT SetTimeFormat(const GUID *pFormat) = 0;
    virtual HRESULT GetDuration(LONGLONG *pDuration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG *pStop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG *pCurrent) = 0;
    virtual HRESULT ConvertTimeFormat(LONGLONG *pTarget, const GUID *pTargetFormat, LONGLONG Source,
                                      const GUID *pSourceFormat) = 0;
    virtual HRESULT SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *pStop, DWORD dwStopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG *pCurrent, LONGLONG *pStop) = 0;
    virtual HRESULT GetAvailable(LONGLONG *pEarliest, LONGLONG *pLatest) = 0;
    virtual HRESULT SetRate(double dRate) = 0;
    virtual HRESULT GetRate(double *pdRate) = 0;
    virtual HRESULT GetPreroll(LONGLONG *pllPreroll) = 0;

protected:
    ~IMediaSeeking() = default;
};

// A source that reads a file: the file to load, and the file loaded with its type.
struct IFileSourceFilter : IUnknown {
    virtual HRESULT Load(LPCWSTR pszFileName, const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT GetCurFile(LPWSTR *ppszFileName, AM_MEDIA_TYPE *pmt) = 0;

protected:
    ~IFileSourceFilter() = default;
};

struct IAMovieSetup : IUnknown {
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;

protected:
    ~IAMovieSetup() = default;
};

} // namespace dshow
