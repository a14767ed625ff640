#include "TransformFilterEx.h"

#include "VideoFormat.h"

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace dshow;

bool IsAligned16(const void *p)
{
    return p != nullptr && (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0;
}

bool CAlignedBuffer::Allocate(LONG size)
{
    Free();
    const std::size_t bytes = (std::size_t(size > 0 ? size : 1) + 15) / 16 * 16;
    m_p = static_cast<BYTE *>(std::aligned_alloc(16, bytes));
    if (!m_p)
        return false;
    // The whole block goes downstream, also the bytes a filter leaves alone: none is stale.
    std::memset(m_p, 0, bytes);
    m_size = size;
    return true;
}

void CAlignedBuffer::Free()
{
    std::free(m_p);
    m_p = nullptr;
    m_size = 0;
}

namespace {

// The buffer size for samples of a type: its sample size, or when it names none the image
// size of its bitmap header (as the system's allocators take it), and never less than the
// whole frame; -1 when that is more than a buffer can hold.
LONG BufferBytesFor(const CMediaType &mt)
{
    LONGLONG bytes = mt.lSampleSize;
    BITMAPINFOHEADER *bih = nullptr;
    if (SUCCEEDED(GetBitmapInfoHeader(&mt, &bih)) && bih && bytes == 0)
        bytes = bih->biSizeImage;
    const LONGLONG frame = SampleBytesOf(mt);
    if (frame < 0)
        return -1;
    bytes = std::max(bytes, frame);
    return bytes > std::numeric_limits<LONG>::max() ? -1 : LONG(bytes);
}

// Gives a committed allocator buffers of exactly that size: decommitted, resized, committed
// again. A failing step returns its code and leaves the allocator decommitted.
HRESULT ResizeBuffers(IMemAllocator *allocator, LONG bytes)
{
    HRESULT hr = allocator->Decommit();
    if (FAILED(hr))
        return hr;
    ALLOCATOR_PROPERTIES props{};
    hr = allocator->GetProperties(&props);
    if (FAILED(hr))
        return hr;
    props.cbBuffer = bytes;
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->SetProperties(&props, &actual);
    if (FAILED(hr))
        return hr;
    if (actual.cbBuffer != props.cbBuffer)
        return E_FAIL;
    return allocator->Commit();
}

} // namespace

// ---- input pin ----

CTransformInputPinEx::CTransformInputPinEx(const char *pObjectName, CTransformFilterEx *pFilter, HRESULT *phr,
                                           LPCWSTR pName)
    : CTransformInputPin(pObjectName, pFilter, phr, pName), m_pFilterEx(pFilter)
{
}

HRESULT CTransformInputPinEx::ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt)
{
    CAutoLock lock(m_pLock);
    if (!m_Connected || pConnector != m_Connected)
        return CBasePin::ReceiveConnection(pConnector, pmt);

    // A format change from the connected upstream pin.
    if (!pConnector || !pmt)
        return E_POINTER;
    CMediaType mt(*pmt);
    HRESULT hr = CheckMediaType(&mt);
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;

    const LONG bufferBytes = BufferBytesFor(mt);
    if (bufferBytes < 0)
        return VFW_E_TYPE_NOT_ACCEPTED;

    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    ALLOCATOR_PROPERTIES before{};
    hr = m_pAllocator->GetProperties(&before);
    if (FAILED(hr))
        return hr;
    hr = ResizeBuffers(m_pAllocator, bufferBytes);
    if (FAILED(hr))
        return hr;

    if (!m_pFilterEx->m_pOutput || !m_pFilterEx->m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // A type the filter does not take, or that leaves nothing to send downstream, changes
    // nothing: the filter goes on with the input type it had, in buffers that fit it (the
    // upstream pin goes on sending that type).
    const CMediaType previous = m_mt;
    const auto keepPrevious = [&](HRESULT result) {
        SetMediaType(&previous);
        m_pFilterEx->CheckTransform(&previous, &m_pFilterEx->m_pOutput->CurrentMediaType());
        ResizeBuffers(m_pAllocator, before.cbBuffer);
        return result;
    };
    hr = SetMediaType(&mt);
    if (FAILED(hr))
        return keepPrevious(hr);
    // Downstream gets an output type the filter derives from the new input type; a filter
    // that proposes none passes the input type on.
    CMediaType derived;
    hr = m_pFilterEx->ChooseOutputType(mt, &derived);
    if (hr == S_FALSE)
        return m_pFilterEx->SetPendingMediaType(&mt);
    if (hr != S_OK)
        return keepPrevious(FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED);
    return m_pFilterEx->SetPendingMediaType(&derived);
}

HRESULT CTransformInputPinEx::GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps)
{
    if (!pProps)
        return E_INVALIDARG;
    pProps->cbAlign = 16;
    return S_OK;
}

// ---- output pin ----

CTransformOutputPinEx::CTransformOutputPinEx(const char *pObjectName, CTransformFilterEx *pFilter, HRESULT *phr,
                                             LPCWSTR pName)
    : CTransformOutputPin(pObjectName, pFilter, phr, pName)
{
}

HRESULT CTransformOutputPinEx::DynamicReconnect(const AM_MEDIA_TYPE *pmt)
{
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    IPinConnection *connection = nullptr;
    if (FAILED(m_Connected->QueryInterface(IID_IPinConnection, reinterpret_cast<void **>(&connection))) ||
        !connection)
        return E_FAIL;
    HRESULT hr = connection->DynamicQueryAccept(pmt) == S_OK ? ReconnectDownstream(pmt) : E_FAIL;
    connection->Release();
    return hr;
}

HRESULT CTransformOutputPinEx::ReconnectDownstream(const AM_MEDIA_TYPE *pmt)
{
    HRESULT hr = m_Connected->ReceiveConnection(this, pmt);
    if (FAILED(hr))
        return hr;
    CMediaType mt(*pmt);
    hr = SetMediaType(&mt);
    if (FAILED(hr))
        return hr;
    if (!m_pInputPin)
        return S_OK;
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    hr = m_pAllocator->Decommit();
    if (FAILED(hr))
        return hr;
    ALLOCATOR_PROPERTIES props{};
    HRESULT decided = m_pAllocator->GetProperties(&props);
    if (SUCCEEDED(decided))
        decided = DecideBufferSize(m_pAllocator, &props);
    if (SUCCEEDED(decided))
        m_pInputPin->NotifyAllocator(m_pAllocator, FALSE);
    hr = m_pAllocator->Commit();
    if (FAILED(hr))
        return hr;
    // Buffers that do not fit the new type are a failed reconnection, not a success.
    return FAILED(decided) ? decided : S_OK;
}

// ---- filter ----

CTransformFilterEx::CTransformFilterEx(const char *pName, REFCLSID clsid) : CTransformFilter(pName, nullptr, clsid) {}

CTransformFilterEx::~CTransformFilterEx()
{
    m_mtPending.Clear();
    m_pScratchBuffer.Free();
}

CBasePin *CTransformFilterEx::GetPin(int n)
{
    HRESULT hr = S_OK;
    if (!m_pInput)
        m_pInput = new (std::nothrow) CTransformInputPinEx("Transform input pin", this, &hr, u"Input");
    if (m_pInput && !m_pOutput)
        m_pOutput = new (std::nothrow) CTransformOutputPinEx("Transform output pin", this, &hr, u"Output");
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

HRESULT CTransformFilterEx::Transform(IMediaSample *pIn, IMediaSample *pOut)
{
    if (!pIn || !pOut)
        return E_POINTER;

    AM_MEDIA_TYPE *pmt = nullptr;
    if (pOut->GetMediaType(&pmt) == S_OK && pmt) {
        // The downstream allocator attached a new type to this buffer.
        CMediaType mt(*pmt);
        DeleteMediaType(pmt);
        if (m_pOutput->CheckMediaType(&mt) != S_OK)
            return E_FAIL;
        m_pOutput->SetMediaType(&mt);
    }

    BYTE *in = nullptr;
    HRESULT hr = pIn->GetPointer(&in);
    if (FAILED(hr))
        return hr;
    if (!IsAligned16(in))
        return E_INVALIDARG;
    BYTE *out = nullptr;
    hr = pOut->GetPointer(&out);
    if (FAILED(hr))
        return hr;

    // The derived filter reads and writes whole frames of the connected types: buffers that
    // cannot hold them are refused.
    const LONGLONG inBytes = SampleBytesOf(m_pInput->CurrentMediaType());
    const LONGLONG outBytes = SampleBytesOf(m_pOutput->CurrentMediaType());
    if (inBytes < 0 || outBytes < 0 || pIn->GetSize() < inBytes || pOut->GetSize() < outBytes)
        return VFW_E_BUFFER_OVERFLOW;
    // A sample whose data ends before its frame does would be transformed with whatever the
    // buffer held before: it is refused.
    BITMAPINFOHEADER *inHeader = nullptr;
    if (SUCCEEDED(GetBitmapInfoHeader(&m_pInput->CurrentMediaType(), &inHeader)) && inHeader &&
        pIn->GetActualDataLength() < BitmapFrameBytes(*inHeader))
        return VFW_E_SAMPLE_REJECTED;

    if (IsAligned16(out))
        return TransformBuffer(in, out);

    const LONG size = pOut->GetSize();
    if (m_pScratchBuffer.Empty() || m_pScratchBuffer.Size() < size) {
        if (!m_pScratchBuffer.Allocate(size))
            return E_OUTOFMEMORY;
    }
    hr = TransformBuffer(in, m_pScratchBuffer.Get());
    if (hr == S_OK)
        std::memcpy(out, m_pScratchBuffer.Get(), std::size_t(size));
    return hr;
}

HRESULT CTransformFilterEx::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProp)
{
    if (!pAlloc || !pProp)
        return E_POINTER;
    if (!m_pOutput || !m_pOutput->IsConnected())
        return E_UNEXPECTED;
    pProp->cbBuffer = BufferBytesFor(m_pOutput->CurrentMediaType());
    if (pProp->cbBuffer < 0)
        return E_FAIL;
    if (pProp->cbAlign < 16)
        pProp->cbAlign = 16;
    if (pProp->cBuffers == 0)
        pProp->cBuffers = m_nDefaultBuffers;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pProp, &actual);
    if (hr == VFW_E_BADALIGN) {
        pProp->cbAlign = 1;
        hr = pAlloc->SetProperties(pProp, &actual);
        if (FAILED(hr))
            return hr;
        m_pScratchBuffer.Free();
    }
    if (FAILED(hr))
        return hr;
    if (actual.cbAlign < pProp->cbAlign || actual.cBuffers < pProp->cBuffers || actual.cbBuffer < pProp->cbBuffer)
        return E_FAIL;
    return S_OK;
}

HRESULT CTransformFilterEx::ChooseOutputType(const CMediaType &input, CMediaType *pChosen)
{
    const GUID connected = m_pOutput->CurrentMediaType().subtype;
    bool proposed = false;
    bool accepted = false;
    for (int position = 0;; ++position) {
        CMediaType candidate;
        if (GetMediaType(position, &candidate) != S_OK)
            break;
        proposed = true;
        if (CheckTransform(&input, &candidate) != S_OK)
            continue;
        if (candidate.subtype == connected) {
            *pChosen = candidate;
            return S_OK;
        }
        if (!accepted) {
            *pChosen = candidate;
            accepted = true;
        }
    }
    if (!proposed)
        return S_FALSE;
    if (!accepted)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // Later candidates were checked after this one: leave the filter set up for the chosen pair.
    return CheckTransform(&input, pChosen) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransformFilterEx::SetPendingMediaType(const AM_MEDIA_TYPE *pmt)
{
    if (!m_pOutput || !m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = m_mtPending.Set(*pmt);
    if (FAILED(hr))
        return hr;
    m_bMediaTypePending = TRUE;
    return S_OK;
}

HRESULT CTransformFilterEx::Receive(IMediaSample *pSample)
{
    const AM_SAMPLE2_PROPERTIES *props = m_pInput->SampleProps();
    if (props->dwStreamId != AM_STREAM_MEDIA) {
        IMemInputPin *downstream = m_pOutput->DownstreamInputPin();
        return downstream ? downstream->Receive(pSample) : VFW_E_NOT_CONNECTED;
    }

    if (m_bMediaTypePending) {
        if (OutputPinEx()->DynamicReconnect(&m_mtPending) == S_OK) {
            m_bStampNextSample = TRUE;
            m_bMediaTypePending = FALSE;
        }
    }

    IMediaSample *out = nullptr;
    HRESULT hr = InitializeOutputSample(pSample, &out);
    if (FAILED(hr))
        return hr;
    hr = Transform(pSample, out);
    if (FAILED(hr)) {
        out->Release();
        return hr;
    }
    if (hr == S_OK) {
        if (m_bStampNextSample) {
            out->SetMediaType(&m_mtPending);
            m_bStampNextSample = FALSE;
        }
        hr = m_pOutput->Deliver(out);
        m_bSampleSkipped = false;
        out->Release();
        return hr;
    }
    out->Release();
    if (hr == S_FALSE) {
        m_bSampleSkipped = true;
        if (!m_bQualityChanged) {
            NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            m_bQualityChanged = true;
        }
        return S_OK;
    }
    return hr;
}
