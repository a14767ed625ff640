#pragma once
// Samples and the memory allocator. A sample goes back to its allocator when its last
// reference is released; the allocator stays alive while any of its samples is out.
#include "dshow/Interfaces.h"
#include "dshow/MediaType.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace dshow {

class CMemAllocator;

class CMediaSample : public IMediaSample2 {
public:
    CMediaSample(CMemAllocator *pAllocator, BYTE *pBuffer, LONG length);
    virtual ~CMediaSample();

    HRESULT QueryInterface(REFIID riid, void **ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(BYTE **ppBuffer) override;
    LONG GetSize() override;
    HRESULT GetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) override;
    HRESULT SetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(BOOL bIsSyncPoint) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(BOOL bIsPreroll) override;
    LONG GetActualDataLength() override;
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE **ppMediaType) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE *pMediaType) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(BOOL bDiscontinuity) override;
    HRESULT GetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) override;
    HRESULT SetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) override;
    HRESULT GetProperties(DWORD cbProperties, BYTE *pbProperties) override;
    HRESULT SetProperties(DWORD cbProperties, const BYTE *pbProperties) override;

    // Back to the state of a fresh buffer (the allocator calls it when the sample returns).
    void Reset();
    void SetBuffer(BYTE *pBuffer, LONG length)
    {
        m_pBuffer = pBuffer;
        m_cbBuffer = length;
    }

protected:
    CMemAllocator *m_pAllocator;
    std::atomic<long> m_cRef{0};
    BYTE *m_pBuffer;
    LONG m_cbBuffer;
    LONG m_lActual;
    DWORD m_dwFlags = 0;
    DWORD m_dwTypeSpecificFlags = 0;
    DWORD m_dwStreamId = AM_STREAM_MEDIA;
    REFERENCE_TIME m_Start = 0;
    REFERENCE_TIME m_End = 0;
    LONGLONG m_MediaStart = 0;
    LONGLONG m_MediaEnd = 0;
    bool m_bMediaTimeValid = false;
    AM_MEDIA_TYPE *m_pMediaType = nullptr;
};

// Buffers of the granted size, each data pointer aligned to the granted alignment after the
// prefix. SetProperties refuses an alignment that is not a power of two (VFW_E_BADALIGN).
class CMemAllocator : public CUnknown, public IMemAllocator {
public:
    // A new allocator, held by the caller (one reference).
    static CMemAllocator *Create();

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES *pProps) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                      DWORD dwFlags) override;
    HRESULT ReleaseBuffer(IMediaSample *pBuffer) override;

    bool IsCommitted() const;
    // Samples handed out and not yet returned.
    long OutstandingSamples() const;

protected:
    CMemAllocator(const char *pName);
    ~CMemAllocator() override;
    // Where a buffer's data starts inside its block, for allocators that move it; the
    // block holds DataOffset() bytes more than the buffer.
    virtual LONG DataOffset() const { return 0; }
    void FreeBuffers();

    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    ALLOCATOR_PROPERTIES m_props{0, 0, 0, 0};
    bool m_bSet = false;
    bool m_bCommitted = false;
    std::vector<CMediaSample *> m_all;
    std::vector<CMediaSample *> m_free;
    std::vector<void *> m_blocks;
};

} // namespace dshow
