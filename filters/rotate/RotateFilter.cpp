/*
 * Turns, mirrors, flips or copies 32-bit RGB frames inside a DirectShow filter. Negotiation checks
 * the pair of bitmap headers against the current mode, and a change of a pin's type records
 * strides, sizes and two fit flags from the connected pair. For a frame the mode is read once,
 * tested against those flags, and sent to a routine that makes row pointers and steps out of the
 * recorded geometry. The same flags let SetMode and Load refuse a mode whose sizes the connected
 * output cannot take.
 */
#include "RotateFilter.h"

#include "ModuleServices.h"
#include "SettingsBlock.h"
#include "RotateRoutines.h"
#include "VideoFormat.h"

#include <algorithm>
#include <new>

using namespace com;
using namespace dshow;

namespace {

// Persisted settings: DWORD version, DWORD mode.
constexpr DWORD PersistVersion = 1;
// Two DWORDs of 4 bytes, just what Save writes; a new field has to change both together.
constexpr ULONG PersistSize = 8;

} // namespace

CUnknown *CRotateFilter::CreateInstance(IUnknown *, HRESULT *phr)
{
    // The lambda stands inside a member, so it may call the private constructor; nothrow new turns
    // a lack of memory into null instead of an exception.
    return NewSse2Filter(phr, [] { return new (std::nothrow) CRotateFilter(); });
}

CRotateFilter::CRotateFilter() : CTransformFilterEx("Rotate Filter", CLSID_RotateFilter) {}

HRESULT CRotateFilter::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown is reached through more than one base, so the cast picks the base whose methods the
    // caller asked for.
    if (riid == IID_IRotateFilter)
        return GetInterface(static_cast<IRotateFilter *>(this), ppv);
    if (riid == IID_IPersistStream)
        return GetInterface(static_cast<IPersistStream *>(this), ppv);
    return CTransformFilterEx::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CRotateFilter::CheckInputType(const CMediaType *mtIn)
{
    if (!mtIn)
        return E_POINTER;
    if (!(mtIn->subtype == MEDIASUBTYPE_RGB32))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return CheckVideoFrame(mtIn);
}

namespace {

// Width and height of the output for an input, turned or not; a top-down input turns into a
// top-down output.
bool SizesFit(const BITMAPINFOHEADER &in, const BITMAPINFOHEADER &out, bool turned)
{
    // Heights are compared with their signs: Copy and FlipVertical pass positive strides for both
    // buffers, so a 640x480 input must not pair with a 640x-480 output.
    if (!turned)
        return out.biWidth == in.biWidth && out.biHeight == in.biHeight;
    // 640x480 gives 480x640, and 640x-480 gives 480x-640. The negation needs a height other than
    // INT_MIN, so both callers run CheckVideoFrame first.
    const LONG width = in.biHeight < 0 ? -in.biHeight : in.biHeight;
    const LONG height = in.biHeight < 0 ? -in.biWidth : in.biWidth;
    return out.biWidth == width && out.biHeight == height;
}

} // namespace

HRESULT CRotateFilter::CheckTransform(const CMediaType *mtIn, const CMediaType *mtOut)
{
    if (!mtIn || !mtOut)
        return E_POINTER;
    if (!(mtIn->subtype == MEDIASUBTYPE_RGB32) || !(mtOut->subtype == MEDIASUBTYPE_RGB32))
        return VFW_E_TYPE_NOT_ACCEPTED;
    BITMAPINFOHEADER *in = nullptr;
    BITMAPINFOHEADER *out = nullptr;
    // S_FALSE is a success here (a VIDEOINFOHEADER2 block), hence FAILED rather than a comparison
    // with S_OK.
    HRESULT hr = GetBitmapInfoHeader(mtIn, &in);
    if (FAILED(hr))
        return hr;
    hr = GetBitmapInfoHeader(mtOut, &out);
    if (FAILED(hr))
        return hr;
    // The routines move 32-bit pixels: a header that says otherwise would make the row
    // bytes disagree with what they write.
    if (in->biBitCount != 32 || out->biBitCount != 32)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (CheckVideoFrame(mtIn) != S_OK || CheckVideoFrame(mtOut) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The answer holds for the mode of this moment; TransformBuffer tests the fit again for each
    // frame.
    return SizesFit(*in, *out, TurnsFrame(LoadMode())) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CRotateFilter::SetMediaType(PIN_DIRECTION, const CMediaType *)
{
    // The arguments go unused because RecordGeometry reads the current types of both pins itself.
    RecordGeometry();
    return S_OK;
}

void CRotateFilter::RecordGeometry()
{
    // Cleared first, so that each early return below leaves both flags false and TransformBuffer
    // drops frames instead of using the sizes of an earlier connection.
    m_bFitsSameSize = false;
    m_bFitsTurned = false;
    m_Subtype = GUID_NULL;
    if (!m_pInput || !m_pOutput)
        return;
    const CMediaType &inType = m_pInput->CurrentMediaType();
    const CMediaType &outType = m_pOutput->CurrentMediaType();
    BITMAPINFOHEADER *in = nullptr;
    BITMAPINFOHEADER *out = nullptr;
    if (FAILED(GetBitmapInfoHeader(&inType, &in)) || FAILED(GetBitmapInfoHeader(&outType, &out)) ||
        CheckVideoFrame(&inType) != S_OK || CheckVideoFrame(&outType) != S_OK)
        return;
    m_BitCount = in->biBitCount;
    m_Width = in->biWidth;
    m_Height = in->biHeight;
    // The casts lose nothing: CheckVideoFrame has limited the whole frame, and so one row, to what
    // a LONG holds. A row of 640 pixels at 32 bits takes 2560 bytes.
    m_InStride = LONG(BitmapRowBytes(in->biBitCount, in->biWidth));
    m_OutStride = LONG(BitmapRowBytes(out->biBitCount, out->biWidth));
    if (in->biBitCount != 32 || out->biBitCount != 32)
        return;
    m_Subtype = inType.subtype;
    // Set after the sizes and strides they stand for. For 640x480 to 480x640 only the turned flag
    // becomes true.
    m_bFitsSameSize = SizesFit(*in, *out, false);
    m_bFitsTurned = SizesFit(*in, *out, true);
}

bool CRotateFilter::FitsConnection(DWORD mode) const
{
    return TurnsFrame(mode) ? m_bFitsTurned.load() : m_bFitsSameSize.load();
}

HRESULT CRotateFilter::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    // One type is offered, at position 0; the end of the list is reported before the pointer or
    // the connection is looked at.
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    if (!pMediaType)
        return E_POINTER;
    if (!m_pInput)
        return VFW_E_NOT_CONNECTED;
    BITMAPINFOHEADER *bih = nullptr;
    // The header lies in pMediaType's own copy of the format block, so the edits below leave the
    // input pin's type alone.
    HRESULT hr = CopyConnectionType(m_pInput, pMediaType, &bih);
    if (FAILED(hr))
        return hr;

    const DWORD mode = LoadMode();
    if (mode == 1 || mode == 2) {
        // Both values are saved because the first assignment overwrites what the second needs.
        const LONG width = bih->biWidth;
        const LONG height = bih->biHeight;
        bih->biWidth = height < 0 ? -height : height;
        bih->biHeight = height < 0 ? -width : width;
    }
    // BitmapFrameBytes gives -1 for a geometry it cannot count; that becomes 0 and the type is
    // marked variable-sized. 480x640 at 32 bits gives 1,228,800.
    bih->biSizeImage = DWORD(std::max<LONGLONG>(BitmapFrameBytes(*bih), 0));
    pMediaType->SetTemporalCompression(FALSE);
    if (bih->biSizeImage != 0)
        pMediaType->SetSampleSize(bih->biSizeImage);
    else
        pMediaType->SetVariableSize();
    return S_OK;
}

HRESULT CRotateFilter::TransformBuffer(const BYTE *pInput, BYTE *pOutput)
{
    if (!pInput || !pOutput)
        return E_INVALIDARG;
    // Read once, so the test and the switch see the same mode even if SetMode stores another
    // meanwhile.
    const DWORD mode = LoadMode();
    // A mode stored while a frame was on its way may not fit the connected formats: that
    // frame is dropped rather than written beyond its buffer. A mode above 3 has no routine:
    // its frames are dropped rather than delivered unwritten.
    if (mode > 3 || !FitsConnection(mode))
        return S_FALSE;
    switch (mode) {
    case 0: Copy(pInput, pOutput); break;
    case 1: RotateQuarterTurn(pInput, pOutput); break;
    case 2: Transpose(pInput, pOutput); break;
    default: FlipVertical(pInput, pOutput); break;
    }
    return S_OK;
}

void CRotateFilter::Copy(const BYTE *pInput, BYTE *pOutput) const
{
    if (!(m_Subtype == MEDIASUBTYPE_RGB32))
        return;
    const LONG rows = m_Height < 0 ? -m_Height : m_Height;
    // The fit flag demands equal widths at 32 bits, so both strides are equal and CopyRows can
    // move the frame as one block.
    rotate::CopyRows(pInput, m_InStride, pOutput, m_OutStride, rows, std::size_t(m_InStride));
}

void CRotateFilter::FlipVertical(const BYTE *pInput, BYTE *pOutput) const
{
    if (!(m_Subtype == MEDIASUBTYPE_RGB32))
        return;
    const LONG rows = m_Height < 0 ? -m_Height : m_Height;
    // The sign of the height does not matter: reversing the rows in memory flips the picture
    // whichever row is stored first.
    rotate::FlipRows(pInput, m_InStride, pOutput, m_OutStride, rows, std::size_t(m_InStride));
}

void CRotateFilter::RotateQuarterTurn(const BYTE *pInput, BYTE *pOutput) const
{
    // On screen the top-left corner goes to the bottom left, a quarter turn counter-clockwise.
    TurnedRows(pInput, pOutput, true);
}

void CRotateFilter::Transpose(const BYTE *pInput, BYTE *pOutput) const
{
    // On screen the bottom-left and top-right corners stay in place.
    TurnedRows(pInput, pOutput, false);
}

void CRotateFilter::TurnedRows(const BYTE *pInput, BYTE *pOutput, bool reverseInput) const
{
    if (!(m_Subtype == MEDIASUBTYPE_RGB32))
        return;
    const LONG width = m_Width;
    const LONG rows = m_Height < 0 ? -m_Height : m_Height;
    if (width <= 0 || rows <= 0)
        return;
    // Rows are walked from the bottom picture row up on both sides, so a top-down frame
    // turns the same way on screen as a bottom-up one.
    const bool topDown = m_Height < 0;
    const std::ptrdiff_t outStride = std::ptrdiff_t(m_OutStride / 4 * 4);
    const BYTE *in = topDown ? pInput + std::ptrdiff_t(rows - 1) * m_InStride : pInput;
    std::ptrdiff_t inStep = topDown ? -std::ptrdiff_t(m_InStride) : std::ptrdiff_t(m_InStride);
    // The output has width rows of rows pixels each, so its last row has the index width - 1.
    BYTE *out = topDown ? pOutput + std::ptrdiff_t(width - 1) * outStride : pOutput;
    const std::ptrdiff_t outStep = topDown ? -outStride : outStride;
    if (reverseInput) {
        // Output row j, pixel H - 1 - i := input row i, pixel j.
        in += std::ptrdiff_t(rows - 1) * inStep;
        // A bottom-up 3x2 input with a stride of 12 now starts at pInput + 12 and steps by -12, so
        // output row 0 holds pixel 0 of input row 1, then pixel 0 of row 0. For a top-down input
        // the two reversals cancel, and the walk runs forward from pInput.
        inStep = -inStep;
    }
    rotate::TransposePixels(in, inStep, out, outStep, width, rows);
}

HRESULT CRotateFilter::CheckModeChange(DWORD mode)
{
    // While the output is unconnected any value passes. Once 640x480 is connected as 480x640,
    // modes 1 and 2 can replace each other, but 0 and 3 are refused.
    if (m_pOutput && m_pOutput->IsConnected() && !FitsConnection(mode))
        return VFW_E_ALREADY_CONNECTED;
    return S_OK;
}

HRESULT CRotateFilter::SetMode(DWORD mode)
{
    HRESULT hr = CheckModeChange(mode);
    if (FAILED(hr))
        return hr;
    StoreMode(mode);
    return S_OK;
}

HRESULT CRotateFilter::GetMode(DWORD *pMode)
{
    if (!pMode)
        return E_INVALIDARG;
    *pMode = LoadMode();
    return S_OK;
}

HRESULT CRotateFilter::GetClassID(CLSID *pClassID)
{
    return settings_block::GetClassID(pClassID, CLSID_RotateFilter);
}

HRESULT CRotateFilter::IsDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CRotateFilter::Load(IStream *pStm)
{
    if (!pStm)
        return E_POINTER;
    // A stream that ends early holds no settings.
    DWORD mode = 0;
    HRESULT hr = settings_block::ReadBlock(pStm, PersistVersion, &mode, sizeof mode);
    if (FAILED(hr))
        return hr;
    // Tested before it is stored, so a refused stream leaves the mode and the dirty flag as they
    // were.
    hr = CheckModeChange(mode);
    if (FAILED(hr))
        return hr;
    StoreMode(mode);
    m_bDirty = false;
    return S_OK;
}

HRESULT CRotateFilter::Save(IStream *pStm, BOOL fClearDirty)
{
    if (!pStm)
        return E_POINTER;
    HRESULT hr = settings_block::WriteDwords(pStm, {PersistVersion, LoadMode()});
    if (FAILED(hr))
        return hr;
    m_bDirty = !fClearDirty;
    return S_OK;
}

HRESULT CRotateFilter::GetSizeMax(ULONGLONG *pcbSize)
{
    return settings_block::GetSizeMax(pcbSize, PersistSize);
}
