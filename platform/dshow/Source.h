#pragma once
// Source filters: a worker thread that takes commands from its owner, the source filter
// that owns its output pins, and the output pin whose worker fills and delivers samples.
#include "dshow/BaseFilter.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace dshow {

// A worker thread that takes one command at a time and answers each one.
class CAMThread {
public:
    CAMThread() = default;
    CAMThread(const CAMThread &) = delete;
    CAMThread &operator=(const CAMThread &) = delete;
    // Waits for a thread still running (it must have been told to end).
    virtual ~CAMThread();

    // Starts ThreadProc on a new thread; false when one exists already.
    bool Create();
    // Owner side: sends a command and waits for the worker's reply.
    DWORD CallWorker(DWORD dwParam);
    // Waits for the thread to end.
    void Close();
    bool ThreadExists() const;

    // Worker side: waits for the next command and takes it.
    DWORD GetRequest();
    // Worker side: whether a command waits; it stays waiting for GetRequest.
    bool CheckRequest(DWORD *pParam);
    // Worker side: answers the command taken.
    void Reply(DWORD dw);

protected:
    virtual DWORD ThreadProc() = 0;

private:
    std::thread m_thread;
    std::mutex m_AccessLock; // one caller at a time
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bRequest = false;
    bool m_bReplied = false;
    DWORD m_dwParam = 0;
    DWORD m_dwReturnVal = 0;
};

class CSourceStream;

// A source filter: its state lock is the filter lock and every pin's lock; it owns its pins,
// which add themselves when made and are deleted with the filter.
class CSource : public CBaseFilter {
public:
    CSource(const char *pName, IUnknown *pUnk, REFCLSID clsid, HRESULT *phr = nullptr);
    // Stops the pins' workers, then deletes the pins.
    ~CSource() override;

    int GetPinCount() override;
    CBasePin *GetPin(int n) override;
    // A pin's id is its number from 1 (QueryId of the pins).
    HRESULT FindPin(LPCWSTR Id, IPin **ppPin) override;
    // The index of a pin, -1 when it is not one of ours.
    int FindPinNumber(IPin *iPin);

    CCritSec *pStateLock() { return &m_cStateLock; }
    HRESULT AddPin(CSourceStream *pStream);
    HRESULT RemovePin(CSourceStream *pStream);

protected:
    std::vector<CSourceStream *> m_paStreams;
    CCritSec m_cStateLock;
};

// An output pin with a worker thread: made when the filter leaves the stopped state, it
// fills one sample after the other (FillBuffer) and delivers it, until stopped, until
// FillBuffer ends the stream (S_FALSE) or fails, or until the downstream pin refuses one.
class CSourceStream : public CAMThread, public CBaseOutputPin, public IQualityControl {
public:
    CSourceStream(const char *pObjectName, HRESULT *phr, CSource *pms, LPCWSTR pName);
    ~CSourceStream() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    // IQualityControl: a source has nobody to pass quality messages on to.
    HRESULT Notify(IBaseFilter *pSelf, Quality q) override;
    HRESULT SetSink(IQualityControl *piqc) override;

    HRESULT QueryId(LPWSTR *Id) override;
    // Commits the allocator and starts the worker (under the state lock).
    HRESULT Active() override;
    // Decommits the allocator first (a worker may wait for a buffer), then ends the worker.
    HRESULT Inactive() override;
    // The one type GetMediaType (one-type form) gives, exactly.
    HRESULT CheckMediaType(const CMediaType *pMediaType) override;
    // Position 0: the one-type form; beyond it VFW_S_NO_MORE_ITEMS.
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    // The pin's one type; E_UNEXPECTED unless a stream gives it.
    virtual HRESULT GetMediaType(CMediaType *pMediaType);

    // Fills one sample; S_OK delivers it, S_FALSE ends the stream, a failure aborts it.
    virtual HRESULT FillBuffer(IMediaSample *pSample) = 0;
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }
    virtual HRESULT DoBufferProcessingLoop();

    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
    HRESULT Init() { return HRESULT(CallWorker(CMD_INIT)); }
    HRESULT Exit() { return HRESULT(CallWorker(CMD_EXIT)); }
    HRESULT Pause() { return HRESULT(CallWorker(CMD_PAUSE)); }
    HRESULT Stop() { return HRESULT(CallWorker(CMD_STOP)); }
    using CBaseOutputPin::Run;

    // Ends a running worker: stop, exit and wait for it.
    void EndWorker();

protected:
    DWORD ThreadProc() override;

    CSource *m_pFilter;
    IQualityControl *m_pQSink = nullptr; // not held
};

} // namespace dshow
