#pragma once
// The still-source filter's settings interface.
#include "com/Unknown.h"

inline constexpr com::IID IID_IStillSourceFilter = com::MakeGuid("{2B0FAFD9-3921-43A4-B24D-EEDF4B99D7BD}");

// Frames per second, 0 to 30; 0 delivers samples without time stamps.
struct IStillSourceFilter : com::IUnknown {
    virtual com::HRESULT SetFrameRate(com::DWORD fps) = 0;
    virtual com::HRESULT GetFrameRate(com::DWORD *pFps) = 0;

protected:
    ~IStillSourceFilter() = default;
};
