/*
 * Turns RGB32 video frames into ARGB32 or AYUV frames inside a DirectShow graph, leaving the pixel
 * work to the alpha routines. While pins connect, the format checks admit only layouts the pixel
 * loops can walk, and SetMediaType stores strides, offsets and sizes that TransformBuffer then
 * uses for each frame. The host's thread changes the key settings through atomic stores while
 * streaming goes on. Transform records where the last stamped frame ended, and Restart turns that
 * into a time offset, so a clip played again from its start continues the timeline. The settings
 * can be saved to a stream and loaded back.
 */
#include "AlphaFilter.h"

#include "AlphaRoutines.h"
#include "ModuleServices.h"
#include "SettingsBlock.h"
#include "VideoFormat.h"

#include "com/ComPtr.h"
#include "com/TaskMem.h"
#include "win32/MessageQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace com;
using namespace dshow;

namespace {

// Persisted settings: DWORD version, then the four settings values.
constexpr DWORD PersistVersion = 1;
// Five DWORDs of 4 bytes, as Save writes them; a value added there has to be counted here too,
// since GetSizeMax reports this figure.
constexpr ULONG PersistSize = 20;
constexpr DWORD FourCCAyuv = 0x56555941;

// Settings are single 32-bit values stored by the host's thread and read once per frame by
// the streaming thread.
template <typename T> T LoadValue(T &v) { return std::atomic_ref<T>(v).load(std::memory_order_relaxed); }
// Relaxed order keeps each value whole but does not tie values together: a frame may see a new
// tolerance with the old opacity when both are being changed.
template <typename T> void StoreValue(T &v, T value) { std::atomic_ref<T>(v).store(value, std::memory_order_relaxed); }

// A frame the pixel loops can walk: 32-bit pixels, rows of whole 16-byte units, every row
// they touch inside the bitmap.
HRESULT CheckFrameGeometry(const VIDEOFORMATINFO &info)
{
    // With 32-bit pixels this means a width divisible by 4: 720 gives 23040 bits, which is 180
    // units of 128, while 722 gives 23104 and leaves 64 over. The product is taken in 64 bits so
    // that a huge width cannot overflow it.
    if ((LONGLONG(info.BitCount) * info.Width) % 128 != 0)
        return E_INVALIDARG;
    if (info.BitCount != 32 || info.Width < 0 || info.Width > info.BitmapWidth)
        return E_INVALIDARG;
    // The stride is negative for bottom-up bitmaps, so its size is tested without the sign.
    if (std::labs(long(info.Stride)) % 16 != 0)
        return E_INVALIDARG;
    // Bottom-up rows are walked from the visible height's top row over the bitmap's height.
    if (info.Stride < 0 && info.Height != info.BitmapHeight)
        return E_INVALIDARG;
    return S_OK;
}

// Works on a copy because the parser takes a non-const media type, while the callers here hold
// const ones.
HRESULT FormatInfoOf(const CMediaType &mt, VIDEOFORMATINFO &info)
{
    CMediaType copy(mt);
    return GetVideoFormatInfo(&copy, &info);
}

} // namespace

CUnknown *CAlphaFilter::CreateInstance(IUnknown *, HRESULT *phr)
{
    // The outer unknown is ignored, so the filter is not built as part of an aggregate. The
    // nothrow form makes a failed allocation come back as null instead of an exception crossing
    // the COM boundary.
    return NewSse2Filter(phr, [] { return new (std::nothrow) CAlphaFilter(); });
}

CAlphaFilter::CAlphaFilter() : CTransformFilterEx("Alpha Filter", CLSID_AlphaFilter) {}

// Each interface is a separate base with its own pointer value, hence the casts before handing it
// out. Other identifiers go on to the base class.
HRESULT CAlphaFilter::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IAlphaFilter)
        return GetInterface(static_cast<IAlphaFilter *>(this), ppv);
    if (riid == win32::IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<win32::ISpecifyPropertyPages *>(this), ppv);
    if (riid == IID_IPersistStream)
        return GetInterface(static_cast<IPersistStream *>(this), ppv);
    return CTransformFilterEx::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAlphaFilter::CheckInputType(const CMediaType *mtIn)
{
    if (!mtIn)
        return E_POINTER;
    if (!(mtIn->subtype == MEDIASUBTYPE_RGB32))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return CheckVideoFrame(mtIn);
}

HRESULT CAlphaFilter::CheckTransform(const CMediaType *mtIn, const CMediaType *mtOut)
{
    if (!mtIn || !mtOut)
        return E_POINTER;
    if (!(mtIn->subtype == MEDIASUBTYPE_RGB32) ||
        !(mtOut->subtype == MEDIASUBTYPE_ARGB32 || mtOut->subtype == MEDIASUBTYPE_AYUV))
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (CheckVideoFrame(mtIn) != S_OK || CheckVideoFrame(mtOut) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // Both routines write the input's rows of the input's width at the output's row step: an
    // output that cannot take them, or whose rows the loops cannot walk, is refused.
    VIDEOFORMATINFO in{}, out{};
    if (FAILED(FormatInfoOf(*mtIn, in)) || FAILED(FormatInfoOf(*mtOut, out)))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The input's visible width but its full bitmap height count, because SetMediaType takes the
    // row count from the bitmap height. An input of 640 x 480 fits an output bitmap of 704 x 480,
    // but not one of 704 x 472.
    if (FAILED(CheckFrameGeometry(out)) || out.BitmapWidth < in.Width || out.BitmapHeight < in.BitmapHeight)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

// Offers ARGB32 at position 0 and AYUV at position 1, both derived from the type of the connected
// input. Without that connection there are no dimensions to offer, so the call fails.
HRESULT CAlphaFilter::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 1)
        return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType)
        return E_POINTER;
    if (!m_pInput || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    BITMAPINFOHEADER *bih = nullptr;
    HRESULT hr = CopyConnectionType(m_pInput, pMediaType, &bih);
    if (FAILED(hr))
        return hr;

    // The header lies within the format block of the offered type, so these writes change the
    // offer itself and not the input pin's type.
    bih->biBitCount = 32;
    if (iPosition == 0) {
        pMediaType->subtype = MEDIASUBTYPE_ARGB32;
        bih->biCompression = BI_RGB;
    } else {
        pMediaType->subtype = MEDIASUBTYPE_AYUV;
        // YUV bitmaps are top-down whatever the sign of the height, so the height is given as
        // positive: -480 becomes 480. The ARGB32 offer keeps the input's sign and with it the row
        // direction.
        if (bih->biHeight < 0)
            bih->biHeight = -bih->biHeight;
        bih->biCompression = FourCCAyuv;
    }
    bih->biSizeImage = DWORD(std::max<LONGLONG>(BitmapFrameBytes(*bih), 0));
    // The two rectangles come first in both format structures.
    auto *rects = reinterpret_cast<RECT *>(pMediaType->pbFormat);
    rects[0] = {0, 0, bih->biWidth, bih->biHeight};
    rects[1] = rects[0];
    pMediaType->SetTemporalCompression(FALSE);
    if (bih->biSizeImage != 0)
        pMediaType->SetSampleSize(bih->biSizeImage);
    else
        pMediaType->SetVariableSize();
    return S_OK;
}

// Stores the layout of one pin's agreed type. Parsing and the geometry check come before the first
// assignment, so a refused type leaves the earlier layout as it was.
HRESULT CAlphaFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType *pmt)
{
    if (!pmt)
        return E_POINTER;
    CMediaType mt(*pmt);
    VIDEOFORMATINFO info{};
    HRESULT hr = GetVideoFormatInfo(&mt, &info);
    if (FAILED(hr))
        return hr;
    hr = CheckFrameGeometry(info);
    if (FAILED(hr))
        return hr;
    // Width and row count come from the input alone; the output adds only its row step and first
    // row. This relies on CheckTransform having refused outputs too small for the input.
    if (direction == PINDIR_INPUT) {
        m_InStride = info.Stride;
        m_InOffset = info.FirstRowOffset;
        m_Width = info.Width;
        m_Height = info.BitmapHeight;
    } else {
        m_OutStride = info.Stride;
        m_OutOffset = info.FirstRowOffset;
    }
    return S_OK;
}

HRESULT CAlphaFilter::Transform(IMediaSample *pIn, IMediaSample *pOut)
{
    HRESULT hr = CTransformFilterEx::Transform(pIn, pOut);
    if (FAILED(hr))
        return hr;
    REFERENCE_TIME start = 0, stop = 0;
    // A sample without both a start and a stop time keeps its stamps and does not move the
    // recorded end.
    if (pIn->GetTime(&start, &stop) != S_OK)
        return hr;
    const REFERENCE_TIME offset = m_tTimeOffset.load();
    // Times are in units of 100 ns. With an offset of 50,000,000 (5 s), a frame stamped 0 to
    // 400,000 goes out as 50,000,000 to 50,400,000.
    if (offset != 0) {
        start += offset;
        stop += offset;
        pOut->SetTime(&start, &stop);
        LONGLONG mediaStart = 0, mediaStop = 0;
        if (pIn->GetMediaTime(&mediaStart, &mediaStop) == S_OK) {
            mediaStart += offset;
            mediaStop += offset;
            pOut->SetMediaTime(&mediaStart, &mediaStop);
        }
    }
    // The shifted stop is recorded, so the next Restart starts from the end of the whole timeline
    // so far.
    m_tLastStop.store(stop);
    return hr;
}

HRESULT CAlphaFilter::TransformBuffer(const BYTE *pInput, BYTE *pOutput)
{
    // The settings are read once into a local copy, so a change by the host during the frame takes
    // effect with the next one and never splits a picture.
    const alpha::KeySettings settings = {LoadValue(m_Enabled), LoadValue(m_Tolerance), LoadValue(m_Opacity),
                                         LoadValue(m_TransparentColor)};
    if (m_pOutput && m_pOutput->CurrentMediaType().subtype == MEDIASUBTYPE_ARGB32)
        alpha::TransformArgb32(pInput + m_InOffset, m_InStride, pOutput + m_OutOffset, m_OutStride, m_Width,
                               m_Height, settings);
    else
        alpha::TransformAyuv(pInput + m_InOffset, m_InStride, pOutput + m_OutOffset, m_OutStride, m_Width, m_Height,
                             settings);
    return S_OK;
}

// With a notify window set, the end of the stream becomes a posted message carrying the filter's
// interface pointer, which lets the host call Restart. The acquire load pairs with the release
// store in SetNotifyWindow, so a visible window implies a visible message number.
HRESULT CAlphaFilter::EndOfStream()
{
    const win32::HWND window = std::atomic_ref<win32::HWND>(m_hNotifyWnd).load(std::memory_order_acquire);
    if (window) {
        // A window that is gone gets nothing; the stream is not ended downstream either way.
        win32::PostMessageW(window, LoadValue(m_uNotifyMsg), 0,
                            reinterpret_cast<win32::LPARAM>(static_cast<IAlphaFilter *>(this)));
        return S_OK;
    }
    return CTransformFilterEx::EndOfStream();
}

HRESULT CAlphaFilter::SetEnabled(BOOL enabled)
{
    StoreValue(m_Enabled, enabled);
    return S_OK;
}

HRESULT CAlphaFilter::GetEnabled(BOOL *pEnabled)
{
    if (!pEnabled)
        return E_POINTER;
    *pEnabled = LoadValue(m_Enabled);
    return S_OK;
}

HRESULT CAlphaFilter::SetTransparentColor(win32::COLORREF color)
{
    if (color > 0xFFFFFF)
        return E_INVALIDARG;
    StoreValue(m_TransparentColor, color);
    return S_OK;
}

HRESULT CAlphaFilter::GetTransparentColor(win32::COLORREF *pColor)
{
    if (!pColor)
        return E_POINTER;
    *pColor = LoadValue(m_TransparentColor);
    return S_OK;
}

HRESULT CAlphaFilter::SetTolerance(DWORD percent)
{
    // Out-of-range percentages are refused here, whereas Load clamps them. The type is unsigned,
    // so a negative number passed by a caller is refused as well.
    if (percent > 100)
        return E_INVALIDARG;
    StoreValue(m_Tolerance, percent);
    return S_OK;
}

HRESULT CAlphaFilter::GetTolerance(DWORD *pPercent)
{
    if (!pPercent)
        return E_POINTER;
    *pPercent = LoadValue(m_Tolerance);
    return S_OK;
}

HRESULT CAlphaFilter::SetOpacity(DWORD percent)
{
    if (percent > 100)
        return E_INVALIDARG;
    StoreValue(m_Opacity, percent);
    return S_OK;
}

HRESULT CAlphaFilter::GetOpacity(DWORD *pPercent)
{
    if (!pPercent)
        return E_POINTER;
    *pPercent = LoadValue(m_Opacity);
    return S_OK;
}

// A null window or a zero message is refused, so a call can replace the target but not remove it.
HRESULT CAlphaFilter::SetNotifyWindow(win32::HWND hwnd, win32::UINT message)
{
    if (!hwnd || message == 0)
        return E_INVALIDARG;
    // The message first: the streaming thread posts as soon as it sees the window.
    StoreValue(m_uNotifyMsg, message);
    std::atomic_ref<win32::HWND>(m_hNotifyWnd).store(hwnd, std::memory_order_release);
    return S_OK;
}

// Seeks the upstream pin back to time 0 and leaves its stop position alone. It needs a connected
// input whose upstream pin supports seeking.
HRESULT CAlphaFilter::Restart()
{
    if (!m_pInput || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    ComPtr<IPin> upstream;
    HRESULT hr = m_pInput->ConnectedTo(upstream.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IMediaSeeking> seeking;
    hr = upstream->QueryInterface(IID_IMediaSeeking, seeking.PutVoid());
    if (FAILED(hr))
        return hr;
    // The upstream may deliver the first frames from the start before the seek returns:
    // they carry the new offset already. A refused seek puts the old one back.
    const REFERENCE_TIME previous = m_tTimeOffset.load();
    // The offset is replaced, not added to, because the recorded stop already contains the earlier
    // one. For a 10 s clip stamped from 0, the second pass gets 10 s and the third 20 s.
    m_tTimeOffset.store(m_tLastStop.load());
    LONGLONG current = 0, stop = 0;
    hr = seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_NoPositioning);
    if (FAILED(hr)) {
        m_tTimeOffset.store(previous);
        return hr;
    }
    return S_OK;
}

HRESULT CAlphaFilter::GetPages(win32::CAUUID *pPages)
{
    if (!pPages)
        return E_POINTER;
    // The array must come from the COM task allocator, since the caller frees it. The result
    // structure is filled only after the allocation has succeeded.
    auto *pages = static_cast<GUID *>(CoTaskMemAlloc(2 * sizeof(GUID)));
    if (!pages)
        return E_OUTOFMEMORY;
    pages[0] = CLSID_AlphaFilterGeneralPage;
    pages[1] = CLSID_AlphaFilterAboutPage;
    pPages->cElems = 2;
    pPages->pElems = pages;
    return S_OK;
}

HRESULT CAlphaFilter::GetClassID(CLSID *pClassID)
{
    return settings_block::GetClassID(pClassID, CLSID_AlphaFilter);
}

HRESULT CAlphaFilter::IsDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CAlphaFilter::Load(IStream *pStm)
{
    if (!pStm)
        return E_POINTER;
    // A stream that ends early holds no settings: the ones in place stay.
    DWORD values[4] = {};
    HRESULT hr = settings_block::ReadBlock(pStm, PersistVersion, values, sizeof values);
    if (FAILED(hr))
        return hr;
    // Read as signed, so that a stored 0xFFFFFFFF counts as -1 and becomes 0, while 250 becomes
    // 100.
    auto clamp = [](DWORD v) {
        const LONG s = LONG(v);
        return DWORD(s < 0 ? 0 : s > 100 ? 100 : s);
    };
    StoreValue(m_Enabled, BOOL(values[0]));
    StoreValue(m_Tolerance, clamp(values[1]));
    StoreValue(m_Opacity, clamp(values[2]));
    StoreValue(m_TransparentColor, win32::COLORREF(values[3]));
    m_bDirty = FALSE;
    return S_OK;
}

HRESULT CAlphaFilter::Save(IStream *pStm, BOOL fClearDirty)
{
    if (!pStm)
        return E_POINTER;
    // The order must match the one Load reads: version, enabled, tolerance, opacity, colour. A
    // changed layout needs a new version number.
    HRESULT hr = settings_block::WriteDwords(pStm, {PersistVersion, DWORD(LoadValue(m_Enabled)), LoadValue(m_Tolerance),
                                                    LoadValue(m_Opacity), LoadValue(m_TransparentColor)});
    if (FAILED(hr))
        return hr;
    m_bDirty = !fClearDirty;
    return S_OK;
}

HRESULT CAlphaFilter::GetSizeMax(ULONGLONG *pcbSize)
{
    return settings_block::GetSizeMax(pcbSize, PersistSize);
}
