#pragma once
// The rotate filter: RGB32 in, RGB32 out, turned a quarter, mirrored about the diagonal or
// flipped upside down by its mode. The mode is kept without a lock: the host's thread stores
// it, the streaming thread reads it once per frame.
#include "IRotateFilter.h"
#include "TransformFilterEx.h"

#include "com/Stream.h"

#include <atomic>

class CRotateFilter : public CTransformFilterEx, public IRotateFilter, public com::IPersistStream {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);

    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void **ppv) override;

    com::HRESULT CheckInputType(const dshow::CMediaType *mtIn) override;
    com::HRESULT CheckTransform(const dshow::CMediaType *mtIn, const dshow::CMediaType *mtOut) override;
    // The geometry the routines use is the connected pair's, recorded whenever a pin's type
    // is set; a query through CheckTransform alone leaves it as it is.
    com::HRESULT SetMediaType(dshow::PIN_DIRECTION direction, const dshow::CMediaType *pmt) override;
    com::HRESULT GetMediaType(int iPosition, dshow::CMediaType *pMediaType) override;
    com::HRESULT TransformBuffer(const com::BYTE *pInput, com::BYTE *pOutput) override;

    // IRotateFilter
    com::HRESULT SetMode(com::DWORD mode) override;
    com::HRESULT GetMode(com::DWORD *pMode) override;

    // IPersistStream
    com::HRESULT GetClassID(com::CLSID *pClassID) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::IStream *pStm) override;
    com::HRESULT Save(com::IStream *pStm, com::BOOL fClearDirty) override;
    com::HRESULT GetSizeMax(com::ULONGLONG *pcbSize) override;

private:
    CRotateFilter();

    // The modes that exchange width and height for CheckTransform (every one but 0 and 3).
    static bool TurnsFrame(com::DWORD mode) { return mode != 0 && mode != 3; }
    // A mode whose sizes do not fit the connected formats while the output pin is
    // connected: VFW_E_ALREADY_CONNECTED.
    com::HRESULT CheckModeChange(com::DWORD mode);
    // Whether the connected pair has the sizes the mode makes of its input.
    bool FitsConnection(com::DWORD mode) const;
    void RecordGeometry();
    com::DWORD LoadMode() { return std::atomic_ref<com::DWORD>(m_Mode).load(std::memory_order_relaxed); }
    void StoreMode(com::DWORD mode) { std::atomic_ref<com::DWORD>(m_Mode).store(mode, std::memory_order_relaxed); }

    void RotateQuarterTurn(const com::BYTE *pInput, com::BYTE *pOutput) const;
    void Transpose(const com::BYTE *pInput, com::BYTE *pOutput) const;
    void FlipVertical(const com::BYTE *pInput, com::BYTE *pOutput) const;
    void Copy(const com::BYTE *pInput, com::BYTE *pOutput) const;
    // Input rows from the bottom picture row up, output rows likewise, for the turning modes.
    void TurnedRows(const com::BYTE *pInput, com::BYTE *pOutput, bool reverseInput) const;

    com::DWORD m_Mode = 1;
    bool m_bDirty = false;
    com::LONG m_Width = 0;
    com::LONG m_Height = 0;
    com::LONG m_InStride = 0;
    com::LONG m_OutStride = 0;
    com::DWORD m_BitCount = 0;
    com::GUID m_Subtype = com::GUID_NULL;
    // Which modes the connected pair fits: the same sizes, the sizes exchanged (both for a
    // square frame).
    std::atomic<bool> m_bFitsSameSize{false};
    std::atomic<bool> m_bFitsTurned{false};
};
