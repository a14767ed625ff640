/*
 * Streams samples from worker threads: a filter keeps a list of output pins, and a pin's own
 * thread fills and delivers its samples. The owner's thread sends a command through CallWorker and
 * sleeps until the worker calls Reply, so commands pass one at a time. Active creates the thread,
 * then sends init and pause; EndWorker sends stop, then exit, and joins. In between, the worker
 * sits in DoBufferProcessingLoop and looks for a command before each sample. The filter's state
 * lock guards the pin list and the starting and stopping of pins, while the command handshake has
 * a mutex of its own.
 */
#include "dshow/Source.h"

#include "com/TaskMem.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace dshow {

// ---- CAMThread ----

CAMThread::~CAMThread()
{
    Close();
}

bool CAMThread::Create()
{
    std::lock_guard access(m_AccessLock);
    if (m_thread.joinable())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_bRequest = false;
        m_bReplied = false;
    }
    try {
        m_thread = std::thread([this] { ThreadProc(); });
    } catch (...) {
        return false;
    }
    return true;
}

// Pause(), say, stores CMD_PAUSE (1) and raises m_bRequest; the worker's GetRequest takes it,
// Reply stores a result and raises m_bReplied, and that result is returned here. The worker must
// still be reading commands, or the wait does not end.
DWORD CAMThread::CallWorker(DWORD dwParam)
{
    std::lock_guard access(m_AccessLock);
    if (!m_thread.joinable())
        return DWORD(E_FAIL);
    std::unique_lock lock(m_mutex);
    m_dwParam = dwParam;
    // Cleared before the request is raised, so an earlier answer can't end the wait below.
    m_bReplied = false;
    m_bRequest = true;
    // Owner and worker wait on the same condition variable, so both sides wake all waiters and
    // each tests its own flag.
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_bReplied; });
    m_bReplied = false;
    return m_dwReturnVal;
}

void CAMThread::Close()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool CAMThread::ThreadExists() const
{
    // Stays true after ThreadProc has returned, until Close joins the thread.
    return m_thread.joinable();
}

DWORD CAMThread::GetRequest()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bRequest; });
    m_bRequest = false;
    return m_dwParam;
}

bool CAMThread::CheckRequest(DWORD *pParam)
{
    std::lock_guard lock(m_mutex);
    if (!m_bRequest)
        return false;
    if (pParam)
        *pParam = m_dwParam;
    // m_bRequest is still set, so the GetRequest that follows returns at once with the same
    // command.
    return true;
}

void CAMThread::Reply(DWORD dw)
{
    std::lock_guard lock(m_mutex);
    m_dwReturnVal = dw;
    m_bReplied = true;
    m_cv.notify_all();
}

// ---- CSource ----

CSource::CSource(const char *pName, IUnknown *pUnk, REFCLSID clsid, HRESULT *)
    : CBaseFilter(pName, pUnk, &m_cStateLock, clsid)
{
}

CSource::~CSource()
{
    // The workers end while every pin is still whole.
    for (CSourceStream *s : m_paStreams)
        s->EndWorker();
    // Deleting a pin runs RemovePin, which shortens the list and so ends this loop.
    while (!m_paStreams.empty())
        delete m_paStreams.back(); // the pin removes itself
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_cStateLock);
    return int(m_paStreams.size());
}

CBasePin *CSource::GetPin(int n)
{
    CAutoLock lock(&m_cStateLock);
    if (n < 0 || n >= int(m_paStreams.size()))
        return nullptr;
    return m_paStreams[std::size_t(n)];
}

HRESULT CSource::FindPin(LPCWSTR Id, IPin **ppPin)
{
    if (!Id || !ppPin)
        return E_POINTER;
    *ppPin = nullptr;
    int number = 0;
    for (const WCHAR *p = Id; *p; ++p) {
        // The bound is tested before multiplying, so number can't pass 1000009 and the int doesn't
        // overflow.
        if (*p < u'0' || *p > u'9' || number > 100000)
            return VFW_E_NOT_FOUND;
        number = number * 10 + int(*p - u'0');
    }
    // "2" gives index 1; an empty id or "0" gives -1, for which GetPin returns null.
    CBasePin *pin = GetPin(number - 1);
    if (!pin)
        return VFW_E_NOT_FOUND;
    *ppPin = pin;
    pin->AddRef();
    return S_OK;
}

int CSource::FindPinNumber(IPin *iPin)
{
    CAutoLock lock(&m_cStateLock);
    for (std::size_t i = 0; i < m_paStreams.size(); ++i)
        if (static_cast<IPin *>(m_paStreams[i]) == iPin)
            return int(i);
    return -1;
}

HRESULT CSource::AddPin(CSourceStream *pStream)
{
    CAutoLock lock(&m_cStateLock);
    try {
        m_paStreams.push_back(pStream);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream *pStream)
{
    CAutoLock lock(&m_cStateLock);
    auto it = std::find(m_paStreams.begin(), m_paStreams.end(), pStream);
    if (it == m_paStreams.end())
        return S_FALSE;
    m_paStreams.erase(it);
    IncrementPinVersion();
    return S_OK;
}

// ---- CSourceStream ----

CSourceStream::CSourceStream(const char *pObjectName, HRESULT *phr, CSource *pms, LPCWSTR pName)
    : CBaseOutputPin(pObjectName, pms, pms->pStateLock(), phr, pName), m_pFilter(pms)
{
    // Only a failure is written to phr, so success here doesn't wipe an error the base class left
    // there.
    HRESULT hr = m_pFilter->AddPin(this);
    if (FAILED(hr) && phr)
        *phr = hr;
}

CSourceStream::~CSourceStream()
{
    EndWorker();
    m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IQualityControl)
        return GetInterface(static_cast<IQualityControl *>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSourceStream::Notify(IBaseFilter *, Quality)
{
    return E_NOTIMPL;
}

HRESULT CSourceStream::SetSink(IQualityControl *piqc)
{
    CAutoLock lock(m_pLock);
    m_pQSink = piqc;
    return S_OK;
}

HRESULT CSourceStream::QueryId(LPWSTR *Id)
{
    if (!Id)
        return E_POINTER;
    *Id = nullptr;
    // An unlisted pin gives -1 + 1 = 0, hence the test below; the third pin has index 2 and gets
    // "3", the form FindPin reads.
    const int i = 1 + m_pFilter->FindPinNumber(this);
    if (i < 1)
        return VFW_E_NOT_FOUND;
    std::string digits = std::to_string(i);
    *Id = static_cast<LPWSTR>(CoTaskMemAlloc((digits.size() + 1) * sizeof(WCHAR)));
    if (!*Id)
        return E_OUTOFMEMORY;
    for (std::size_t k = 0; k < digits.size(); ++k)
        (*Id)[k] = WCHAR(digits[k]);
    (*Id)[digits.size()] = 0;
    return S_OK;
}

HRESULT CSourceStream::Active()
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (m_pFilter->IsActive())
        return S_FALSE;
    // An unconnected pin starts no worker, yet reports success so that it doesn't keep the filter
    // from starting.
    if (!IsConnected())
        return S_OK;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    if (ThreadExists() || !Create())
        return E_FAIL;
    hr = Init();
    if (FAILED(hr)) {
        Close(); // a worker whose set-up failed has ended
        return hr;
    }
    return Pause();
}

HRESULT CSourceStream::Inactive()
{
    // Held until the worker has ended, so code that runs on the worker, such as FillBuffer, must
    // not wait for this lock.
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsConnected())
        return S_OK;
    HRESULT hr = CBaseOutputPin::Inactive();
    if (FAILED(hr))
        return hr;
    EndWorker();
    return S_OK;
}

void CSourceStream::EndWorker()
{
    if (!ThreadExists())
        return;
    // Stop has to come before exit. The sample loop answers an exit with E_UNEXPECTED and carries
    // on, so Close would wait for a thread that doesn't end; after stop the worker is back in
    // ThreadProc, which obeys exit.
    Stop();
    Exit();
    Close();
}

HRESULT CSourceStream::CheckMediaType(const CMediaType *pMediaType)
{
    if (!pMediaType)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    CMediaType mt;
    HRESULT hr = GetMediaType(&mt);
    if (FAILED(hr))
        return hr;
    return mt == *pMediaType ? S_OK : E_FAIL;
}

HRESULT CSourceStream::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(pMediaType);
}

HRESULT CSourceStream::GetMediaType(CMediaType *)
{
    return E_UNEXPECTED;
}

DWORD CSourceStream::ThreadProc()
{
    DWORD cmd;
    while ((cmd = GetRequest()) != CMD_INIT)
        Reply(DWORD(E_UNEXPECTED));
    HRESULT hr = OnThreadCreate();
    if (FAILED(hr)) {
        // Clean-up comes before the answer, so it is finished when Init returns the failure to
        // Active.
        OnThreadDestroy();
        Reply(DWORD(hr));
        return 1;
    }
    Reply(DWORD(S_OK));
    do {
        cmd = GetRequest();
        switch (cmd) {
        case CMD_EXIT: Reply(DWORD(S_OK)); break;
        case CMD_RUN:
        case CMD_PAUSE:
            // Answered before the loop starts, or the sender would wait until the stream ended.
            Reply(DWORD(S_OK));
            DoBufferProcessingLoop();
            break;
        case CMD_STOP: Reply(DWORD(S_OK)); break;
        default: Reply(DWORD(E_NOTIMPL)); break;
        }
    } while (cmd != CMD_EXIT);
    // Exit has been answered by now; the owner's Close is what waits for this clean-up.
    return FAILED(OnThreadDestroy()) ? 1 : 0;
}

// Returns S_FALSE when a stop command ended it, S_OK when the stream ended or downstream refused a
// sample, and FillBuffer's error otherwise. ThreadProc ignores the result and waits for the next
// command.
HRESULT CSourceStream::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    DWORD com = CMD_STOP;
    do {
        while (!CheckRequest(&com)) {
            IMediaSample *pSample = nullptr;
            HRESULT hr = GetDeliveryBuffer(&pSample, nullptr, nullptr, 0);
            if (FAILED(hr)) {
                // The allocator is decommitted while the pin stops: wait for the command.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            hr = FillBuffer(pSample);
            if (hr == S_OK) {
                hr = Deliver(pSample);
                pSample->Release();
                if (hr != S_OK)
                    return S_OK; // downstream wants no more
            } else if (hr == S_FALSE) {
                pSample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                pSample->Release();
                DeliverEndOfStream();
                // End of stream has gone downstream first; then the graph is told of the failure,
                // with hr as its code.
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        }
        // Commands other than stop are answered here; stop is answered by ThreadProc.
        if (com == CMD_RUN || com == CMD_PAUSE) {
            // The command is already waiting, so this takes it without blocking, and the outer
            // loop goes back to filling samples.
            GetRequest();
            Reply(DWORD(S_OK));
        } else if (com != CMD_STOP) {
            GetRequest();
            Reply(DWORD(E_UNEXPECTED));
        }
    } while (com != CMD_STOP);
    return S_FALSE;
}

} // namespace dshow
