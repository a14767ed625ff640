#pragma once
// Media type helpers: the format block is a task-allocator block owned by the type.
#include "dshow/Types.h"

namespace dshow {

// Frees the format block (and the pUnk reference) and clears them.
void FreeMediaType(AM_MEDIA_TYPE &mt);
// Frees a type made by CreateMediaType (with its format block).
void DeleteMediaType(AM_MEDIA_TYPE *pmt);
// A task-allocator copy of a type with its format block; null when memory runs out.
AM_MEDIA_TYPE *CreateMediaType(const AM_MEDIA_TYPE *pSrc);
// Copies a type with its own format block into dst (which holds no block). E_OUTOFMEMORY.
HRESULT CopyMediaType(AM_MEDIA_TYPE *pDest, const AM_MEDIA_TYPE *pSrc);

class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID *majortype);
    CMediaType(const AM_MEDIA_TYPE &rt);
    CMediaType(const CMediaType &rt);
    ~CMediaType();

    CMediaType &operator=(const AM_MEDIA_TYPE &rt);
    CMediaType &operator=(const CMediaType &rt);
    bool operator==(const CMediaType &rt) const;
    bool operator!=(const CMediaType &rt) const { return !(*this == rt); }

    // Copies rt with its format block; E_OUTOFMEMORY leaves this type empty.
    HRESULT Set(const AM_MEDIA_TYPE &rt);
    bool IsValid() const { return !(majortype == GUID_NULL); }

    const GUID *Type() const { return &majortype; }
    void SetType(const GUID *p) { majortype = *p; }
    const GUID *Subtype() const { return &subtype; }
    void SetSubtype(const GUID *p) { subtype = *p; }
    const GUID *FormatType() const { return &formattype; }
    void SetFormatType(const GUID *p) { formattype = *p; }
    ULONG GetSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }
    void SetSampleSize(ULONG sz);
    void SetVariableSize() { bFixedSizeSamples = FALSE; }
    void SetTemporalCompression(BOOL b) { bTemporalCompression = b; }
    BOOL IsFixedSize() const { return bFixedSizeSamples; }
    BOOL IsTemporalCompressed() const { return bTemporalCompression; }

    BYTE *Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // A new zeroed format block of that length (the old one is freed); null when memory runs out.
    BYTE *AllocFormatBuffer(ULONG length);
    // Keeps the old bytes that fit.
    BYTE *ReallocFormatBuffer(ULONG length);
    BOOL SetFormat(const BYTE *pFormat, ULONG length);
    void ResetFormatBuffer();
    // Frees the format block and empties the type.
    void Clear();
};

// A video type with a VIDEOINFOHEADER (or VIDEOINFOHEADER2) block: the given size, bits per
// pixel and compression; biSizeImage and lSampleSize from the row bytes rounded to 4.
CMediaType MakeVideoType(const GUID &subtype, LONG width, LONG height, WORD bitCount, bool videoInfo2 = false,
                         REFERENCE_TIME avgTimePerFrame = 0, DWORD compression = BI_RGB);
// The video subtype of a bitmap header: by bit count for BI_RGB (RGB1, RGB4, RGB8, RGB555,
// RGB24, RGB32), by the colour masks at byte 40 for BI_BITFIELDS (RGB565,
// RGB555, RGB32), the FOURCC subtype of any other compression; GUID_NULL when none fits.
GUID GetBitmapSubtype(const BITMAPINFOHEADER *pbmiHeader);
// The bitmap header inside a video type's block (either structure), or null.
BITMAPINFOHEADER *BitmapHeaderOf(const AM_MEDIA_TYPE &mt);

} // namespace dshow
