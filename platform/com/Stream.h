#pragma once
// Streams and persistence: ISequentialStream, IStream, IPersist, IPersistStream,
// and a memory stream with fault switches for tests.
#include "com/Unknown.h"

#include <vector>

namespace com {

inline constexpr IID IID_ISequentialStream = MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr IID IID_IStream = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersist = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistStream = MakeGuid("{00000109-0000-0000-C000-000000000046}");

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULONGLONG cbSize;
};

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) = 0;
    virtual HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LONGLONG dlibMove, DWORD dwOrigin, ULONGLONG *plibNewPosition) = 0;
    virtual HRESULT SetSize(ULONGLONG libNewSize) = 0;
    virtual HRESULT CopyTo(IStream *pstm, ULONGLONG cb, ULONGLONG *pcbRead, ULONGLONG *pcbWritten) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULONGLONG libOffset, ULONGLONG cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULONGLONG libOffset, ULONGLONG cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG *pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT Clone(IStream **ppstm) = 0;

protected:
    ~IStream() = default;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID *pClassID) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistStream : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream *pStm) = 0;
    virtual HRESULT Save(IStream *pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULONGLONG *pcbSize) = 0;

protected:
    ~IPersistStream() = default;
};

// A growable stream in memory. A read past the end returns S_FALSE with the bytes there
// were, as a stream on a file does. Fault switches: fail every read or write after a
// number of bytes has gone through.
class MemoryStream final : public CUnknown, public IStream {
public:
    // A new stream, held by the caller (one reference).
    static MemoryStream *Create(std::vector<BYTE> initial = {});

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) override;
    HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) override;
    HRESULT Seek(LONGLONG dlibMove, DWORD dwOrigin, ULONGLONG *plibNewPosition) override;
    HRESULT SetSize(ULONGLONG libNewSize) override;
    HRESULT CopyTo(IStream *pstm, ULONGLONG cb, ULONGLONG *pcbRead, ULONGLONG *pcbWritten) override;
    HRESULT Commit(DWORD grfCommitFlags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULONGLONG libOffset, ULONGLONG cb, DWORD dwLockType) override;
    HRESULT UnlockRegion(ULONGLONG libOffset, ULONGLONG cb, DWORD dwLockType) override;
    HRESULT Stat(STATSTG *pstatstg, DWORD grfStatFlag) override;
    HRESULT Clone(IStream **ppstm) override;

    const std::vector<BYTE> &Bytes() const { return m_data; }
    std::size_t Position() const { return m_pos; }
    void Rewind() { m_pos = 0; }
    // Reads (writes) fail with STG_E_READFAULT (STG_E_WRITEFAULT) once this many bytes went through.
    void FailReadsAfter(std::size_t bytes) { m_readLimit = bytes; }
    void FailWritesAfter(std::size_t bytes) { m_writeLimit = bytes; }

private:
    explicit MemoryStream(std::vector<BYTE> initial);

    std::vector<BYTE> m_data;
    std::size_t m_pos = 0;
    std::size_t m_read = 0;
    std::size_t m_written = 0;
    std::size_t m_readLimit = SIZE_MAX;
    std::size_t m_writeLimit = SIZE_MAX;
};

} // namespace com
