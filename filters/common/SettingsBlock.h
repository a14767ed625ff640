#pragma once
// The filters' persisted settings block: a DWORD version, then the values. A failing read or
// write returns its code; a block that ends early is VFW_E_INVALID_FILE_FORMAT, a write the
// stream takes only in part STG_E_MEDIUMFULL.
#include "com/Guid.h"
#include "com/Stream.h"
#include "dshow/Types.h"

#include <initializer_list>

namespace settings_block {

// Exactly cb bytes.
com::HRESULT ReadExactly(com::IStream *pStm, void *pv, com::ULONG cb);
com::HRESULT WriteExactly(com::IStream *pStm, const void *pv, com::ULONG cb);

// The version at the start of the block; VFW_E_INVALID_FILE_FORMAT for any other.
com::HRESULT ReadVersion(com::IStream *pStm, com::DWORD version);

// The version, then a block of values of a fixed size, read whole: nothing is read into
// the caller's settings until the block is there.
com::HRESULT ReadBlock(com::IStream *pStm, com::DWORD version, void *pValues, com::ULONG cb);

// Each DWORD with a write of its own, in order.
com::HRESULT WriteDwords(com::IStream *pStm, std::initializer_list<com::DWORD> values);

// IPersist::GetClassID and IPersistStream::GetSizeMax of a block of a fixed size.
com::HRESULT GetClassID(com::CLSID *pClassID, com::REFCLSID clsid);
com::HRESULT GetSizeMax(com::ULONGLONG *pcbSize, com::ULONGLONG size);

} // namespace settings_block
