/*
 * Hands out a fixed pool of reference-counted media buffers and takes them back for reuse.
 * SetProperties stores the sizes, Commit builds the blocks and the samples that point into them,
 * and GetBuffer takes a sample off the free list, waiting if the list is empty. When a sample's
 * count drops to zero, Release passes it to the allocator's ReleaseBuffer instead of deleting it.
 * Pool lists and flags are guarded by the allocator's mutex; a sample's own fields have no lock,
 * apart from its atomic count. After Decommit the memory goes once the last sample is back.
 */
#include "dshow/Allocator.h"

#include "com/TaskMem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dshow {

// The count starts at zero, since a new sample goes straight onto the free list; GetBuffer adds
// the first reference. The buffer counts as full until a length is set.
CMediaSample::CMediaSample(CMemAllocator *pAllocator, BYTE *pBuffer, LONG length)
    : m_pAllocator(pAllocator), m_pBuffer(pBuffer), m_cbBuffer(length), m_lActual(length)
{
}

// Frees the media type but not m_pBuffer, which points into a block that the allocator frees
// itself.
CMediaSample::~CMediaSample()
{
    DeleteMediaType(m_pMediaType);
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    // One pointer serves all three ids, because IMediaSample2 derives from IMediaSample and that
    // from IUnknown.
    if (riid == IID_IUnknown || riid == IID_IMediaSample || riid == IID_IMediaSample2) {
        *ppv = static_cast<IMediaSample2 *>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef()
{
    return ULONG(++m_cRef);
}

ULONG CMediaSample::Release()
{
    // The new count is kept in a local because ReleaseBuffer may delete this sample, when the
    // allocator is decommitted and this was the last one out. No member may be touched after that
    // call.
    long r = --m_cRef;
    if (r == 0)
        m_pAllocator->ReleaseBuffer(this);
    return ULONG(r < 0 ? 0 : r);
}

HRESULT CMediaSample::GetPointer(BYTE **ppBuffer)
{
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = m_pBuffer;
    return S_OK;
}

LONG CMediaSample::GetSize()
{
    return m_cbBuffer;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd)
{
    if (!(m_dwFlags & AM_SAMPLE_TIMEVALID))
        return VFW_E_SAMPLE_TIME_NOT_SET;
    if (!pTimeStart || !pTimeEnd)
        return E_POINTER;
    *pTimeStart = m_Start;
    // With a start but no stop, the end is reported one unit later, so a start of 400 gives 400
    // and 401, and the success code VFW_S_NO_STOP_TIME tells the caller that the end is made up.
    if (!(m_dwFlags & AM_SAMPLE_STOPVALID)) {
        *pTimeEnd = m_Start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *pTimeEnd = m_End;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd)
{
    // A null start clears both times, whatever pTimeEnd holds; a start without an end drops an
    // earlier stop time, so that it cannot be paired with the new start.
    if (!pTimeStart) {
        m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
        return S_OK;
    }
    m_Start = *pTimeStart;
    m_dwFlags |= AM_SAMPLE_TIMEVALID;
    if (pTimeEnd) {
        m_End = *pTimeEnd;
        m_dwFlags |= AM_SAMPLE_STOPVALID;
    } else {
        m_dwFlags &= ~AM_SAMPLE_STOPVALID;
    }
    return S_OK;
}

HRESULT CMediaSample::IsSyncPoint()
{
    return (m_dwFlags & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE;
}

HRESULT CMediaSample::SetSyncPoint(BOOL b)
{
    m_dwFlags = b ? (m_dwFlags | AM_SAMPLE_SPLICEPOINT) : (m_dwFlags & ~AM_SAMPLE_SPLICEPOINT);
    return S_OK;
}

HRESULT CMediaSample::IsPreroll()
{
    return (m_dwFlags & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE;
}

HRESULT CMediaSample::SetPreroll(BOOL b)
{
    m_dwFlags = b ? (m_dwFlags | AM_SAMPLE_PREROLL) : (m_dwFlags & ~AM_SAMPLE_PREROLL);
    return S_OK;
}

LONG CMediaSample::GetActualDataLength()
{
    return m_lActual;
}

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    // Zero and the full buffer size are both accepted; a refused length leaves the old one in
    // place.
    if (length < 0 || length > m_cbBuffer)
        return VFW_E_BUFFER_OVERFLOW;
    m_lActual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE **ppMediaType)
{
    if (!ppMediaType)
        return E_POINTER;
    *ppMediaType = nullptr;
    // No type change is a success with S_FALSE and a null pointer. Otherwise the caller gets a
    // copy of its own, which stays valid after the sample is reset.
    if (!(m_dwFlags & AM_SAMPLE_TYPECHANGED) || !m_pMediaType)
        return S_FALSE;
    *ppMediaType = CreateMediaType(m_pMediaType);
    return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE *pMediaType)
{
    // The copy is made before the old block goes: the caller may pass the sample's own
    // block back (GetProperties hands it out).
    AM_MEDIA_TYPE *copy = pMediaType ? CreateMediaType(pMediaType) : nullptr;
    DeleteMediaType(m_pMediaType);
    m_pMediaType = copy;
    // A null copy means either that the caller asked to clear the type or that copying failed. In
    // both cases the old type is already gone, so the flag is cleared to agree with the null
    // pointer.
    if (!copy) {
        m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
        return pMediaType ? E_OUTOFMEMORY : S_OK;
    }
    m_dwFlags |= AM_SAMPLE_TYPECHANGED;
    return S_OK;
}

HRESULT CMediaSample::IsDiscontinuity()
{
    return (m_dwFlags & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL b)
{
    m_dwFlags = b ? (m_dwFlags | AM_SAMPLE_DATADISCONTINUITY) : (m_dwFlags & ~AM_SAMPLE_DATADISCONTINUITY);
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd)
{
    if (!m_bMediaTimeValid)
        return VFW_E_MEDIA_TIME_NOT_SET;
    if (!pTimeStart || !pTimeEnd)
        return E_POINTER;
    *pTimeStart = m_MediaStart;
    *pTimeEnd = m_MediaEnd;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd)
{
    if (!pTimeStart) {
        m_bMediaTimeValid = false;
        return S_OK;
    }
    if (!pTimeEnd)
        return E_POINTER;
    m_MediaStart = *pTimeStart;
    m_MediaEnd = *pTimeEnd;
    m_bMediaTimeValid = true;
    return S_OK;
}

HRESULT CMediaSample::GetProperties(DWORD cbProperties, BYTE *pbProperties)
{
    // The size is tested before the pointer, so a zero size succeeds even with a null pointer.
    if (cbProperties == 0)
        return S_OK;
    if (!pbProperties)
        return E_POINTER;
    if (cbProperties > sizeof(AM_SAMPLE2_PROPERTIES))
        return E_INVALIDARG;
    AM_SAMPLE2_PROPERTIES p{};
    p.cbData = cbProperties;
    p.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
    p.dwSampleFlags = m_dwFlags;
    p.lActual = m_lActual;
    p.tStart = m_Start;
    p.tStop = m_End;
    p.dwStreamId = m_dwStreamId;
    // This is the sample's own block, not a copy: it lasts until the next SetMediaType or Reset,
    // and the caller must not free it.
    p.pMediaType = (m_dwFlags & AM_SAMPLE_TYPECHANGED) ? m_pMediaType : nullptr;
    p.pbBuffer = m_pBuffer;
    p.cbBuffer = m_cbBuffer;
    // Copies just the leading bytes asked for, so a caller may pass a shorter structure and
    // receive its first fields.
    std::memcpy(pbProperties, &p, cbProperties);
    return S_OK;
}

HRESULT CMediaSample::SetProperties(DWORD cbProperties, const BYTE *pbProperties)
{
    if (cbProperties == 0)
        return S_OK;
    if (!pbProperties)
        return E_POINTER;
    if (cbProperties > sizeof(AM_SAMPLE2_PROPERTIES))
        return E_INVALIDARG;
    AM_SAMPLE2_PROPERTIES p{};
    std::memcpy(&p, pbProperties, cbProperties);
    // A field is taken only when the caller's size reaches its end; the rest of p is zero filler
    // that must not overwrite the sample. A size of 16, for example, covers the flags and lActual
    // but leaves times, stream id and media type as they were.
    auto covers = [&](std::size_t end) { return cbProperties >= end; };
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwTypeSpecificFlags) + sizeof(DWORD)))
        m_dwTypeSpecificFlags = p.dwTypeSpecificFlags;
    // The type-changed bit keeps its present value here, because it has to agree with
    // m_pMediaType; SetMediaType below sets both together. pbBuffer and cbBuffer are ignored, so
    // the sample cannot be pointed at other memory this way.
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwSampleFlags) + sizeof(DWORD)))
        m_dwFlags = (m_dwFlags & AM_SAMPLE_TYPECHANGED) | (p.dwSampleFlags & ~AM_SAMPLE_TYPECHANGED);
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, lActual) + sizeof(LONG))) {
        if (p.lActual < 0 || p.lActual > m_cbBuffer)
            return VFW_E_BUFFER_OVERFLOW;
        m_lActual = p.lActual;
    }
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, tStop) + sizeof(REFERENCE_TIME))) {
        m_Start = p.tStart;
        m_End = p.tStop;
    }
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId) + sizeof(DWORD)))
        m_dwStreamId = p.dwStreamId;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, pMediaType) + sizeof(AM_MEDIA_TYPE *)) &&
        (p.dwSampleFlags & AM_SAMPLE_TYPECHANGED))
        return SetMediaType(p.pMediaType);
    return S_OK;
}

// Clearing the flags is enough to make the stream times invalid, so m_Start and m_End keep their
// old numbers. The bytes in the buffer are not cleared either.
void CMediaSample::Reset()
{
    m_dwFlags = 0;
    m_dwTypeSpecificFlags = 0;
    m_dwStreamId = AM_STREAM_MEDIA;
    m_bMediaTimeValid = false;
    m_lActual = m_cbBuffer;
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
}

CMemAllocator *CMemAllocator::Create()
{
    auto *a = new CMemAllocator("CMemAllocator");
    a->NonDelegatingAddRef();
    return a;
}

CMemAllocator::CMemAllocator(const char *pName) : CUnknown(pName, nullptr) {}

// Each sample that is out holds a reference on the allocator, so none is in use when this runs.
CMemAllocator::~CMemAllocator()
{
    FreeBuffers();
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IMemAllocator)
        return GetInterface(static_cast<IMemAllocator *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual)
{
    if (!pRequest || !pActual)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (m_bCommitted)
        return VFW_E_ALREADY_COMMITTED;
    // After a Decommit some samples may still be out, in blocks of the old size. New sizes are
    // refused until they return, which lets Commit reuse an existing pool without comparing sizes.
    if (m_free.size() != m_all.size())
        return VFW_E_BUFFERS_OUTSTANDING;
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
    // is refused. Commit relies on this for its address mask.
    const LONG align = pRequest->cbAlign;
    if (align <= 0 || (align & (align - 1)) != 0)
        return VFW_E_BADALIGN;
    if (pRequest->cBuffers <= 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0)
        return E_INVALIDARG;
    m_props = *pRequest;
    m_bSet = true;
    *pActual = m_props;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES *pProps)
{
    if (!pProps)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *pProps = m_props;
    return S_OK;
}

// Callers hold m_mutex, except the destructor, and all samples must be back on the free list or
// not handed out yet, since every one is deleted here.
void CMemAllocator::FreeBuffers()
{
    for (auto *s : m_all)
        delete s;
    m_all.clear();
    m_free.clear();
    for (void *b : m_blocks)
        std::free(b);
    m_blocks.clear();
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard lock(m_mutex);
    if (m_bCommitted)
        return S_OK;
    if (!m_bSet)
        return VFW_E_SIZENOTSET;
    // The pool still exists if samples were out during the last Decommit; it is then put back to
    // use as it is.
    if (m_all.empty()) {
        const std::size_t align = std::size_t(m_props.cbAlign < 16 ? 16 : m_props.cbAlign);
        // Blocks start on a cache line at least, as the system's page-granular buffers do:
        // whole frames are then copied without stores that straddle two lines.
        const std::size_t blockAlign = align < 64 ? 64 : align;
        // For example, with cbAlign 1, cbPrefix 10, cbBuffer 1000 and no offset, align is 16 and
        // blockAlign 64, lead becomes 16, and the block size of 1016 is rounded up to 1024.
        const std::size_t offset = std::size_t(DataOffset());
        // Room for the prefix before an aligned data pointer, and for a moved start.
        const std::size_t lead = (std::size_t(m_props.cbPrefix) + align - 1) / align * align;
        std::size_t blockSize = lead + std::size_t(m_props.cbBuffer) + offset;
        blockSize = (blockSize + blockAlign - 1) / blockAlign * blockAlign;
        try {
            // Reserving first means the push_back calls below cannot throw, so a new block or
            // sample is always recorded where FreeBuffers finds it. ReleaseBuffer also relies on
            // this room in m_free.
            m_blocks.reserve(std::size_t(m_props.cBuffers));
            m_all.reserve(std::size_t(m_props.cBuffers));
            m_free.reserve(std::size_t(m_props.cBuffers));
            for (LONG i = 0; i < m_props.cBuffers; ++i) {
                // Fresh buffers hold zeros, as the system's page allocations do: a buffer that
                // is delivered before anything was written into it carries no stale heap
                // bytes. The zeros come from the system, which gives a large block its pages
                // only as they are written: buffers of a big frame cost what is used of them.
                void *block = std::calloc(1, blockSize + blockAlign);
                if (!block) {
                    FreeBuffers();
                    return E_OUTOFMEMORY;
                }
                m_blocks.push_back(block);
                // Rounds the address up to blockAlign; the extra blockAlign bytes allocated above
                // leave room for the shift. The original pointer stays in m_blocks because
                // std::free needs that one. Since lead is a multiple of align, data is aligned too
                // when the offset is zero.
                const std::uintptr_t start =
                    (reinterpret_cast<std::uintptr_t>(block) + blockAlign - 1) & ~std::uintptr_t(blockAlign - 1);
                BYTE *data = reinterpret_cast<BYTE *>(start) + lead + offset;
                auto *s = new CMediaSample(this, data, m_props.cbBuffer);
                m_all.push_back(s);
                m_free.push_back(s);
            }
        } catch (const std::bad_alloc &) {
            FreeBuffers();
            return E_OUTOFMEMORY;
        }
    }
    m_bCommitted = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    std::lock_guard lock(m_mutex);
    if (!m_bCommitted)
        return S_OK;
    m_bCommitted = false;
    // With samples still out the pool must stay; the ReleaseBuffer that brings back the last one
    // then frees it.
    if (m_free.size() == m_all.size())
        FreeBuffers();
    // Wakes every waiting GetBuffer, which sees the cleared flag and returns VFW_E_NOT_COMMITTED
    // instead of waiting forever.
    m_freed.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                                 DWORD dwFlags)
{
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = nullptr;
    CMediaSample *s = nullptr;
    {
        std::unique_lock lock(m_mutex);
        // Both conditions are tested again after each wake-up, as another thread may have taken
        // the buffer or decommitted the allocator meanwhile.
        for (;;) {
            if (!m_bCommitted)
                return VFW_E_NOT_COMMITTED;
            if (!m_free.empty())
                break;
            if (dwFlags & AM_GBF_NOWAIT)
                return VFW_E_TIMEOUT;
            m_freed.wait(lock);
        }
        // The sample returned last goes out first. Once off the list it belongs to this call
        // alone, so the rest needs no lock.
        s = m_free.back();
        m_free.pop_back();
    }
    NonDelegatingAddRef(); // held by the sample while it is out
    s->Reset();
    if (pStartTime)
        s->SetTime(pStartTime, pEndTime);
    s->AddRef();
    *ppBuffer = s;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample *pBuffer)
{
    if (!pBuffer)
        return E_POINTER;
    // The sample must be one of this allocator's own; the cast does not check it.
    auto *s = static_cast<CMediaSample *>(pBuffer);
    {
        std::lock_guard lock(m_mutex);
        // Resetting now frees an attached media type at once rather than when the buffer is next
        // handed out.
        s->Reset();
        m_free.push_back(s);
        // This may delete s itself, so it must not be used from here on.
        if (!m_bCommitted && m_free.size() == m_all.size())
            FreeBuffers();
        m_freed.notify_one();
    }
    // Gives back the reference taken in GetBuffer. It may destroy the allocator, so it comes after
    // the lock's scope has ended: the mutex is a member and must be unlocked before it goes.
    NonDelegatingRelease();
    return S_OK;
}

bool CMemAllocator::IsCommitted() const
{
    std::lock_guard lock(m_mutex);
    return m_bCommitted;
}

long CMemAllocator::OutstandingSamples() const
{
    std::lock_guard lock(m_mutex);
    return long(m_all.size() - m_free.size());
}

} // namespace dshow
