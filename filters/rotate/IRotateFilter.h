#pragma once
// The rotate filter's settings interface and class identifier.
#include "com/Unknown.h"

inline constexpr com::CLSID CLSID_RotateFilter = com::MakeGuid("{33AB46D7-240F-444B-86A3-435FA386894C}");
inline constexpr com::IID IID_IRotateFilter = com::MakeGuid("{75FC37DD-8539-443A-9533-A941BB70ADF0}");

// Modes: 0 unchanged, 1 quarter turn, 2 diagonal mirror, 3 vertical flip.
struct IRotateFilter : com::IUnknown {
    virtual com::HRESULT SetMode(com::DWORD mode) = 0;
    virtual com::HRESULT GetMode(com::DWORD *pMode) = 0;

protected:
    ~IRotateFilter() = default;
};
