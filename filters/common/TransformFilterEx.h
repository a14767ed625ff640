#pragma once
// The transform filter shared by the filter libraries: a derived filter transforms one whole
// frame between two 16-byte aligned buffers; an unaligned output buffer is served through a
// scratch frame; the upstream pin may change the format while connected, and the new
// output type is passed downstream with the next sample.
#include "dshow/Transform.h"

class CTransformFilterEx;

// True when p is not null and a multiple of 16.
bool IsAligned16(const void *p);

// One 16-byte aligned block, freed with the aligned free.
class CAlignedBuffer {
public:
    CAlignedBuffer() = default;
    CAlignedBuffer(const CAlignedBuffer &) = delete;
    CAlignedBuffer &operator=(const CAlignedBuffer &) = delete;
    ~CAlignedBuffer() { Free(); }

    // A new block of that size, all zeros (the old one is freed); false when memory runs out.
    bool Allocate(com::LONG size);
    void Free();
    com::BYTE *Get() const { return m_p; }
    com::LONG Size() const { return m_size; }
    bool Empty() const { return m_p == nullptr; }

private:
    com::BYTE *m_p = nullptr;
    com::LONG m_size = 0;
};

class CTransformInputPinEx : public dshow::CTransformInputPin {
public:
    CTransformInputPinEx(const char *pObjectName, CTransformFilterEx *pFilter, com::HRESULT *phr,
                         com::LPCWSTR pName);

    com::HRESULT ReceiveConnection(dshow::IPin *pConnector, const dshow::AM_MEDIA_TYPE *pmt) override;
    com::HRESULT GetAllocatorRequirements(dshow::ALLOCATOR_PROPERTIES *pProps) override;

private:
    CTransformFilterEx *m_pFilterEx;
};

class CTransformOutputPinEx : public dshow::CTransformOutputPin {
public:
    CTransformOutputPinEx(const char *pObjectName, CTransformFilterEx *pFilter, com::HRESULT *phr,
                          com::LPCWSTR pName);

    // Offers the new type to the downstream pin's IPinConnection and reconnects with it.
    com::HRESULT DynamicReconnect(const dshow::AM_MEDIA_TYPE *pmt);
    com::HRESULT ReconnectDownstream(const dshow::AM_MEDIA_TYPE *pmt);
};

class CTransformFilterEx : public dshow::CTransformFilter {
public:
    CTransformFilterEx(const char *pName, com::REFCLSID clsid);
    ~CTransformFilterEx() override;

    dshow::CBasePin *GetPin(int n) override;
    com::HRESULT Transform(dshow::IMediaSample *pIn, dshow::IMediaSample *pOut) override;
    com::HRESULT DecideBufferSize(dshow::IMemAllocator *pAlloc, dshow::ALLOCATOR_PROPERTIES *pProp) override;
    com::HRESULT Receive(dshow::IMediaSample *pSample) override;

    // One whole frame from input to output; both 16-byte aligned. S_OK delivers the frame,
    // S_FALSE drops it, a failure fails the sample.
    virtual com::HRESULT TransformBuffer(const com::BYTE *pInput, com::BYTE *pOutput) = 0;

    // The format that goes downstream with the next sample; VFW_E_NOT_CONNECTED without an
    // output connection.
    com::HRESULT SetPendingMediaType(const dshow::AM_MEDIA_TYPE *pmt);

    // The output type for a new input type at a format change: the first type the filter
    // proposes that it can transform to and that keeps the connected output's subtype, else
    // the first it can transform to. S_FALSE when the filter proposes none,
    // VFW_E_TYPE_NOT_ACCEPTED when it can transform to none of them.
    com::HRESULT ChooseOutputType(const dshow::CMediaType &input, dshow::CMediaType *pChosen);

    bool IsMediaTypePending() const { return m_bMediaTypePending != FALSE; }
    bool IsStampNextSample() const { return m_bStampNextSample != FALSE; }
    const dshow::CMediaType &PendingMediaType() const { return m_mtPending; }
    const CAlignedBuffer &ScratchBuffer() const { return m_pScratchBuffer; }

protected:
    CTransformInputPinEx *InputPinEx() const { return static_cast<CTransformInputPinEx *>(m_pInput); }
    CTransformOutputPinEx *OutputPinEx() const { return static_cast<CTransformOutputPinEx *>(m_pOutput); }

    int m_nDefaultBuffers = 5;
    CAlignedBuffer m_pScratchBuffer;
    dshow::CMediaType m_mtPending;
    com::BOOL m_bStampNextSample = FALSE;
    com::BOOL m_bMediaTypePending = FALSE;

    friend class CTransformInputPinEx;
    friend class CTransformOutputPinEx;
};
