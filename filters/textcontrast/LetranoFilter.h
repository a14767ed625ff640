#pragma once
// The Letrano filter: YUV video in, a picture of two colours out. Each pixel whose luma is
// at or below the threshold takes the foreground colour, every other pixel the background
// colour; the threshold is set by hand or found from the luma histogram of the whole
// picture or of each cell of a grid. The settings lock is held for the whole frame.
#include "ILetrano.h"
#include "LetranoGuids.h"
#include "LetranoRoutines.h"
#include "Stopwatch.h"
#include "TransformFilterEx.h"

#include "com/Stream.h"
#include "win32/PropertyPages.h"

#include <atomic>
#include <new>

// FOURCC-based video subtypes.
inline constexpr com::GUID MEDIASUBTYPE_HDYC = com::MakeGuid("{43594448-0000-0010-8000-00AA00389B71}");
inline constexpr com::GUID MEDIASUBTYPE_YV12 = com::MakeGuid("{32315659-0000-0010-8000-00AA00389B71}");
inline constexpr com::GUID MEDIASUBTYPE_NV12 = com::MakeGuid("{3231564E-0000-0010-8000-00AA00389B71}");
inline constexpr com::GUID MEDIASUBTYPE_IYUV = com::MakeGuid("{56555949-0000-0010-8000-00AA00389B71}");

// The persisted settings: 15 fields of 32 bits, in stream order.
struct CLetranoSettings {
    com::DWORD m_ForegroundColor;
    com::DWORD m_BackgroundColor;
    com::DWORD m_RecalcFrames;
    com::DWORD m_RegionsX;
    com::DWORD m_RegionsY;
    BOOLEAN m_AutoInvert; // first byte of its field; the other three come from the zeroed allocation
    com::BYTE m_AutoInvertRest[3];
    com::DWORD m_Sensitivity;
    com::LONG m_Convergence;
    com::LONG m_InvertRatio;
    com::LONG m_Mode;
    com::DWORD m_ThresholdStep;
    com::LONG m_ThresholdMin;
    com::LONG m_ThresholdMax;
    com::LONG m_Threshold;
    com::LONG m_Delta;
};
static_assert(sizeof(CLetranoSettings) == 60);

class CLetrano : public CTransformFilterEx,
                 public CLetranoSettings,
                 public ILetrano,
                 public win32::ISpecifyPropertyPages,
                 public com::IPersistStream {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);

    // The object is allocated zero-filled.
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept;
    static void operator delete(void *p) noexcept;

    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void **ppv) override;
    ~CLetrano() override;

    com::HRESULT CheckInputType(const dshow::CMediaType *mtIn) override;
    com::HRESULT CheckTransform(const dshow::CMediaType *mtIn, const dshow::CMediaType *mtOut) override;
    com::HRESULT GetMediaType(int iPosition, dshow::CMediaType *pMediaType) override;
    com::HRESULT TransformBuffer(const com::BYTE *pInput, com::BYTE *pOutput) override;

    // ISpecifyPropertyPages
    com::HRESULT GetPages(win32::CAUUID *pPages) override;

    // ILetrano
    com::HRESULT EnableDebugPage(BOOLEAN bEnable) override;
    com::HRESULT SetSensitivity(com::DWORD value) override;
    com::HRESULT GetSensitivity(com::DWORD *pValue) override;
    com::HRESULT SetConvergence(com::DWORD value) override;
    com::HRESULT GetConvergence(com::DWORD *pValue) override;
    com::HRESULT SetRegionsX(com::DWORD value) override;
    com::HRESULT GetRegionsX(com::DWORD *pValue) override;
    com::HRESULT SetRegionsY(com::DWORD value) override;
    com::HRESULT GetRegionsY(com::DWORD *pValue) override;
    com::HRESULT SetThresholdMin(com::DWORD value) override;
    com::HRESULT GetThresholdMin(com::DWORD *pValue) override;
    com::HRESULT SetThresholdMax(com::DWORD value) override;
    com::HRESULT GetThresholdMax(com::DWORD *pValue) override;
    com::HRESULT SetThresholdStep(com::DWORD value) override;
    com::HRESULT GetThresholdStep(com::DWORD *pValue) override;
    com::HRESULT SetForegroundColor(com::DWORD value) override;
    com::HRESULT GetForegroundColor(com::DWORD *pValue) override;
    com::HRESULT SetBackgroundColor(com::DWORD value) override;
    com::HRESULT GetBackgroundColor(com::DWORD *pValue) override;
    com::HRESULT SetAutoInvert(BOOLEAN value) override;
    com::HRESULT GetAutoInvert(BOOLEAN *pValue) override;
    com::HRESULT SetMode(com::DWORD value) override;
    com::HRESULT GetMode(com::DWORD *pValue) override;
    com::HRESULT SetDelta(com::DWORD value) override;
    com::HRESULT GetDelta(com::DWORD *pValue) override;
    com::HRESULT SetFrames(com::DWORD value) override;
    com::HRESULT GetFrames(com::DWORD *pValue) override;
    com::HRESULT IncreaseThreshold() override;
    com::HRESULT DecreaseThreshold() override;
    com::HRESULT ResetColors() override;
    com::HRESULT SwapColors() override;
    com::HRESULT NextForegroundColor() override;
    com::HRESULT NextBackgroundColor() override;
    com::HRESULT RequestHistogramDump() override;

    // IPersistStream
    com::HRESULT GetClassID(com::CLSID *pClassID) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::IStream *pStm) override;
    com::HRESULT Save(com::IStream *pStm, com::BOOL fClearDirty) override;
    com::HRESULT GetSizeMax(com::ULONGLONG *pcbSize) override;

    // The region table as the last frame left it (entry 0, then the cells), for inspection.
    const CLetranoRegion *Regions() const { return m_pRegions; }
    int RegionCount() const { return m_nRegions; }
    int FieldsPerFrame() const { return m_FieldsPerFrame; }
    const CLetranoSettings &Settings() const { return *this; }
    CAverageStopwatch &HistogramStopwatch() { return m_HistogramStopwatch; }
    CAverageStopwatch &TransformStopwatch() { return m_TransformStopwatch; }
    dshow::CCritSec &SettingsLock() { return m_Lock; }

private:
    CLetrano();

    bool SelectHistogramBuilder(com::DWORD inFourCC);
    bool SelectConverter(com::DWORD inFourCC, com::DWORD outFourCC);
    com::HRESULT CreateRegions();
    void FreeRegions();
    void AnalyzeRegion(CLetranoRegion &region, const com::BYTE *pInput, com::LONG *frameHistogram);
    void ComputeThreshold(CLetranoRegion &region, const com::LONG *histogram);
    void ComputeHistogramSpread(CLetranoRegion &region, const com::LONG *histogram);
    void Convert(const CLetranoRegion &region, const com::BYTE *pInput, com::BYTE *pOutput);
    // Writes the histogram dump file; runs inside the frame's lock.
    void DumpHistogram(const CLetranoRegion &region, const com::LONG *histogram);

    // IncreaseThreshold (up) and DecreaseThreshold.
    com::HRESULT StepThreshold(bool up);
    // Stores a setter's value and marks the filter dirty when it changed.
    template <class T> void Store(T &field, T value);

    dshow::CCritSec m_Lock;
    CLetranoRegion *m_pRegions = nullptr;
    int m_nRegions = 0;
    int m_FieldsPerFrame = 1;
    com::DWORD m_FrameCounter = 0;
    HistogramBuilder m_pfnBuildHistogram = nullptr;
    Converter m_pfnConvert = nullptr;
    CAverageStopwatch m_HistogramStopwatch;
    CAverageStopwatch m_TransformStopwatch;
    // Written without the settings lock by EnableDebugPage and RequestHistogramDump.
    std::atomic<BOOLEAN> m_bDebugPage{0};
    std::atomic<BOOLEAN> m_bDumpRequested{0};
    bool m_bDirty = false;
    com::LONG m_SpreadLimit = 0;
};
