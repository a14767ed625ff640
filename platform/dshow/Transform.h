#pragma once
// The transform filter: one input pin, one output pin, a sample in gives a sample out.
// Connection and format work run under the filter lock (also every pin's lock); samples
// run under the receive lock on the upstream filter's streaming thread.
#include "dshow/BaseFilter.h"

namespace dshow {

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
public:
    CTransformInputPin(const char *pObjectName, CTransformFilter *pTransformFilter, HRESULT *phr, LPCWSTR pName);

    HRESULT QueryId(LPWSTR *Id) override;
    HRESULT CheckConnect(IPin *pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT CheckMediaType(const CMediaType *mtIn) override;
    HRESULT SetMediaType(const CMediaType *mt) override;
    HRESULT Receive(IMediaSample *pSample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

protected:
    CTransformFilter *m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
public:
    CTransformOutputPin(const char *pObjectName, CTransformFilter *pTransformFilter, HRESULT *phr, LPCWSTR pName);

    HRESULT QueryId(LPWSTR *Id) override;
    HRESULT CheckConnect(IPin *pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProp) override;
    HRESULT CheckMediaType(const CMediaType *mtOut) override;
    HRESULT SetMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;

protected:
    CTransformFilter *m_pTransformFilter;
};

class CTransformFilter : public CBaseFilter {
public:
    CTransformFilter(const char *pName, IUnknown *pUnk, REFCLSID clsid);
    ~CTransformFilter() override;

    int GetPinCount() override;
    CBasePin *GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;

    // The sample-level transform; the default has nothing to do.
    virtual HRESULT Transform(IMediaSample *pIn, IMediaSample *pOut);
    virtual HRESULT CheckInputType(const CMediaType *mtIn) = 0;
    virtual HRESULT CheckTransform(const CMediaType *mtIn, const CMediaType *mtOut) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator *pAllocator, ALLOCATOR_PROPERTIES *pprop) = 0;
    virtual HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) = 0;
    virtual HRESULT StartStreaming();
    virtual HRESULT StopStreaming();
    virtual HRESULT AlterQuality(Quality q);
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType *pmt);
    virtual HRESULT CheckConnect(PIN_DIRECTION dir, IPin *pPin);
    virtual HRESULT BreakConnect(PIN_DIRECTION dir);
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin *pReceivePin);
    virtual HRESULT Receive(IMediaSample *pSample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

    CTransformInputPin *InputPin() const { return m_pInput; }
    CTransformOutputPin *OutputPin() const { return m_pOutput; }

protected:
    // An output sample from the output pin's allocator carrying the input sample's times and flags.
    HRESULT InitializeOutputSample(IMediaSample *pSample, IMediaSample **ppOutSample);

    bool m_bEOSDelivered = false;
    bool m_bSampleSkipped = false;
    bool m_bQualityChanged = false;

public:
    CCritSec m_csFilter;  // the filter lock, also the pins' lock
    CCritSec m_csReceive; // held while a sample is received

protected:
    CTransformInputPin *m_pInput = nullptr;
    CTransformOutputPin *m_pOutput = nullptr;

    friend class CTransformInputPin;
    friend class CTransformOutputPin;
};

} // namespace dshow
