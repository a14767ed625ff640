/*
 * Turns each YUV frame into a two-colour picture by comparing luma with a threshold.
 * TransformBuffer is the centre: under the lock it has CreateRegions build the region table and
 * choose the routines when no table exists, finds new thresholds on the frames that call for it,
 * and converts. Entry 0 of the table is the whole picture; a grid's cells follow it. Setters
 * change the CLetranoSettings base under the same lock, and Load and Save move it as one block. A
 * new region count or an accepted format pair frees the table, and the next frame rebuilds it.
 */
#include "LetranoFilter.h"

#include "LogFile.h"
#include "ModuleServices.h"
#include "SettingsBlock.h"
#include "VideoFormat.h"

#include "com/TaskMem.h"
#include "win32/System.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using namespace com;
using namespace dshow;

namespace {

// Written ahead of the settings and handed to ReadBlock on loading. The block is stored as raw
// bytes, so a new layout of CLetranoSettings needs a new number.
constexpr DWORD PersistVersion = 1;
constexpr ULONG PersistSize = 4 + sizeof(CLetranoSettings);

constexpr DWORD MaxColor = 7;

bool IsOneOf(const GUID &subtype, std::initializer_list<GUID> list)
{
    for (const GUID &g : list)
        if (subtype == g)
            return true;
    return false;
}

template <class T> T Clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// ---- creation ----

void *CLetrano::operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    // A null result makes the new expression skip the constructor and yield null, which
    // CreateInstance reports as E_OUTOFMEMORY. Memory from calloc must go back through free, hence
    // the matching operator delete.
    return std::calloc(1, size);
}

void CLetrano::operator delete(void *p) noexcept
{
    std::free(p);
}

// Checks for SSE2 before allocating, so a processor without it gets the failure code and no
// object. The outer unknown is ignored, and phr may be null.
CUnknown *CLetrano::CreateInstance(IUnknown *, HRESULT *phr)
{
    HRESULT hr = CheckSse2Support();
    if (FAILED(hr)) {
        if (phr)
            *phr = hr;
        return nullptr;
    }
    auto *filter = new (std::nothrow) CLetrano();
    if (phr)
        *phr = filter ? S_OK : E_OUTOFMEMORY;
    return filter;
}

// The defaults pick mode 1, with a 16 by 9 grid ready for mode 2. They are assigned directly, not
// through Store, so a new filter isn't dirty. m_InvertRatio has no setter; after this, Load alone
// changes it.
CLetrano::CLetrano() : CTransformFilterEx("Letrano", CLSID_Letrano)
{
    m_ForegroundColor = 0;
    m_BackgroundColor = 7;
    m_RecalcFrames = 1;
    m_RegionsX = 16;
    m_RegionsY = 9;
    m_AutoInvert = 0;
    m_Sensitivity = 0;
    m_Convergence = 2;
    m_InvertRatio = 1;
    m_Mode = 1;
    m_ThresholdStep = 5;
    m_ThresholdMin = 0;
    m_ThresholdMax = 255;
    m_Threshold = 100;
    m_Delta = 3;
}

CLetrano::~CLetrano()
{
    FreeRegions();
}

HRESULT CLetrano::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_ILetrano)
        return GetInterface(static_cast<ILetrano *>(this), ppv);
    if (riid == win32::IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<win32::ISpecifyPropertyPages *>(this), ppv);
    if (riid == IID_IPersistStream)
        return GetInterface(static_cast<IPersistStream *>(this), ppv);
    return CTransformFilterEx::NonDelegatingQueryInterface(riid, ppv);
}

// On success the caller owns the array and frees it with CoTaskMemFree, as COM requires.
HRESULT CLetrano::GetPages(win32::CAUUID *pPages)
{
    if (!pPages)
        return E_POINTER;
    // Read once, so that the count and the filling agree even if EnableDebugPage runs meanwhile.
    const bool debug = m_bDebugPage != 0;
    pPages->cElems = debug ? 4 : 3;
    pPages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID) * pPages->cElems));
    if (!pPages->pElems)
        return E_OUTOFMEMORY;
    ULONG i = 0;
    pPages->pElems[i++] = CLSID_LetranoGeneralPage;
    pPages->pElems[i++] = CLSID_LetranoAlgorithmPage;
    if (debug)
        pPages->pElems[i++] = CLSID_LetranoDebugPage;
    pPages->pElems[i] = CLSID_LetranoAboutPage;
    return S_OK;
}

// ---- media types ----

namespace {

// Bits a pixel of a FOURCC's layout: 16 packed, 12 planar; 0 for a code without routines.
WORD LayoutBits(DWORD fourCC)
{
    if (fourCC == FOURCC_YUY2 || fourCC == FOURCC_HDYC)
        return 16;
    return IsPlanarFourCC(fourCC) ? 12 : 0;
}

} // namespace

HRESULT CLetrano::CheckInputType(const CMediaType *mtIn)
{
    if (!mtIn)
        return E_POINTER;
    if (!IsOneOf(mtIn->subtype, {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_HDYC, MEDIASUBTYPE_I420, MEDIASUBTYPE_IYUV,
                                 MEDIASUBTYPE_YV12, MEDIASUBTYPE_NV12}))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return CheckVideoFrame(mtIn);
}

bool CLetrano::SelectHistogramBuilder(DWORD inFourCC)
{
    HistogramBuilder builder = HistogramBuilderFor(inFourCC);
    if (!builder)
        return false;
    m_pfnBuildHistogram = builder;
    return true;
}

bool CLetrano::SelectConverter(DWORD inFourCC, DWORD outFourCC)
{
    Converter converter = ConverterFor(inFourCC, outFourCC);
    if (!converter)
        return false;
    m_pfnConvert = converter;
    return true;
}

// More than a query: an accepted pair also becomes the filter's current choice of routines and
// drops the region table.
HRESULT CLetrano::CheckTransform(const CMediaType *mtIn, const CMediaType *mtOut)
{
    if (!mtIn || !mtOut)
        return E_POINTER;
    if (!IsOneOf(mtOut->subtype, {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_HDYC}))
        return VFW_E_TYPE_NOT_ACCEPTED;
    BITMAPINFOHEADER *in = nullptr;
    BITMAPINFOHEADER *out = nullptr;
    HRESULT hr = GetBitmapInfoHeader(mtIn, &in);
    if (FAILED(hr))
        return hr;
    hr = GetBitmapInfoHeader(mtOut, &out);
    if (FAILED(hr))
        return hr;
    if (CheckVideoFrame(mtIn) != S_OK || CheckVideoFrame(mtOut) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The routines walk each frame in the layout of its FOURCC, while the buffers are sized by
    // the header's bit count: the two must agree.
    if (in->biBitCount != LayoutBits(in->biCompression) || out->biBitCount != LayoutBits(out->biCompression))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // TransformBuffer uses the routine pointers and the table under this lock for a whole frame;
    // without it they could change in mid-frame.
    CAutoLock lock(&m_Lock);
    // Every converter pair's input code has a builder, so a refused pair changes nothing.
    if (!ConverterFor(in->biCompression, out->biCompression) || !SelectHistogramBuilder(in->biCompression))
        return VFW_E_TYPE_NOT_ACCEPTED;
    SelectConverter(in->biCompression, out->biCompression);
    FreeRegions();
    return S_OK;
}

HRESULT CLetrano::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (!pMediaType)
        return E_POINTER;
    if (!m_pInput)
        return VFW_E_NOT_CONNECTED;
    BITMAPINFOHEADER *bih = nullptr;
    HRESULT hr = CopyConnectionType(m_pInput, pMediaType, &bih);
    if (FAILED(hr))
        return hr;
    if (iPosition > 1)
        return VFW_S_NO_MORE_ITEMS;

    const bool hdyc = iPosition == 1;
    pMediaType->subtype = hdyc ? MEDIASUBTYPE_HDYC : MEDIASUBTYPE_YUY2;
    // Both outputs are packed at 16 bits a pixel, whereas a planar input's copied header says 12,
    // which CheckTransform would refuse.
    bih->biBitCount = 16;
    bih->biCompression = hdyc ? FOURCC_HDYC : FOURCC_YUY2;
    if (bih->biHeight < 0)
        bih->biHeight = -bih->biHeight;
    // A frame too large to count is proposed without a size, and the output check refuses it.
    const LONGLONG image = BitmapFrameBytes(*bih);
    bih->biSizeImage = image >= 0 && image <= std::numeric_limits<LONG>::max() ? DWORD(image) : 0;
    pMediaType->SetTemporalCompression(FALSE);
    if (bih->biSizeImage != 0)
        pMediaType->SetSampleSize(bih->biSizeImage);
    else
        pMediaType->SetVariableSize();
    return S_OK;
}

// ---- region table ----

void CLetrano::FreeRegions()
{
    // Callers hold m_Lock, apart from the destructor. The null pointer is what tells
    // TransformBuffer to rebuild, and deleting a null table does nothing, so a repeated call is
    // harmless.
    delete[] m_pRegions;
    m_pRegions = nullptr;
    m_nRegions = 0;
}

// Runs inside TransformBuffer's lock when there is no table. A failure leaves none behind, so that
// frame is refused and the next one tries again.
HRESULT CLetrano::CreateRegions()
{
    if (!m_pInput || !m_pOutput)
        return E_POINTER;
    // Copies: the geometry routine reads a 12-bit count as 8 in the block it is given.
    CMediaType inType(m_pInput->CurrentMediaType());
    CMediaType outType(m_pOutput->CurrentMediaType());
    VIDEOFORMATINFO in{};
    HRESULT hr = GetVideoFormatInfo(&inType, &in);
    if (FAILED(hr))
        return hr;
    // Bit 0 of the VIDEOINFOHEADER2 flags means interlaced; two fields a frame double the
    // recalculation period in TransformBuffer.
    m_FieldsPerFrame = 1;
    if (inType.formattype == FORMAT_VideoInfo2 &&
        (reinterpret_cast<const VIDEOINFOHEADER2 *>(inType.pbFormat)->dwInterlaceFlags & 1))
        m_FieldsPerFrame = 2;
    VIDEOFORMATINFO out{};
    hr = GetVideoFormatInfo(&outType, &out);
    if (FAILED(hr))
        return hr;

    // The routines follow the formats really connected: a type accepted by a query alone,
    // or passed downstream by a format change, may have chosen others.
    const DWORD inCode = BitmapHeaderOf(inType)->biCompression;
    const DWORD outCode = BitmapHeaderOf(outType)->biCompression;
    if (!SelectConverter(inCode, outCode) || !SelectHistogramBuilder(inCode))
        return VFW_E_TYPE_NOT_ACCEPTED;

    const LONG W = in.Width;
    const LONG H = in.BitmapHeight;
    const LONG bits = in.BitCount;
    if (W <= 0 || H <= 0 || W > in.BitmapWidth || (bits != 8 && bits != 16))
        return E_INVALIDARG;

    // The column width is the smallest divisor of W, from W / regionsX upwards, that fills whole
    // 16-byte blocks. With W = 1920 and 16 columns asked for, 120 pixels at 16 bits make 15 blocks
    // and fit; at 8 bits they make 7.5, so the search goes on to 128 and gives 15 columns.
    LONG columnWidth = W;
    LONG columns = 1;
    const DWORD regionsX = m_RegionsX ? m_RegionsX : 1;
    const DWORD regionsY = m_RegionsY ? m_RegionsY : 1;
    for (LONG c = LONG(DWORD(W) / regionsX) ? LONG(DWORD(W) / regionsX) : 1; c <= W; ++c) {
        if (W % c == 0 && (LONGLONG(c) * bits) % 128 == 0) {
            columnWidth = c;
            columns = W / c;
            break;
        }
    }
    // Refuses a picture whose own width isn't whole 16-byte blocks, as no divisor of it can be
    // then: W = 100 at 16 bits leaves 64 bits over.
    if ((LONGLONG(columnWidth) * bits) % 128 != 0)
        return E_INVALIDARG;
    // Rows need only an exact division, which r = H gives at the latest. H = 480 with 9 rows asked
    // for starts at 53 and stops at 60, so there are 8 rows.
    LONG rowHeight = H;
    for (LONG r = LONG(DWORD(H) / regionsY) ? LONG(DWORD(H) / regionsY) : 1; r <= H; ++r) {
        if (H % r == 0) {
            rowHeight = r;
            break;
        }
    }
    const LONG rows = H / rowHeight;

    // The converters read and write whole rows with aligned 16-byte steps, two output bytes
    // a pixel: rows must start on 16-byte boundaries, and the output must hold the input's
    // rows, or the conversion would write beyond the output buffer.
    if (in.Stride <= 0 || out.Stride <= 0 || in.Stride % 16 != 0 || out.Stride % 16 != 0 ||
        in.FirstRowOffset % 16 != 0 || out.FirstRowOffset % 16 != 0)
        return E_INVALIDARG;
    if (LONGLONG(W) * 2 > out.Stride || H > out.BitmapHeight)
        return VFW_E_BUFFER_OVERFLOW;
    const LONG outBits = 16;

    const LONGLONG cells = LONGLONG(rows) * columns;
    // A grid of one cell would repeat entry 0, so it gets no entry of its own; 15 by 9 cells take
    // 136 entries.
    const LONGLONG entries = cells > 1 ? cells + 1 : 1;
    if (cells > INT32_MAX - 1 || std::size_t(entries) > SIZE_MAX / sizeof(CLetranoRegion))
        return E_OUTOFMEMORY;
    FreeRegions();
    m_pRegions = new (std::nothrow) CLetranoRegion[std::size_t(entries)];
    if (!m_pRegions)
        return E_OUTOFMEMORY;
    m_nRegions = int(cells);

    // ComputeThreshold begins each search at entry 0's value, so starting from m_Threshold lets a
    // rebuilt table go on from the last threshold.
    m_pRegions[0] = {W, H, in.Stride, in.FirstRowOffset, out.Stride, out.FirstRowOffset, m_Threshold, 0, 0};
    if (cells > 1) {
        // Offsets in 64 bits: each lies inside its frame, whose size a LONG holds.
        CLetranoRegion *cell = m_pRegions + 1;
        // Cells are stored row by row. With 120 by 120 cells, 16 input bits and a stride of 3840,
        // the cell in row 1, column 2 begins 120 * 3840 + 2 * 120 * 2 = 461280 bytes after
        // FirstRowOffset.
        for (LONG r = 0; r < rows; ++r)
            for (LONG c = 0; c < columns; ++c, ++cell)
                *cell = {columnWidth,
                         rowHeight,
                         in.Stride,
                         LONG(in.FirstRowOffset + LONGLONG(r) * rowHeight * in.Stride +
                              LONGLONG(c) * columnWidth * bits / 8),
                         out.Stride,
                         LONG(out.FirstRowOffset + LONGLONG(r) * rowHeight * out.Stride +
                              LONGLONG(c) * columnWidth * outBits / 8),
                         m_Threshold,
                         0,
                         0};
    }
    // A limit beyond the spread's range is the largest spread.
    const LONGLONG limit = LONGLONG(m_Sensitivity) * columnWidth * rowHeight;
    // Sensitivity counts per pixel, so it is scaled by the cell's area: 3 on 120 by 120 cells
    // gives 43200. TransformBuffer compares each cell's spread with this limit.
    m_SpreadLimit = LONG(std::min<LONGLONG>(limit, std::numeric_limits<LONG>::max()));
    return S_OK;
}

// ---- per frame ----

void CLetrano::ComputeThreshold(CLetranoRegion &region, const LONG *histogram)
{
    ThresholdParams params{};
    // Each region starts from the whole picture's threshold, not its own last one; in mode 2 entry
    // 0 still holds its earlier value while the cells are analysed.
    params.start = m_pRegions[0].threshold;
    params.convergence = m_Convergence;
    params.minimum = m_ThresholdMin;
    params.maximum = m_ThresholdMax;
    // In mode 2 the cells aren't asked to decide on inversion one by one.
    params.autoInvert = m_AutoInvert != 0 && m_Mode != 2;
    params.invertRatio = m_InvertRatio;
    const ThresholdResult result = ::ComputeThreshold(histogram, params);
    region.threshold = result.threshold;
    region.inverted = result.inverted ? 1 : 0;
    if (m_bDumpRequested)
        DumpHistogram(region, histogram);
}

void CLetrano::ComputeHistogramSpread(CLetranoRegion &region, const LONG *histogram)
{
    region.spread = ::ComputeHistogramSpread(histogram, region.threshold);
}

// Measures one region. Spread needs the threshold, so it comes second, and only when a frame
// histogram is passed; the whole-picture pass gives null. The local histogram isn't cleared here,
// so the builder has to set every level.
void CLetrano::AnalyzeRegion(CLetranoRegion &region, const BYTE *pInput, LONG *frameHistogram)
{
    alignas(16) LONG histogram[HistogramLevels];
    m_pfnBuildHistogram(region, pInput + region.inOffset, histogram, m_Delta);
    ComputeThreshold(region, histogram);
    if (frameHistogram) {
        ComputeHistogramSpread(region, histogram);
        ::AddHistogram(frameHistogram, histogram);
    }
}

void CLetrano::Convert(const CLetranoRegion &region, const BYTE *pInput, BYTE *pOutput)
{
    m_pfnConvert(region, pInput + region.inOffset, pOutput + region.outOffset, m_ForegroundColor,
                 m_BackgroundColor);
}

// Reached from ComputeThreshold within a frame, so the same thread takes the lock a second time,
// which a Windows critical section allows. A missing desktop folder or a log that throws
// CHResultException on opening drops the dump without failing the frame.
void CLetrano::DumpHistogram(const CLetranoRegion &region, const LONG *histogram)
{
    static constexpr const WCHAR *MinLine =
        u"-------- Threshold Min -----------------------------------------------------------------------";
    static constexpr const WCHAR *CurrentLine =
        u"-------- Current Threshold -------------------------------------------------------------------";
    static constexpr const WCHAR *MaxLine =
        u"-------- Threshold Max -----------------------------------------------------------------------";

    CAutoLock lock(&m_Lock);
    win32::WCHAR desktop[win32::MAX_PATH];
    if (!win32::SHGetSpecialFolderPathW(nullptr, desktop, win32::CSIDL_DESKTOPDIRECTORY, FALSE))
        return;
    std::unique_ptr<CLogFile> log;
    try {
        log = std::make_unique<CLogFile>(desktop);
    } catch (const CHResultException &) {
        return;
    }

    // The fullest level sets the scale of 100 strokes: with a largest count of 200, a count of 50
    // draws 25. Only counts above zero are divided, so largest is never zero there.
    LONG largest = 0;
    for (int i = 0; i < HistogramLevels; ++i)
        if (histogram[i] > largest)
            largest = histogram[i];
    for (int i = 0; i < HistogramLevels; ++i) {
        // The minimum's line goes before its level and the other two after theirs, so the allowed
        // range lies between the outer lines.
        if (i == m_ThresholdMin)
            log->Printf(MinLine);
        const LONG count = histogram[i];
        if (count > 0) {
            const std::u16string bar(std::size_t(LONGLONG(count) * 100 / largest), u'|');
            log->Printf(u"%3u: %8d %s", unsigned(i), count, bar.c_str());
        } else {
            log->Printf(u"%3u: %8d", unsigned(i), count);
        }
        if (i == region.threshold)
            log->Printf(CurrentLine);
        if (i == m_ThresholdMax)
            log->Printf(MaxLine);
    }
    log->Printf(u"\nAverage histogram duration: %I64dns", m_HistogramStopwatch.GetAverageNs());
    log->Printf(u"Average transform duration: %I64dns", m_TransformStopwatch.GetAverageNs());
}

// Takes one frame from analysis to conversion under the lock, so a locking setter can't change a
// value halfway through.
HRESULT CLetrano::TransformBuffer(const BYTE *pInput, BYTE *pOutput)
{
    if (!pInput || !pOutput)
        return E_INVALIDARG;
    CAutoLock lock(&m_Lock);
    if (!m_pRegions) {
        HRESULT hr = CreateRegions();
        if (FAILED(hr))
            return hr;
    }
    CLetranoRegion &whole = m_pRegions[0];

    if (m_Mode == 0) {
        whole.threshold = m_Threshold;
        Convert(whole, pInput, pOutput);
    } else {
        // With 5 frames and interlaced video the period is 10 calls.
        const DWORD period = m_RecalcFrames * DWORD(m_FieldsPerFrame);
        const DWORD k = m_FrameCounter;
        // Using >= also covers a period shortened below the counter: at 7 with a new period of 3,
        // 8 >= 3 returns it to 0.
        m_FrameCounter = k + 1 >= period ? 0 : k + 1;
        // Rebuilding the table doesn't reset the counter: until the next recalculation new entries
        // use the threshold CreateRegions gave them.
        const bool recalculate = k == 0;

        // A one-cell grid has no cell entries behind entry 0, so it takes the whole-picture path.
        if (m_Mode == 2 && m_nRegions > 1) {
            CLetranoRegion *cells = m_pRegions + 1;
            if (recalculate) {
                // Cleared first because the cells add to it. They tile the picture exactly, so
                // their sum stands for the whole picture without a second walk over the pixels.
                alignas(16) LONG frameHistogram[HistogramLevels] = {};
                for (int i = 0; i < m_nRegions; ++i)
                    AnalyzeRegion(cells[i], pInput, frameHistogram);
                // Cleared before the summed histogram is judged, so that one isn't dumped.
                m_bDumpRequested = 0;
                ComputeThreshold(whole, frameHistogram);
                // Needs its own loop, as whole.threshold is known only after all cells are
                // measured. A cell with too little spread borrows the picture's threshold in place
                // of its own.
                for (int i = 0; i < m_nRegions; ++i)
                    if (cells[i].spread < m_SpreadLimit)
                        cells[i].threshold = whole.threshold;
            }
            for (int i = 0; i < m_nRegions; ++i)
                Convert(cells[i], pInput, pOutput);
        } else {
            if (recalculate) {
                m_HistogramStopwatch.Start();
                AnalyzeRegion(whole, pInput, nullptr);
                m_HistogramStopwatch.Stop();
                m_bDumpRequested = 0;
            }
            m_TransformStopwatch.Start();
            Convert(whole, pInput, pOutput);
            m_TransformStopwatch.Stop();
        }
        // Written without Store, so automatic changes don't mark the filter dirty. A later switch
        // to manual mode goes on from this value.
        m_Threshold = whole.threshold;
    }

    // With this flag set, the next frame builds its table afresh from the connection types then in
    // force.
    if (m_bStampNextSample)
        FreeRegions();
    return S_OK;
}

// ---- ILetrano ----

template <class T> void CLetrano::Store(T &field, T value)
{
    if (field != value)
        m_bDirty = true;
    field = value;
}

#define LETRANO_GETTER(name, field)                                                                                    \
    HRESULT CLetrano::name(DWORD *pValue)                                                                              \
    {                                                                                                                  \
        CAutoLock lock(&m_Lock);                                                                                       \
        if (!pValue)                                                                                                   \
            return E_POINTER;                                                                                          \
        *pValue = DWORD(field);                                                                                        \
        return S_OK;                                                                                                   \
    }

// One unsigned comparison tests both bounds, since a value below lo wraps to a huge one. For 1 to
// 50, 0 becomes 4294967295 > 49 and is refused, 50 becomes 49 and passes, 51 becomes 50 and is
// refused.
#define LETRANO_SETTER(name, field, lo, hi)                                                                            \
    HRESULT CLetrano::name(DWORD value)                                                                                \
    {                                                                                                                  \
        CAutoLock lock(&m_Lock);                                                                                       \
        if (value - DWORD(lo) > DWORD(hi) - DWORD(lo))                                                                 \
            return E_INVALIDARG;                                                                                       \
        Store(field, decltype(field)(value));                                                                          \
        return S_OK;                                                                                                   \
    }

HRESULT CLetrano::EnableDebugPage(BOOLEAN bEnable)
{
    // Shows in the next GetPages; the flag is no part of the saved settings and doesn't mark the
    // filter dirty.
    m_bDebugPage = bEnable ? 1 : 0;
    return S_OK;
}

LETRANO_SETTER(SetSensitivity, m_Sensitivity, 0, 255)
LETRANO_GETTER(GetSensitivity, m_Sensitivity)
LETRANO_SETTER(SetConvergence, m_Convergence, 1, 50)
LETRANO_GETTER(GetConvergence, m_Convergence)
LETRANO_GETTER(GetRegionsX, m_RegionsX)
LETRANO_GETTER(GetRegionsY, m_RegionsY)
LETRANO_SETTER(SetThresholdMin, m_ThresholdMin, 0, 255)
LETRANO_GETTER(GetThresholdMin, m_ThresholdMin)
LETRANO_SETTER(SetThresholdMax, m_ThresholdMax, 0, 255)
LETRANO_GETTER(GetThresholdMax, m_ThresholdMax)
LETRANO_SETTER(SetThresholdStep, m_ThresholdStep, 1, 10)
LETRANO_GETTER(GetThresholdStep, m_ThresholdStep)
LETRANO_SETTER(SetForegroundColor, m_ForegroundColor, 0, MaxColor)
LETRANO_GETTER(GetForegroundColor, m_ForegroundColor)
LETRANO_SETTER(SetBackgroundColor, m_BackgroundColor, 0, MaxColor)
LETRANO_GETTER(GetBackgroundColor, m_BackgroundColor)
LETRANO_GETTER(GetMode, m_Mode)
LETRANO_SETTER(SetDelta, m_Delta, 1, 64)
LETRANO_GETTER(GetDelta, m_Delta)
LETRANO_SETTER(SetFrames, m_RecalcFrames, 1, 60)
LETRANO_GETTER(GetFrames, m_RecalcFrames)

HRESULT CLetrano::SetRegionsX(DWORD value)
{
    CAutoLock lock(&m_Lock);
    if (value < 1 || value > 160)
        return E_INVALIDARG;
    Store(m_RegionsX, value);
    // The cell geometry depends on this count, so the table goes even if the value is the same.
    // The count is a request: CreateRegions may settle on another number of columns.
    FreeRegions();
    return S_OK;
}

HRESULT CLetrano::SetRegionsY(DWORD value)
{
    CAutoLock lock(&m_Lock);
    if (value < 1 || value > 90)
        return E_INVALIDARG;
    Store(m_RegionsY, value);
    FreeRegions();
    return S_OK;
}

HRESULT CLetrano::SetAutoInvert(BOOLEAN value)
{
    CAutoLock lock(&m_Lock);
    // Kept as given, not reduced to 0 or 1; ComputeThreshold tests for nonzero.
    Store(m_AutoInvert, value);
    return S_OK;
}

HRESULT CLetrano::GetAutoInvert(BOOLEAN *pValue)
{
    CAutoLock lock(&m_Lock);
    if (!pValue)
        return E_POINTER;
    *pValue = m_AutoInvert;
    return S_OK;
}

HRESULT CLetrano::SetMode(DWORD value)
{
    CAutoLock lock(&m_Lock);
    if (value > 2)
        return E_INVALIDARG;
    // A success code, so FAILED doesn't catch it, but it tells the caller that nothing changed.
    if (LONG(value) == m_Mode)
        return S_FALSE;
    Store(m_Mode, LONG(value));
    return S_OK;
}

// Every step switches the filter to manual mode first.
HRESULT CLetrano::StepThreshold(bool up)
{
    CAutoLock lock(&m_Lock);
    // SetMode takes the lock again, which the same thread may do. The switch stays even if the
    // step then returns E_FAIL.
    static_cast<ILetrano *>(this)->SetMode(0);
    const LONG limit = up ? m_ThresholdMax : m_ThresholdMin;
    // A loaded step is kept as it was stored: the sum is made in 64 bits.
    const LONGLONG step = LONGLONG(LONG(m_ThresholdStep));
    const LONGLONG wide = std::clamp<LONGLONG>(up ? LONGLONG(m_Threshold) + step : LONGLONG(m_Threshold) - step,
                                               std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max());
    // From 253 a step of 5 up with a maximum of 255 stops at 255 and returns S_FALSE; a further
    // step finds nothing to move and returns E_FAIL. From 100 it gives 105 and S_OK.
    const LONG candidate = (up ? wide > limit : wide < limit) ? limit : LONG(wide);
    if (candidate == m_Threshold)
        return E_FAIL;
    Store(m_Threshold, candidate);
    return candidate == limit ? S_FALSE : S_OK;
}

HRESULT CLetrano::IncreaseThreshold()
{
    return StepThreshold(true);
}

HRESULT CLetrano::DecreaseThreshold()
{
    return StepThreshold(false);
}

HRESULT CLetrano::ResetColors()
{
    CAutoLock lock(&m_Lock);
    // The same values as in the constructor; change them together.
    Store(m_ForegroundColor, DWORD(0));
    Store(m_BackgroundColor, DWORD(7));
    return S_OK;
}

HRESULT CLetrano::SwapColors()
{
    CAutoLock lock(&m_Lock);
    const DWORD fg = m_ForegroundColor;
    Store(m_ForegroundColor, m_BackgroundColor);
    Store(m_BackgroundColor, fg);
    return S_OK;
}

HRESULT CLetrano::NextForegroundColor()
{
    CAutoLock lock(&m_Lock);
    DWORD fg = m_ForegroundColor;
    // Skips the background's index, as equal colours would hide the picture: from 6 with
    // background 7, 7 is passed over and 0 chosen. One index is excluded, so two turns are enough.
    do
        fg = (fg + 1) % 8;
    while (fg == m_BackgroundColor);
    Store(m_ForegroundColor, fg);
    return S_OK;
}

HRESULT CLetrano::NextBackgroundColor()
{
    CAutoLock lock(&m_Lock);
    DWORD bg = m_BackgroundColor;
    // From 7 with foreground 0, 0 is skipped and 1 chosen.
    do
        bg = (bg + 1) % 8;
    while (bg == m_ForegroundColor);
    Store(m_BackgroundColor, bg);
    return S_OK;
}

HRESULT CLetrano::RequestHistogramDump()
{
    // Other modes ignore the request and still return S_OK. The dump itself waits for the next
    // recalculated frame.
    if (m_Mode == 1)
        m_bDumpRequested = 1;
    return S_OK;
}

// ---- IPersistStream ----

HRESULT CLetrano::GetClassID(CLSID *pClassID)
{
    return settings_block::GetClassID(pClassID, CLSID_Letrano);
}

HRESULT CLetrano::IsDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CLetrano::Load(IStream *pStm)
{
    if (!pStm)
        return E_POINTER;
    CAutoLock lock(&m_Lock);
    // Read whole before anything changes: a short or failing stream keeps the settings.
    CLetranoSettings s;
    HRESULT hr = settings_block::ReadBlock(pStm, PersistVersion, &s, sizeof s);
    if (FAILED(hr))
        return hr;

    // Stored values bypass the setters, so ranges are enforced here too.
    s.m_Mode = Clamp<LONG>(s.m_Mode, 0, 2);
    s.m_ThresholdMin = Clamp<LONG>(s.m_ThresholdMin, 0, 255);
    s.m_ThresholdMax = Clamp<LONG>(s.m_ThresholdMax, 0, 255);
    // Comes after both limits are clamped. With a stored minimum of 200 above a maximum of 100,
    // 150 is raised to 200 and then cut to 100: the maximum wins.
    if (s.m_Threshold < s.m_ThresholdMin)
        s.m_Threshold = s.m_ThresholdMin;
    if (s.m_Threshold > s.m_ThresholdMax)
        s.m_Threshold = s.m_ThresholdMax;
    if (s.m_ForegroundColor > MaxColor)
        s.m_ForegroundColor = MaxColor;
    if (s.m_BackgroundColor > MaxColor)
        s.m_BackgroundColor = MaxColor;
    s.m_RegionsX = Clamp<DWORD>(s.m_RegionsX, 1, 160);
    s.m_RegionsY = Clamp<DWORD>(s.m_RegionsY, 1, 90);
    if (s.m_InvertRatio < 1)
        s.m_InvertRatio = 1;
    s.m_Delta = Clamp<LONG>(s.m_Delta, 1, 64);
    s.m_RecalcFrames = Clamp<DWORD>(s.m_RecalcFrames, 1, 60);
    if (s.m_Convergence < 1)
        s.m_Convergence = 1;
    // Replaces the settings base in one assignment under the lock, so a frame sees either the old
    // set or the new one.
    static_cast<CLetranoSettings &>(*this) = s;
    m_bDirty = false;
    return S_OK;
}

HRESULT CLetrano::Save(IStream *pStm, BOOL fClearDirty)
{
    if (!pStm)
        return E_POINTER;
    CAutoLock lock(&m_Lock);
    // The reference covers just the settings base, so the raw write leaves out the filter's
    // pointers, counters and routines.
    const CLetranoSettings &s = *this;
    HRESULT hr = settings_block::WriteDwords(pStm, {PersistVersion});
    if (SUCCEEDED(hr))
        hr = settings_block::WriteExactly(pStm, &s, sizeof s);
    if (FAILED(hr))
        return hr;
    m_bDirty = !fClearDirty;
    return S_OK;
}

HRESULT CLetrano::GetSizeMax(ULONGLONG *pcbSize)
{
    // The stream's size is fixed, version and block together: 4 + 60 = 64 bytes.
    return settings_block::GetSizeMax(pcbSize, PersistSize);
}
