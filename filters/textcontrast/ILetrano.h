/*
 * Declares the COM contract through which a caller reads and changes the filter's settings, steps
 * its threshold or colours and asks for a histogram dump. CLetrano implements it and hands it out
 * for IID_ILetrano in NonDelegatingQueryInterface.
 */
#pragma once
// The Letrano filter's settings interface. Values are 32-bit unsigned; the two flags are
// one-byte Booleans. A setter refuses an out-of-range value with E_INVALIDARG and keeps the
// old one; a getter refuses a null result pointer with E_POINTER.
#include "com/Unknown.h"

inline constexpr com::IID IID_ILetrano = com::MakeGuid("{1BCFA246-6C5A-48FC-AE74-4768D2425942}");

using BOOLEAN = com::BYTE;

// Method order fixes the vtable callers are built against: moving or inserting one sends their
// calls to the wrong slot until they are rebuilt.
struct ILetrano : com::IUnknown {
    virtual com::HRESULT EnableDebugPage(BOOLEAN bEnable) = 0;
    virtual com::HRESULT SetSensitivity(com::DWORD value) = 0;
    virtual com::HRESULT GetSensitivity(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetConvergence(com::DWORD value) = 0;
    virtual com::HRESULT GetConvergence(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetRegionsX(com::DWORD value) = 0;
    virtual com::HRESULT GetRegionsX(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetRegionsY(com::DWORD value) = 0;
    virtual com::HRESULT GetRegionsY(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetThresholdMin(com::DWORD value) = 0;
    virtual com::HRESULT GetThresholdMin(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetThresholdMax(com::DWORD value) = 0;
    virtual com::HRESULT GetThresholdMax(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetThresholdStep(com::DWORD value) = 0;
    virtual com::HRESULT GetThresholdStep(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetForegroundColor(com::DWORD value) = 0;
    virtual com::HRESULT GetForegroundColor(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetBackgroundColor(com::DWORD value) = 0;
    virtual com::HRESULT GetBackgroundColor(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetAutoInvert(BOOLEAN value) = 0;
    virtual com::HRESULT GetAutoInvert(BOOLEAN *pValue) = 0;
    // CLetrano accepts 0 for a manual threshold, 1 for one found from the whole picture and 2 for
    // one per cell, and answers S_FALSE when that mode is already set.
    virtual com::HRESULT SetMode(com::DWORD value) = 0;
    virtual com::HRESULT GetMode(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetDelta(com::DWORD value) = 0;
    virtual com::HRESULT GetDelta(com::DWORD *pValue) = 0;
    virtual com::HRESULT SetFrames(com::DWORD value) = 0;
    virtual com::HRESULT GetFrames(com::DWORD *pValue) = 0;
    // Both step methods return S_OK for a plain step, S_FALSE when it lands on the limit and
    // E_FAIL when the threshold cannot move.
    virtual com::HRESULT IncreaseThreshold() = 0;
    virtual com::HRESULT DecreaseThreshold() = 0;
    virtual com::HRESULT ResetColors() = 0;
    virtual com::HRESULT SwapColors() = 0;
    virtual com::HRESULT NextForegroundColor() = 0;
    virtual com::HRESULT NextBackgroundColor() = 0;
    virtual com::HRESULT RequestHistogramDump() = 0;

protected:
    // Protected: callers give an object up through Release, not delete.
    ~ILetrano() = default;
};
