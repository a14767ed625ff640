#include "VideoFormat.h"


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

DWORD BitmapRowBytes(DWORD bitCount, LONG width)
{
    return ((bitCount * DWORD(width) + 31) / 8) & ~3u;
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
    LONG width = src.right;
    LONG height = src.bottom;
    if (bih->biBitCount == 12)
        bih->biBitCount = 8;
    const LONG absHeight = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    if (width == 0)
        width = bih->biWidth;
    if (height == 0)
        height = absHeight;
    const DWORD rowBytes = BitmapRowBytes(bih->biBitCount, bih->biWidth);
    pInfo->BitCount = bih->biBitCount;
    pInfo->Width = width;
    pInfo->Height = height;
    pInfo->BitmapWidth = bih->biWidth;
    pInfo->BitmapHeight = absHeight;
    pInfo->ImageSize = LONG(rowBytes * DWORD(absHeight));
    if ((bih->biCompression == BI_RGB || bih->biCompression == BI_BITFIELDS) && bih->biHeight > 0) {
        pInfo->Stride = -LONG(rowBytes);
        pInfo->FirstRowOffset = (height - 1) * LONG(rowBytes);
    } else {
        pInfo->Stride = LONG(rowBytes);
        pInfo->FirstRowOffset = 0;
    }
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
