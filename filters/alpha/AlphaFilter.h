#pragma once
// The alpha filter: RGB32 in, ARGB32 or AYUV out with an alpha channel made from a key
// colour. It can tell a window at the end of the stream instead of ending it, and restart
// its upstream with times that go on from the last stop time.
#include "AlphaGuids.h"
#include "IAlphaFilter.h"
#include "TransformFilterEx.h"

#include "com/Stream.h"
#include "win32/PropertyPages.h"

#include <atomic>

// The persisted settings, four 32-bit values in this order.
struct CAlphaFilterSettings {
    com::BOOL m_Enabled = 1;
    com::DWORD m_Tolerance = 0;
    com::DWORD m_Opacity = 100;
    win32::COLORREF m_TransparentColor = 0;
};
static_assert(sizeof(CAlphaFilterSettings) == 16);

class CAlphaFilter : public CTransformFilterEx,
                     public CAlphaFilterSettings,
                     public IAlphaFilter,
                     public win32::ISpecifyPropertyPages,
                     public com::IPersistStream {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);

    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void **ppv) override;

    com::HRESULT Transform(dshow::IMediaSample *pIn, dshow::IMediaSample *pOut) override;
    com::HRESULT CheckInputType(const dshow::CMediaType *mtIn) override;
    com::HRESULT CheckTransform(const dshow::CMediaType *mtIn, const dshow::CMediaType *mtOut) override;
    com::HRESULT GetMediaType(int iPosition, dshow::CMediaType *pMediaType) override;
    com::HRESULT SetMediaType(dshow::PIN_DIRECTION direction, const dshow::CMediaType *pmt) override;
    com::HRESULT EndOfStream() override;
    com::HRESULT TransformBuffer(const com::BYTE *pInput, com::BYTE *pOutput) override;

    // IAlphaFilter
    com::HRESULT SetEnabled(com::BOOL enabled) override;
    com::HRESULT GetEnabled(com::BOOL *pEnabled) override;
    com::HRESULT SetTransparentColor(win32::COLORREF color) override;
    com::HRESULT GetTransparentColor(win32::COLORREF *pColor) override;
    com::HRESULT SetTolerance(com::DWORD percent) override;
    com::HRESULT GetTolerance(com::DWORD *pPercent) override;
    com::HRESULT SetOpacity(com::DWORD percent) override;
    com::HRESULT GetOpacity(com::DWORD *pPercent) override;
    com::HRESULT SetNotifyWindow(win32::HWND hwnd, win32::UINT message) override;
    com::HRESULT Restart() override;

    // ISpecifyPropertyPages
    com::HRESULT GetPages(win32::CAUUID *pPages) override;

    // IPersistStream
    com::HRESULT GetClassID(com::CLSID *pClassID) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::IStream *pStm) override;
    com::HRESULT Save(com::IStream *pStm, com::BOOL fClearDirty) override;
    com::HRESULT GetSizeMax(com::ULONGLONG *pcbSize) override;

    com::LONGLONG TimeOffset() const { return m_tTimeOffset.load(); }
    com::LONGLONG LastStop() const { return m_tLastStop.load(); }

private:
    CAlphaFilter();

    com::LONG m_InStride = 0;
    com::LONG m_InOffset = 0;
    com::LONG m_OutStride = 0;
    com::LONG m_OutOffset = 0;
    com::LONG m_Width = 0;
    com::LONG m_Height = 0;
    // Times are read and written by the streaming thread and by Restart on the host's
    // thread: 64-bit atomics, so neither side sees half a value.
    std::atomic<dshow::REFERENCE_TIME> m_tLastStop{0};
    std::atomic<dshow::REFERENCE_TIME> m_tTimeOffset{0};
    win32::HWND m_hNotifyWnd = nullptr;
    win32::UINT m_uNotifyMsg = 0;
    com::BOOL m_bDirty = FALSE;
};
