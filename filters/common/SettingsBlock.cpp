/*
 * Builds the settings helpers on two exact transfers, ReadExactly and WriteExactly, which turn a
 * short transfer into a failure code. The version check, the block read and the DWORD writes go
 * through them and stop at the first failure.
 */
#include "SettingsBlock.h"

using namespace com;
using namespace dshow;

namespace settings_block {

HRESULT ReadExactly(IStream *pStm, void *pv, ULONG cb)
{
    ULONG read = 0;
    HRESULT hr = pStm->Read(pv, cb, &read);
    if (FAILED(hr))
        return hr;
    // A block that ends early holds no settings.
    return read == cb ? S_OK : VFW_E_INVALID_FILE_FORMAT;
}

HRESULT WriteExactly(IStream *pStm, const void *pv, ULONG cb)
{
    ULONG written = 0;
    HRESULT hr = pStm->Write(pv, cb, &written);
    if (FAILED(hr))
        return hr;
    return written == cb ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadVersion(IStream *pStm, DWORD version)
{
    DWORD stored = 0;
    HRESULT hr = ReadExactly(pStm, &stored, sizeof stored);
    if (FAILED(hr))
        return hr;
    return stored == version ? S_OK : VFW_E_INVALID_FILE_FORMAT;
}

HRESULT ReadBlock(IStream *pStm, DWORD version, void *pValues, ULONG cb)
{
    HRESULT hr = ReadVersion(pStm, version);
    if (FAILED(hr))
        return hr;
    // Use pValues only on S_OK: Read fills it directly, so a block that ends early may leave its
    // first bytes changed.
    return ReadExactly(pStm, pValues, cb);
}

HRESULT WriteDwords(IStream *pStm, std::initializer_list<DWORD> values)
{
    // A failure midway leaves the earlier values in the stream: when the second of three fails,
    // the first is already written.
    for (DWORD v : values) {
        HRESULT hr = WriteExactly(pStm, &v, sizeof v);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT GetClassID(CLSID *pClassID, REFCLSID clsid)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = clsid;
    return S_OK;
}

HRESULT GetSizeMax(ULONGLONG *pcbSize, ULONGLONG size)
{
    if (!pcbSize)
        return E_POINTER;
    *pcbSize = size;
    return S_OK;
}

} // namespace settings_block
