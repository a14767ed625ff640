#include "com/Stream.h"

#include <algorithm>
#include <cstring>

namespace com {

MemoryStream *MemoryStream::Create(std::vector<BYTE> initial)
{
    auto *s = new MemoryStream(std::move(initial));
    s->NonDelegatingAddRef();
    return s;
}

MemoryStream::MemoryStream(std::vector<BYTE> initial) : CUnknown("MemoryStream", nullptr), m_data(std::move(initial))
{
}

HRESULT MemoryStream::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IStream || riid == IID_ISequentialStream)
        return GetInterface(static_cast<IStream *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT MemoryStream::Read(void *pv, ULONG cb, ULONG *pcbRead)
{
    if (pcbRead)
        *pcbRead = 0;
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    if (m_read + cb > m_readLimit)
        return STG_E_READFAULT;
    std::size_t avail = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
    std::size_t n = std::min<std::size_t>(cb, avail);
    if (n)
        std::memcpy(pv, m_data.data() + m_pos, n);
    m_pos += n;
    m_read += n;
    if (pcbRead)
        *pcbRead = ULONG(n);
    return n == cb ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void *pv, ULONG cb, ULONG *pcbWritten)
{
    if (pcbWritten)
        *pcbWritten = 0;
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    if (m_written + cb > m_writeLimit)
        return STG_E_WRITEFAULT;
    if (m_pos + cb > m_data.size())
        m_data.resize(m_pos + cb);
    if (cb)
        std::memcpy(m_data.data() + m_pos, pv, cb);
    m_pos += cb;
    m_written += cb;
    if (pcbWritten)
        *pcbWritten = cb;
    return S_OK;
}

HRESULT MemoryStream::Seek(LONGLONG dlibMove, DWORD dwOrigin, ULONGLONG *plibNewPosition)
{
    LONGLONG base = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = LONGLONG(m_pos); break;
    case STREAM_SEEK_END: base = LONGLONG(m_data.size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    if (base + dlibMove < 0)
        return STG_E_INVALIDFUNCTION;
    m_pos = std::size_t(base + dlibMove);
    if (plibNewPosition)
        *plibNewPosition = m_pos;
    return S_OK;
}

HRESULT MemoryStream::SetSize(ULONGLONG libNewSize)
{
    m_data.resize(std::size_t(libNewSize));
    return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream *, ULONGLONG, ULONGLONG *, ULONGLONG *)
{
    return E_NOTIMPL;
}

HRESULT MemoryStream::Commit(DWORD)
{
    return S_OK;
}

HRESULT MemoryStream::Revert()
{
    return S_OK;
}

HRESULT MemoryStream::LockRegion(ULONGLONG, ULONGLONG, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::UnlockRegion(ULONGLONG, ULONGLONG, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::Stat(STATSTG *pstatstg, DWORD)
{
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    pstatstg->pwcsName = nullptr;
    pstatstg->type = 2; // a stream
    pstatstg->cbSize = m_data.size();
    return S_OK;
}

HRESULT MemoryStream::Clone(IStream **ppstm)
{
    if (!ppstm)
        return STG_E_INVALIDPOINTER;
    auto *copy = Create(m_data);
    copy->m_pos = m_pos;
    *ppstm = copy;
    return S_OK;
}

} // namespace com
