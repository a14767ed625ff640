#include "VideoFormat.h"

#include <algorithm>
#include <limits>

using namespace com;
using namespace dshow;

HRESULT GetBitmapInfoHeader(const AM_MEDIA_TYPE *pmt, BITMAPINFOHEADER **ppbih)
{
    if (!pmt)
        return E_POINTER;
    if (!(pmt->majortype == MEDIATYPE_Video) || !pmt->pbFormat)
        return VFW_E_INVALIDMEDIATYPE;
    BITMAPINFOHEADER *bih = nullptr;
    HRESULT hr = VFW_E_INVALIDMEDIATYPE;
    if (pmt->formattype == FORMAT_VideoInfo && pmt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        bih = &reinterpret_cast<VIDEOINFOHEADER *>(pmt->pbFormat)->bmiHeader;
        hr = S_OK;
    } else if (pmt->formattype == FORMAT_VideoInfo2 && pmt->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        bih = &reinterpret_cast<VIDEOINFOHEADER2 *>(pmt->pbFormat)->bmiHeader;
        hr = S_FALSE;
    }
    if (FAILED(hr))
        return hr;
    if (ppbih)
        *ppbih = bih;
    return hr;
}

HRESULT CopyConnectionType(IPin *pPin, CMediaType *pmt, BITMAPINFOHEADER **ppbih)
{
    AM_MEDIA_TYPE connected{};
    HRESULT hr = pPin->ConnectionMediaType(&connected);
    if (FAILED(hr))
        return hr;
    hr = pmt->Set(connected);
    FreeMediaType(connected);
    if (FAILED(hr))
        return hr;
    return GetBitmapInfoHeader(pmt, ppbih);
}

LONGLONG BitmapRowBytes(DWORD bitCount, LONG width)
{
    if (width < 0)
        return 0;
    return ((LONGLONG(bitCount) * width + 31) / 8) & ~LONGLONG(3);
}

LONGLONG BitmapFrameBytes(const BITMAPINFOHEADER &bih)
{
    if (bih.biWidth < 0 || bih.biHeight == std::numeric_limits<LONG>::min())
        return -1;
    const LONGLONG rows = bih.biHeight < 0 ? -LONGLONG(bih.biHeight) : LONGLONG(bih.biHeight);
    // At most 2^47 bytes a row and 2^31 rows: the product is checked before it is made.
    const LONGLONG rowBytes = BitmapRowBytes(bih.biBitCount, bih.biWidth);
    if (rows != 0 && rowBytes > std::numeric_limits<LONGLONG>::max() / rows)
        return std::numeric_limits<LONGLONG>::max();
    return rowBytes * rows;
}

namespace {

constexpr LONGLONG MaxFrameBytes = std::numeric_limits<LONG>::max();

} // namespace

HRESULT CheckVideoFrame(const AM_MEDIA_TYPE *pmt)
{
    if (!pmt)
        return E_POINTER;
    // A type whose format block cannot hold its header (or has none) gives the loops nothing
    // to walk: refused at the input, so no output that can never connect is offered for it.
    BITMAPINFOHEADER *bih = nullptr;
    if (FAILED(GetBitmapInfoHeader(pmt, &bih)) || !bih)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const LONGLONG frame = BitmapFrameBytes(*bih);
    if (frame < 0 || frame > MaxFrameBytes)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // A frame without a pixel is no picture; its rows could still keep the loops walking.
    if (frame == 0)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (pmt->bFixedSizeSamples && pmt->lSampleSize != 0 && LONGLONG(pmt->lSampleSize) < frame)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

LONGLONG SampleBytesOf(const AM_MEDIA_TYPE &mt)
{
    LONGLONG bytes = mt.bFixedSizeSamples ? LONGLONG(mt.lSampleSize) : 0;
    BITMAPINFOHEADER *bih = nullptr;
    if (SUCCEEDED(GetBitmapInfoHeader(&mt, &bih)) && bih) {
        const LONGLONG frame = BitmapFrameBytes(*bih);
        if (frame < 0 || frame > MaxFrameBytes)
            return -1;
        bytes = std::max(bytes, frame);
    }
    return bytes;
}

HRESULT GetVideoFormatInfo(AM_MEDIA_TYPE *pmt, VIDEOFORMATINFO *pInfo)
{
    BITMAPINFOHEADER *bih = nullptr;
    HRESULT hr = GetBitmapInfoHeader(pmt, &bih);
    if (FAILED(hr))
        return hr;
    if (!pInfo)
        return E_POINTER;
    // The source rectangle comes first in both structures.
    const RECT &src = *reinterpret_cast<const RECT *>(pmt->pbFormat);
    if (bih->biBitCount == 12)
        bih->biBitCount = 8;
    // Everything is worked out in 64 bits; a geometry whose sizes or offsets a LONG cannot
    // hold is no video format the loops can walk.
    const LONGLONG absHeight = bih->biHeight < 0 ? -LONGLONG(bih->biHeight) : LONGLONG(bih->biHeight);
    const LONGLONG width = src.right != 0 ? src.right : bih->biWidth;
    const LONGLONG height = src.bottom != 0 ? src.bottom : absHeight;
    const LONGLONG image = BitmapFrameBytes(*bih);
    if (image < 0 || image > MaxFrameBytes)
        return VFW_E_INVALIDMEDIATYPE;
    // A frame without rows is no bound on its row: the stride must fit on its own.
    const LONGLONG rowBytes = BitmapRowBytes(bih->biBitCount, bih->biWidth);
    if (rowBytes > MaxFrameBytes)
        return VFW_E_INVALIDMEDIATYPE;
    // The row below 2^31 bytes and the height a LONG: the offset stays below 2^62.
    const bool bottomUp = (bih->biCompression == BI_RGB || bih->biCompression == BI_BITFIELDS) && bih->biHeight > 0;
    const LONGLONG firstRow = bottomUp ? (height - 1) * rowBytes : 0;
    if (firstRow < std::numeric_limits<LONG>::min() || firstRow > std::numeric_limits<LONG>::max())
        return VFW_E_INVALIDMEDIATYPE;
    pInfo->BitCount = bih->biBitCount;
    pInfo->Width = LONG(width);
    pInfo->Height = LONG(height);
    pInfo->BitmapWidth = bih->biWidth;
    pInfo->BitmapHeight = LONG(absHeight);
    pInfo->ImageSize = LONG(image);
    pInfo->Stride = bottomUp ? -LONG(rowBytes) : LONG(rowBytes);
    pInfo->FirstRowOffset = LONG(firstRow);
    return hr;
}

void InitTrackbar(win32::HWND hDlg, int nID, int nMin, int nMax, int nPos)
{
    using namespace win32;
    SendDlgItemMessageW(hDlg, nID, TBM_SETRANGEMIN, FALSE, nMin);
    SendDlgItemMessageW(hDlg, nID, TBM_SETRANGEMAX, FALSE, nMax);
    const int range = nMax - nMin;
    const int page = range <= 200 ? range / 10 : range / 20;
    SendDlgItemMessageW(hDlg, nID, TBM_SETPAGESIZE, 0, page);
    SendDlgItemMessageW(hDlg, nID, TBM_SETTICFREQ, WPARAM(page), 0);
    SendDlgItemMessageW(hDlg, nID, TBM_SETPOS, TRUE, nPos);
}

void InitUpDown(win32::HWND hDlg, int nID, int nMin, int nMax, int nPos)
{
    using namespace win32;
    SendDlgItemMessageW(hDlg, nID, UDM_SETRANGE32, WPARAM(nMin), nMax);
    SendDlgItemMessageW(hDlg, nID, UDM_SETPOS32, 0, nPos);
}
