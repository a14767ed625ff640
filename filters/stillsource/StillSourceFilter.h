#pragma once
// The still-source filter: a picture file played as uncompressed video on its one output
// pin, the same picture in every sample, time-stamped at a chosen frame rate or not at all.
// Lock order: the filter's state lock, then the stream lock; never the other way.
#include "DIBSection.h"
#include "IStillSourceFilter.h"
#include "StillSourceGuids.h"

#include "com/Stream.h"
#include "dshow/Source.h"
#include "win32/PropertyPages.h"

class CStillSourceFilter;

class CStillStream : public dshow::CSourceStream {
public:
    CStillStream(com::HRESULT *phr, CStillSourceFilter *pParent);
    ~CStillStream() override;

    com::HRESULT FillBuffer(dshow::IMediaSample *pSample) override;
    com::HRESULT OnThreadCreate() override;
    using dshow::CSourceStream::GetMediaType;
    com::HRESULT GetMediaType(dshow::CMediaType *pMediaType) override;
    com::HRESULT DecideBufferSize(dshow::IMemAllocator *pAlloc, dshow::ALLOCATOR_PROPERTIES *pRequest) override;
    com::HRESULT Notify(dshow::IBaseFilter *pSelf, dshow::Quality q) override;

    // VFW_E_WRONG_STATE unless stopped; above 30 counts as 30.
    com::HRESULT SetFrameRate(com::DWORD fps);
    com::DWORD GetFrameRate();
    // The picture of a file and the type that describes it; a failure keeps the picture
    // and type there were. While connected, a picture needing another type is refused.
    com::HRESULT LoadFile(com::LPCWSTR pFileName);

private:
    CDIBSection m_Dib;
    dshow::CMediaType m_MediaType;
    dshow::REFERENCE_TIME m_rtFrameLength = 1000000;
    dshow::REFERENCE_TIME m_rtSampleTime = 0;
    com::ULONG_PTR m_GdiplusToken = 0;
    dshow::CCritSec m_cSharedState;
};

class CStillSourceFilter : public dshow::CSource,
                           public IStillSourceFilter,
                           public dshow::IFileSourceFilter,
                           public win32::ISpecifyPropertyPages,
                           public com::IPersistStream {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);

    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void **ppv) override;

    // IStillSourceFilter
    com::HRESULT SetFrameRate(com::DWORD fps) override;
    com::HRESULT GetFrameRate(com::DWORD *pFps) override;
    // IFileSourceFilter
    com::HRESULT Load(com::LPCWSTR pszFileName, const dshow::AM_MEDIA_TYPE *pmt) override;
    com::HRESULT GetCurFile(com::LPWSTR *ppszFileName, dshow::AM_MEDIA_TYPE *pmt) override;
    // ISpecifyPropertyPages
    com::HRESULT GetPages(win32::CAUUID *pPages) override;
    // IPersistStream (the class identifier is the base filter's)
    com::HRESULT GetClassID(com::CLSID *pClsID) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::IStream *pStm) override;
    com::HRESULT Save(com::IStream *pStm, com::BOOL fClearDirty) override;
    com::HRESULT GetSizeMax(com::ULONGLONG *pcbSize) override;

private:
    explicit CStillSourceFilter(com::HRESULT *phr);
    ~CStillSourceFilter() override;
    com::HRESULT SetFileName(com::LPCWSTR pFileName);

    CStillStream *m_pStream = nullptr; // owned by the CSource part
    com::WCHAR *m_pFileName = nullptr;
    com::BOOL m_bDirty = FALSE;
};
