#include "dshow/MediaType.h"

#include "com/TaskMem.h"

#include <cstdlib>
#include <cstring>

namespace dshow {

void FreeMediaType(AM_MEDIA_TYPE &mt)
{
    if (mt.cbFormat != 0 || mt.pbFormat) {
        CoTaskMemFree(mt.pbFormat);
        mt.cbFormat = 0;
        mt.pbFormat = nullptr;
    }
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE *pmt)
{
    if (!pmt)
        return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE *pDest, const AM_MEDIA_TYPE *pSrc)
{
    if (!pDest || !pSrc)
        return E_POINTER;
    *pDest = *pSrc;
    if (pSrc->cbFormat != 0 && pSrc->pbFormat) {
        pDest->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(pSrc->cbFormat));
        if (!pDest->pbFormat) {
            pDest->cbFormat = 0;
            pDest->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pDest->pbFormat, pSrc->pbFormat, pSrc->cbFormat);
    } else {
        pDest->pbFormat = nullptr;
        pDest->cbFormat = 0;
    }
    if (pDest->pUnk)
        pDest->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE *CreateMediaType(const AM_MEDIA_TYPE *pSrc)
{
    auto *p = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!p)
        return nullptr;
    if (FAILED(CopyMediaType(p, pSrc))) {
        CoTaskMemFree(p);
        return nullptr;
    }
    return p;
}

namespace {
void InitMediaType(AM_MEDIA_TYPE &mt)
{
    std::memset(&mt, 0, sizeof mt);
    mt.lSampleSize = 1;
    mt.bFixedSizeSamples = TRUE;
}
} // namespace

CMediaType::CMediaType()
{
    InitMediaType(*this);
}

CMediaType::CMediaType(const GUID *type)
{
    InitMediaType(*this);
    majortype = *type;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE &rt)
{
    InitMediaType(*this);
    Set(rt);
}

CMediaType::CMediaType(const CMediaType &rt) : AM_MEDIA_TYPE()
{
    InitMediaType(*this);
    Set(rt);
}

CMediaType::~CMediaType()
{
    FreeMediaType(*this);
}

CMediaType &CMediaType::operator=(const AM_MEDIA_TYPE &rt)
{
    Set(rt);
    return *this;
}

CMediaType &CMediaType::operator=(const CMediaType &rt)
{
    Set(rt);
    return *this;
}

bool CMediaType::operator==(const CMediaType &rt) const
{
    return majortype == rt.majortype && subtype == rt.subtype && formattype == rt.formattype &&
           cbFormat == rt.cbFormat && (cbFormat == 0 || std::memcmp(pbFormat, rt.pbFormat, cbFormat) == 0);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE &rt)
{
    if (&rt == this)
        return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &rt);
    if (FAILED(hr)) {
        InitMediaType(*this);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CMediaType::SetSampleSize(ULONG sz)
{
    if (sz == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = sz;
    }
}

BYTE *CMediaType::AllocFormatBuffer(ULONG length)
{
    if (cbFormat == length && pbFormat) {
        std::memset(pbFormat, 0, length);
        return pbFormat;
    }
    auto *p = static_cast<BYTE *>(CoTaskMemAlloc(length));
    if (!p)
        return nullptr;
    std::memset(p, 0, length);
    CoTaskMemFree(pbFormat);
    pbFormat = p;
    cbFormat = length;
    return p;
}

BYTE *CMediaType::ReallocFormatBuffer(ULONG length)
{
    auto *p = static_cast<BYTE *>(CoTaskMemAlloc(length));
    if (!p)
        return nullptr;
    std::memset(p, 0, length);
    if (pbFormat) {
        std::memcpy(p, pbFormat, cbFormat < length ? cbFormat : length);
        CoTaskMemFree(pbFormat);
    }
    pbFormat = p;
    cbFormat = length;
    return p;
}

BOOL CMediaType::SetFormat(const BYTE *pFormat, ULONG length)
{
    if (!AllocFormatBuffer(length))
        return FALSE;
    if (length)
        std::memcpy(pbFormat, pFormat, length);
    return TRUE;
}

void CMediaType::ResetFormatBuffer()
{
    CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::Clear()
{
    FreeMediaType(*this);
    InitMediaType(*this);
}

CMediaType MakeVideoType(const GUID &subtype, LONG width, LONG height, WORD bitCount, bool videoInfo2,
                         REFERENCE_TIME avgTimePerFrame, DWORD compression)
{
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    const DWORD rowBytes = ((DWORD(bitCount) * DWORD(width) + 31) / 8) & ~3u;
    // The most negative height has no positive LONG: the row count is taken as unsigned.
    const DWORD rows = height < 0 ? 0u - DWORD(height) : DWORD(height);
    const DWORD image = rowBytes * rows;
    BITMAPINFOHEADER *bih = nullptr;
    if (videoInfo2) {
        mt.SetFormatType(&FORMAT_VideoInfo2);
        auto *vih = reinterpret_cast<VIDEOINFOHEADER2 *>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
        vih->AvgTimePerFrame = avgTimePerFrame;
        bih = &vih->bmiHeader;
    } else {
        mt.SetFormatType(&FORMAT_VideoInfo);
        auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
        vih->AvgTimePerFrame = avgTimePerFrame;
        bih = &vih->bmiHeader;
    }
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = width;
    bih->biHeight = height;
    bih->biPlanes = 1;
    bih->biBitCount = bitCount;
    bih->biCompression = compression;
    bih->biSizeImage = image;
    mt.SetTemporalCompression(FALSE);
    mt.SetSampleSize(image);
    return mt;
}

BITMAPINFOHEADER *BitmapHeaderOf(const AM_MEDIA_TYPE &mt)
{
    if (!mt.pbFormat)
        return nullptr;
    if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<VIDEOINFOHEADER *>(mt.pbFormat)->bmiHeader;
    if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<VIDEOINFOHEADER2 *>(mt.pbFormat)->bmiHeader;
    return nullptr;
}

} // namespace dshow

namespace dshow {

GUID GetBitmapSubtype(const BITMAPINFOHEADER *pbmiHeader)
{
    if (!pbmiHeader)
        return GUID_NULL;
    const BITMAPINFOHEADER &h = *pbmiHeader;
    if (h.biCompression == BI_RGB) {
        switch (h.biBitCount) {
        case 1: return MEDIASUBTYPE_RGB1;
        case 4: return MEDIASUBTYPE_RGB4;
        case 8: return MEDIASUBTYPE_RGB8;
        case 16: return MEDIASUBTYPE_RGB555;
        case 24: return MEDIASUBTYPE_RGB24;
        case 32: return MEDIASUBTYPE_RGB32;
        default: return GUID_NULL;
        }
    }
    if (h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        std::memcpy(masks, reinterpret_cast<const BYTE *>(pbmiHeader) + sizeof(BITMAPINFOHEADER), sizeof masks);
        if (h.biBitCount == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
            return MEDIASUBTYPE_RGB565;
        if (h.biBitCount == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
            return MEDIASUBTYPE_RGB555;
        if (h.biBitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)
            return MEDIASUBTYPE_RGB32;
        return GUID_NULL;
    }
    GUID fourcc = MakeGuid("{00000000-0000-0010-8000-00AA00389B71}");
    fourcc.Data1 = h.biCompression;
    return fourcc;
}

} // namespace dshow
