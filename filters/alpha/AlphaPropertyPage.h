#pragma once
// The alpha filter's General page: on/off, key colour, tolerance and opacity. Every change
// goes to the filter at once; Apply makes the filter's values the baseline, and leaving the
// page without Apply writes the baseline back.
#include "IAlphaFilter.h"

#include "BasePropertyPage.h"

#include "com/ComPtr.h"

// Dialog 100 and its controls.
inline constexpr int IDD_ALPHA_GENERAL = 100;
inline constexpr int IDS_ALPHA_GENERAL = 100;
inline constexpr int IDC_ENABLE = 1005;
inline constexpr int IDC_COLOR_SWATCH = 1093;
inline constexpr int IDC_CHOOSE_COLOR = 1051;
inline constexpr int IDC_TOLERANCE_TRACKBAR = 1094;
inline constexpr int IDC_TOLERANCE_EDIT = 101;
inline constexpr int IDC_TOLERANCE_UPDOWN = 1002;
inline constexpr int IDC_OPACITY_TRACKBAR = 1095;
inline constexpr int IDC_OPACITY_EDIT = 102;
inline constexpr int IDC_OPACITY_UPDOWN = 1004;
inline constexpr int IDC_RESTORE_DEFAULTS = 1003;

class CGeneralPropertyPage : public CBasePropertyPage {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);
    explicit CGeneralPropertyPage(com::IUnknown *pUnk);
    ~CGeneralPropertyPage() override;

    com::HRESULT OnConnect(com::IUnknown *pUnknown) override;
    com::HRESULT OnDisconnect() override;
    com::HRESULT OnActivate() override;
    com::HRESULT OnDeactivate() override;
    com::HRESULT OnApplyChanges() override;
    win32::INT_PTR OnReceiveMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                    win32::LPARAM lParam) override;

private:
    void ReadBaseline();
    // A new swatch brush of the colour (the old one deleted).
    void SetSwatch(win32::COLORREF color);
    void RedrawSwatch();
    // Handled (TRUE) and the page dirty when the last setter succeeded.
    win32::INT_PTR Result(com::HRESULT hr, win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                          win32::LPARAM lParam);
    win32::INT_PTR OnCommand(win32::HWND hwnd, win32::WPARAM wParam, win32::LPARAM lParam);
    win32::INT_PTR OnSlider(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam, win32::LPARAM lParam);

    com::ComPtr<IAlphaFilter> m_pFilter;
    com::BOOL m_Enabled = 1;
    com::DWORD m_Tolerance = 0;
    com::DWORD m_Opacity = 100;
    win32::COLORREF m_TransparentColor = 0;
    win32::HBRUSH m_hSwatchBrush = nullptr;
    win32::COLORREF m_CustomColors[16] = {};
};
