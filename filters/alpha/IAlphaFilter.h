#pragma once
// The alpha filter's settings interface.
#include "com/Unknown.h"
#include "win32/Dialog.h"

inline constexpr com::IID IID_IAlphaFilter = com::MakeGuid("{972513ED-4E11-4560-86BE-81D2A112AB71}");

// Key colour as COLORREF 0x00BBGGRR; tolerance and opacity in percent (0-100). The setters
// take effect with the next frame.
struct IAlphaFilter : com::IUnknown {
    virtual com::HRESULT SetEnabled(com::BOOL enabled) = 0;
    virtual com::HRESULT GetEnabled(com::BOOL *pEnabled) = 0;
    virtual com::HRESULT SetTransparentColor(win32::COLORREF color) = 0;
    virtual com::HRESULT GetTransparentColor(win32::COLORREF *pColor) = 0;
    virtual com::HRESULT SetTolerance(com::DWORD percent) = 0;
    virtual com::HRESULT GetTolerance(com::DWORD *pPercent) = 0;
    virtual com::HRESULT SetOpacity(com::DWORD percent) = 0;
    virtual com::HRESULT GetOpacity(com::DWORD *pPercent) = 0;
    // At the end of the stream the message is posted to the window (wParam 0, lParam this
    // interface) instead of ending the stream downstream.
    virtual com::HRESULT SetNotifyWindow(win32::HWND hwnd, win32::UINT message) = 0;
    // Seeks the upstream back to the start; the times that follow go on from the last stop time.
    virtual com::HRESULT Restart() = 0;

protected:
    ~IAlphaFilter() = default;
};
