/*
 * Turns one picture file into a run of identical video samples and saves the settings that
 * reproduce it. Load on the filter has the stream build a DIB section and a matching media type;
 * the pin offers that type, sizes its buffer from the connected one, and the worker thread copies
 * the picture into each sample. The state lock covers the file name and loading, while
 * m_cSharedState covers the picture, frame length and sample clock, so a new picture can replace
 * the old one between two samples. A saved block holds the version, the rate and the file name,
 * not the picture.
 */
#include "StillSourceFilter.h"

#include "SettingsBlock.h"

#include "com/TaskMem.h"
#include "win32/Error.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace com;
using namespace dshow;
using settings_block::ReadExactly;
using settings_block::WriteExactly;

namespace {

constexpr DWORD PersistVersion = 1;
constexpr DWORD MaxFrameRate = 30;
constexpr REFERENCE_TIME UnitsPerSecond = 10000000;
// Longest name a saved block may carry: a path of 32767 characters and its null.
constexpr DWORD MaxNameBytes = 2 * 32768;

// Two types for the same samples: all alike but the frame duration.
bool SameLayout(const CMediaType &a, const CMediaType &b)
{
    // Both sample size fields count, since the buffer was sized for the connected type.
    if (!(a.majortype == b.majortype) || !(a.subtype == b.subtype) || !(a.formattype == b.formattype) ||
        a.bFixedSizeSamples != b.bFixedSizeSamples || a.lSampleSize != b.lSampleSize || a.cbFormat != b.cbFormat)
        return false;
    // Formats too short for a VIDEOINFOHEADER are compared whole, and two empty ones are equal. A
    // long enough format with a null pointer on either side never matches.
    if (a.cbFormat < sizeof(VIDEOINFOHEADER) || !a.pbFormat || !b.pbFormat)
        return a.cbFormat == 0 || (a.pbFormat && b.pbFormat && std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0);
    const std::size_t avg = offsetof(VIDEOINFOHEADER, AvgTimePerFrame);
    // The comparison steps over the 8 bytes of AvgTimePerFrame: bytes 0 to 39 and then from 48 to
    // the end, which takes in the bitmap header and any colour table. A picture loaded after a
    // rate change can thus still suit the connection.
    return std::memcmp(a.pbFormat, b.pbFormat, avg) == 0 &&
           std::memcmp(a.pbFormat + avg + 8, b.pbFormat + avg + 8, a.cbFormat - avg - 8) == 0;
}

// Counts characters without the null. A null pointer gives 0, so GetSizeMax may call this before
// it tests m_pFileName.
std::size_t NameLength(const WCHAR *name)
{
    std::size_t n = 0;
    while (name && name[n])
        ++n;
    return n;
}

} // namespace

// ---- CStillStream ----

CStillStream::CStillStream(HRESULT *phr, CStillSourceFilter *pParent)
    : CSourceStream("Still Stream", phr, pParent, u"Still Stream")
{
    win32::GdiplusStartupInput input;
    // A token of 0 records that the startup failed, and the destructor then skips the shutdown.
    if (win32::GdiplusStartup(&m_GdiplusToken, &input, nullptr) != win32::Ok)
        m_GdiplusToken = 0;
}

CStillStream::~CStillStream()
{
    // The worker ends before the picture goes (the base would end it only afterwards).
    EndWorker();
    m_MediaType.Clear();
    // Destroyed by hand because the member's own destructor runs only after this body, when the
    // picture library is already shut down.
    m_Dib.Destroy();
    if (m_GdiplusToken)
        win32::GdiplusShutdown(m_GdiplusToken);
}

HRESULT CStillStream::SetFrameRate(DWORD fps)
{
    CAutoLock lock(&m_cSharedState);
    // The rate stays fixed while samples flow, so the time stamps of one run are evenly spaced.
    if (!m_pFilter->IsStopped())
        return VFW_E_WRONG_STATE;
    if (fps > MaxFrameRate)
        fps = MaxFrameRate;
    // Length of a frame in 100 ns units, rounded down: 30 fps gives 333333, 10 fps gives 1000000.
    // 0 stands for no time stamps and also avoids the division.
    m_rtFrameLength = fps == 0 ? 0 : UnitsPerSecond / fps;
    return S_OK;
}

DWORD CStillStream::GetFrameRate()
{
    CAutoLock lock(&m_cSharedState);
    // Rounding down the length can only raise this quotient, so the whole rate comes back:
    // 10000000 / 333333 is just over 30 and is cut to 30.
    return m_rtFrameLength == 0 ? 0 : DWORD(UnitsPerSecond / m_rtFrameLength);
}

// Load on the filter calls this with the state lock held, which keeps the lock order. The stream
// lock is held through the decoding, so FillBuffer waits until the load ends.
HRESULT CStillStream::LoadFile(LPCWSTR pFileName)
{
    CAutoLock lock(&m_cSharedState);
    // The new picture is made aside: any failure leaves the current one and its type.
    CDIBSection dib;
    HRESULT hr = dib.LoadFromFile(pFileName);
    if (FAILED(hr))
        return hr;
    // The first call asks only for the size, as the colour table's length depends on the bit
    // depth; the second fills the format block in place.
    win32::UINT infoSize = 0;
    hr = dib.GetBitmapInfo(nullptr, &infoSize);
    if (FAILED(hr))
        return hr;
    CMediaType mt;
    BYTE *format = mt.AllocFormatBuffer(ULONG(offsetof(VIDEOINFOHEADER, bmiHeader) + infoSize));
    if (!format)
        return E_OUTOFMEMORY;
    auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(format);
    // Fixed values here matter to SameLayout, which compares these fields byte by byte.
    vih->rcSource = RECT{0, 0, 0, 0};
    vih->rcTarget = RECT{0, 0, 0, 0};
    vih->dwBitRate = 0;
    vih->dwBitErrorRate = 0;
    vih->AvgTimePerFrame = m_rtFrameLength;
    hr = dib.GetBitmapInfo(reinterpret_cast<win32::BITMAPINFO *>(format + offsetof(VIDEOINFOHEADER, bmiHeader)),
                           &infoSize);
    if (FAILED(hr))
        return hr;
    const auto *header = reinterpret_cast<const dshow::BITMAPINFOHEADER *>(format + offsetof(VIDEOINFOHEADER, bmiHeader));
    mt.SetType(&MEDIATYPE_Video);
    const GUID subtype = GetBitmapSubtype(header);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    mt.SetTemporalCompression(FALSE);
    if (header->biSizeImage != 0)
        mt.SetSampleSize(header->biSizeImage);
    else
        mt.SetVariableSize();
    // Samples of another layout would not fit the connection.
    if (IsConnected() && !SameLayout(mt, CurrentMediaType()))
        return VFW_E_ALREADY_CONNECTED;
    // Nothing after this point can fail, so picture and type change together. The old picture
    // leaves in dib and is freed on return.
    m_Dib.Swap(dib);
    // Swapping the plain base structures hands over the format pointers without a copy or an
    // allocation; mt then frees the old format block.
    std::swap(static_cast<AM_MEDIA_TYPE &>(m_MediaType), static_cast<AM_MEDIA_TYPE &>(mt));
    return S_OK;
}

HRESULT CStillStream::GetMediaType(CMediaType *pMediaType)
{
    if (!pMediaType)
        return E_POINTER;
    // The state lock is enough to keep the type still, because Load holds it while LoadFile
    // replaces m_MediaType.
    CAutoLock lock(m_pFilter->pStateLock());
    // A null major type means that no picture has been loaded yet, so there is nothing to offer.
    if (m_MediaType.majortype == GUID_NULL)
        return VFW_E_WRONG_STATE;
    return pMediaType->Set(m_MediaType);
}

HRESULT CStillStream::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pRequest)
{
    if (!pAlloc || !pRequest)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    // The size comes from the connected type, not from m_Dib; LoadFile lets in only pictures of
    // that same layout while connected.
    const dshow::BITMAPINFOHEADER *header = BitmapHeaderOf(CurrentMediaType());
    if (!header)
        return VFW_E_INVALIDMEDIATYPE;
    pRequest->cBuffers = 1;
    pRequest->cbBuffer = LONG(header->biSizeImage);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pRequest, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may settle for less than was asked, and a smaller buffer would cut the picture
    // short.
    return actual.cbBuffer < pRequest->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CStillStream::FillBuffer(IMediaSample *pSample)
{
    if (!pSample)
        return E_INVALIDARG;
    BYTE *data = nullptr;
    HRESULT hr = pSample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    // Held across the size query and the copy, so LoadFile cannot swap the picture away while its
    // bits are being read.
    CAutoLock lock(&m_cSharedState);
    // 0 when no picture is loaded. The count is then cut to the sample's buffer: 230400 picture
    // bytes into room for 200000 copy 200000.
    std::size_t bytes = m_Dib.ImageSize();
    const LONG room = pSample->GetSize();
    if (room < 0)
        bytes = 0;
    else if (bytes > std::size_t(room))
        bytes = std::size_t(room);
    if (bytes && m_Dib.Bits())
        std::memcpy(data, m_Dib.Bits(), bytes);
    pSample->SetActualDataLength(LONG(bytes));
    if (m_rtFrameLength != 0) {
        // Each sample starts where the last one stopped: at 10 fps the first runs from 0 to
        // 1000000, the second from 1000000 to 2000000.
        REFERENCE_TIME start = m_rtSampleTime;
        m_rtSampleTime += m_rtFrameLength;
        REFERENCE_TIME stop = m_rtSampleTime;
        pSample->SetTime(&start, &stop);
    } else {
        // Clears the times explicitly, since samples are reused by the allocator.
        pSample->SetTime(nullptr, nullptr);
    }
    // Every sample carries the whole picture and depends on no earlier one.
    pSample->SetSyncPoint(TRUE);
    return S_OK;
}

HRESULT CStillStream::OnThreadCreate()
{
    CAutoLock lock(&m_cSharedState);
    // A new worker thread starts its time stamps at zero again.
    m_rtSampleTime = 0;
    return S_OK;
}

HRESULT CStillStream::Notify(IBaseFilter *, Quality)
{
    // Quality messages are accepted and ignored; the rate is not adapted to a slow renderer.
    return S_OK;
}

// ---- CStillSourceFilter ----

CUnknown *CStillSourceFilter::CreateInstance(IUnknown *, HRESULT *phr)
{
    HRESULT hr = S_OK;
    auto *filter = new (std::nothrow) CStillSourceFilter(&hr);
    if (!filter || FAILED(hr)) {
        delete filter;
        if (phr)
            *phr = E_OUTOFMEMORY;
        return nullptr;
    }
    return filter;
}

CStillSourceFilter::CStillSourceFilter(HRESULT *phr)
    : CSource("Still Source Filter", nullptr, CLSID_StillSourceFilter, phr)
{
    CAutoLock lock(pStateLock());
    // The base constructor adds the stream to the filter's pins, and CSource deletes it, so the
    // destructor here frees only the name.
    m_pStream = new (std::nothrow) CStillStream(phr, this);
    if (!m_pStream && phr)
        *phr = E_OUTOFMEMORY;
}

CStillSourceFilter::~CStillSourceFilter()
{
    delete[] m_pFileName;
}

HRESULT CStillSourceFilter::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    // The casts matter: each interface is a separate base with its own pointer value.
    if (riid == IID_IStillSourceFilter)
        return GetInterface(static_cast<IStillSourceFilter *>(this), ppv);
    if (riid == IID_IFileSourceFilter)
        return GetInterface(static_cast<IFileSourceFilter *>(this), ppv);
    if (riid == win32::IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<win32::ISpecifyPropertyPages *>(this), ppv);
    if (riid == IID_IPersistStream)
        return GetInterface(static_cast<IPersistStream *>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CStillSourceFilter::SetFrameRate(DWORD fps)
{
    HRESULT hr = m_pStream->SetFrameRate(fps);
    if (FAILED(hr))
        return hr;
    m_bDirty = TRUE;
    return S_OK;
}

HRESULT CStillSourceFilter::GetFrameRate(DWORD *pFps)
{
    if (!pFps)
        return E_INVALIDARG;
    *pFps = m_pStream->GetFrameRate();
    return S_OK;
}

HRESULT CStillSourceFilter::SetFileName(LPCWSTR pFileName)
{
    const std::size_t n = NameLength(pFileName);
    // Copied before the old name is deleted, so a failed allocation keeps the old name.
    auto *copy = new (std::nothrow) WCHAR[n + 1];
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, pFileName, (n + 1) * sizeof(WCHAR));
    delete[] m_pFileName;
    m_pFileName = copy;
    return S_OK;
}

HRESULT CStillSourceFilter::Load(LPCWSTR pszFileName, const AM_MEDIA_TYPE *)
{
    if (!pszFileName)
        return E_POINTER;
    CAutoLock lock(pStateLock());
    HRESULT hr = m_pStream->LoadFile(pszFileName);
    if (FAILED(hr))
        return hr;
    hr = SetFileName(pszFileName);
    if (FAILED(hr))
        return hr;
    m_bDirty = TRUE;
    return S_OK;
}

HRESULT CStillSourceFilter::GetCurFile(LPWSTR *ppszFileName, AM_MEDIA_TYPE *pmt)
{
    if (!ppszFileName)
        return E_POINTER;
    CAutoLock lock(pStateLock());
    *ppszFileName = nullptr;
    if (m_pFileName) {
        const std::size_t n = NameLength(m_pFileName);
        // The caller frees this copy with CoTaskMemFree, so it must come from the COM task
        // allocator, unlike m_pFileName.
        auto *copy = static_cast<WCHAR *>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
        if (!copy)
            return E_OUTOFMEMORY;
        std::memcpy(copy, m_pFileName, (n + 1) * sizeof(WCHAR));
        *ppszFileName = copy;
    }
    if (pmt) {
        CMediaType mt;
        HRESULT hr = m_pStream->GetMediaType(&mt);
        if (FAILED(hr))
            return hr;
        return CopyMediaType(pmt, &mt);
    }
    return S_OK;
}

HRESULT CStillSourceFilter::GetPages(win32::CAUUID *pPages)
{
    if (!pPages)
        return E_INVALIDARG;
    // The count stays 0 until the array is filled, so a failed allocation leaves an empty list.
    pPages->cElems = 0;
    pPages->pElems = static_cast<GUID *>(CoTaskMemAlloc(2 * sizeof(GUID)));
    if (!pPages->pElems)
        return E_OUTOFMEMORY;
    pPages->pElems[0] = CLSID_StillSourceGeneralPage;
    pPages->pElems[1] = CLSID_StillSourceAboutPage;
    pPages->cElems = 2;
    return S_OK;
}

HRESULT CStillSourceFilter::GetClassID(CLSID *pClsID)
{
    return CSource::GetClassID(pClsID);
}

HRESULT CStillSourceFilter::IsDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CStillSourceFilter::Load(IStream *pStm)
{
    if (!pStm)
        return E_POINTER;
    HRESULT hr = settings_block::ReadVersion(pStm, PersistVersion);
    if (FAILED(hr))
        return hr;
    DWORD fps = 0;
    DWORD nameBytes = 0;
    hr = ReadExactly(pStm, &fps, sizeof fps);
    if (SUCCEEDED(hr))
        hr = ReadExactly(pStm, &nameBytes, sizeof nameBytes);
    if (FAILED(hr))
        return hr;
    // The name: UTF-16 with its null; a length that cannot be one is no settings block.
    std::vector<WCHAR> name;
    if (nameBytes != 0) {
        // The smallest name is one character and its null, 4 bytes. The upper limit bounds the
        // allocation that a damaged block could ask for.
        if (nameBytes % 2 != 0 || nameBytes < 4 || nameBytes > MaxNameBytes)
            return VFW_E_INVALID_FILE_FORMAT;
        name.resize(nameBytes / 2);
        hr = ReadExactly(pStm, name.data(), nameBytes);
        if (FAILED(hr))
            return hr;
        // The only null must be the last character: 12 bytes give 6 characters, so the length has
        // to be 5.
        if (name.back() != 0 || NameLength(name.data()) != name.size() - 1)
            return VFW_E_INVALID_FILE_FORMAT;
    }
    const DWORD previousFps = m_pStream->GetFrameRate();
    // The rate goes first because LoadFile writes the frame length into the media type. It is also
    // refused unless stopped, before the picture is touched.
    hr = m_pStream->SetFrameRate(fps);
    if (FAILED(hr))
        return hr;
    // A block saved before any picture was loaded: the frame rate alone.
    if (!name.empty()) {
        hr = Load(name.data(), nullptr);
        if (FAILED(hr)) {
            m_pStream->SetFrameRate(previousFps); // the block loses nothing it could not load
            return hr;
        }
    }
    // Comes last, since loading the file has just set the flag.
    m_bDirty = FALSE;
    return S_OK;
}

HRESULT CStillSourceFilter::Save(IStream *pStm, BOOL fClearDirty)
{
    if (!pStm)
        return E_POINTER;
    std::u16string name;
    bool hasName = false;
    {
        // The name is copied under the lock, so the lock is not held during the stream writes.
        CAutoLock lock(pStateLock());
        hasName = m_pFileName != nullptr;
        if (hasName)
            name = m_pFileName;
    }
    const DWORD fps = m_pStream->GetFrameRate();
    // Counts the null too: "a.bmp" takes 12 bytes. 0 marks a block without a name, which Load
    // accepts.
    const DWORD nameBytes = hasName ? DWORD(2 * name.size() + 2) : 0;
    const DWORD head[3] = {PersistVersion, fps, nameBytes};
    HRESULT hr = WriteExactly(pStm, head, sizeof head);
    if (SUCCEEDED(hr) && nameBytes)
        hr = WriteExactly(pStm, name.c_str(), nameBytes);
    if (FAILED(hr))
        return hr;
    m_bDirty = !fClearDirty;
    return S_OK;
}

HRESULT CStillSourceFilter::GetSizeMax(ULONGLONG *pcbSize)
{
    if (!pcbSize)
        return E_POINTER;
    CAutoLock lock(pStateLock());
    // Must match what Save writes: 12 bytes of head, then the name with its null. "a.bmp" gives 8
    // + 10 + 6 = 24.
    const std::size_t n = NameLength(m_pFileName);
    *pcbSize = m_pFileName ? ULONGLONG(8 + 2 * n + 6) : ULONGLONG(8 + 4);
    return S_OK;
}
