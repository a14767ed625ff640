/*
 * Edits the filter's live settings through one interface pointer, taken in OnConnect and released
 * in OnDisconnect. Activation fills the controls from the filter, and the command and slider
 * handlers call its setters directly. Both handlers end in Result, which turns the last HRESULT
 * into the dirty mark or passes the message to the base class. Messages reach those handlers only
 * while the pointer is held, so they use it without a check of their own.
 */
#include "AlphaPropertyPage.h"

#include "VideoFormat.h"

#include "win32/ColorDialog.h"

#include <new>

using namespace win32;
using com::HRESULT;

com::CUnknown *CGeneralPropertyPage::CreateInstance(com::IUnknown *pUnk, HRESULT *phr)
{
    auto *page = new (std::nothrow) CGeneralPropertyPage(pUnk);
    // A failed allocation is reported through phr when the caller gave one; on success *phr is
    // left as it was.
    if (!page && phr)
        *phr = com::E_OUTOFMEMORY;
    return page;
}

CGeneralPropertyPage::CGeneralPropertyPage(com::IUnknown *pUnk)
    : CBasePropertyPage("Alpha Filter General Property Page", pUnk, IDD_ALPHA_GENERAL, IDS_ALPHA_GENERAL)
{
}

CGeneralPropertyPage::~CGeneralPropertyPage()
{
    // OnDeactivate nulls the handle after deleting it, so the brush is not deleted twice here.
    if (m_hSwatchBrush)
        DeleteObject(m_hSwatchBrush);
}

void CGeneralPropertyPage::ReadBaseline()
{
    m_pFilter->GetEnabled(&m_Enabled);
    m_pFilter->GetTransparentColor(&m_TransparentColor);
    m_pFilter->GetTolerance(&m_Tolerance);
    m_pFilter->GetOpacity(&m_Opacity);
}

HRESULT CGeneralPropertyPage::OnConnect(com::IUnknown *pUnknown)
{
    if (!pUnknown)
        return com::E_POINTER;
    HRESULT hr = pUnknown->QueryInterface(IID_IAlphaFilter, m_pFilter.PutVoid());
    // A page that is never shown writes back what the filter had, not the page's defaults.
    if (com::SUCCEEDED(hr) && m_pFilter)
        ReadBaseline();
    return hr;
}

HRESULT CGeneralPropertyPage::OnDisconnect()
{
    // Without a connection there is nothing to write back, so a repeated call succeeds and does
    // nothing.
    if (!m_pFilter)
        return com::S_OK;
    // The write-back has to come before Reset drops the pointer. After Apply the baseline holds
    // the filter's own values, so these calls then change nothing.
    m_pFilter->SetEnabled(m_Enabled);
    m_pFilter->SetTransparentColor(m_TransparentColor);
    m_pFilter->SetTolerance(m_Tolerance);
    m_pFilter->SetOpacity(m_Opacity);
    m_pFilter.Reset();
    return com::S_OK;
}

HRESULT CGeneralPropertyPage::OnActivate()
{
    if (!m_pFilter)
        return com::E_FAIL;
    // The up-down and trackbar window classes must be registered before the controls below are
    // used.
    const INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&icc))
        return com::E_FAIL;
    // Changes not applied yet keep the baseline they started from, so that leaving the frame
    // without Apply undoes them even after the page was shown again.
    if (!m_bDirty)
        ReadBaseline();
    // The controls show the filter's current values, not the baseline. If tolerance went from 20
    // to 35 without Apply, a page shown again displays 35 while m_Tolerance stays 20 for
    // OnDisconnect.
    BOOL enabled = m_Enabled;
    com::DWORD tolerance = m_Tolerance, opacity = m_Opacity;
    COLORREF color = m_TransparentColor;
    m_pFilter->GetEnabled(&enabled);
    m_pFilter->GetTolerance(&tolerance);
    m_pFilter->GetOpacity(&opacity);
    m_pFilter->GetTransparentColor(&color);

    CheckDlgButton(m_hwnd, IDC_ENABLE, enabled ? BST_CHECKED : BST_UNCHECKED);
    InitTrackbar(m_hwnd, IDC_TOLERANCE_TRACKBAR, 0, 100, int(tolerance));
    // The range is set before the position because an up-down control limits a new position to its
    // range.
    SendDlgItemMessageW(m_hwnd, IDC_TOLERANCE_UPDOWN, UDM_SETRANGE32, 0, 100);
    SendDlgItemMessageW(m_hwnd, IDC_TOLERANCE_UPDOWN, UDM_SETPOS32, 0, LPARAM(tolerance));
    InitTrackbar(m_hwnd, IDC_OPACITY_TRACKBAR, 0, 100, int(opacity));
    SendDlgItemMessageW(m_hwnd, IDC_OPACITY_UPDOWN, UDM_SETRANGE32, 0, 100);
    SendDlgItemMessageW(m_hwnd, IDC_OPACITY_UPDOWN, UDM_SETPOS32, 0, LPARAM(opacity));
    SetSwatch(color);
    return com::S_OK;
}

HRESULT CGeneralPropertyPage::OnDeactivate()
{
    // With the handle null, OnReceiveMessage leaves the swatch's colouring to the base class until
    // SetSwatch makes a new brush.
    if (m_hSwatchBrush) {
        DeleteObject(m_hSwatchBrush);
        m_hSwatchBrush = nullptr;
    }
    return com::S_OK;
}

HRESULT CGeneralPropertyPage::OnApplyChanges()
{
    if (!m_pFilter)
        return com::E_POINTER;
    // Nothing is sent to the filter, which already has the changes; reading them back makes them
    // what OnDisconnect will write.
    ReadBaseline();
    return com::S_OK;
}

void CGeneralPropertyPage::SetSwatch(COLORREF color)
{
    if (m_hSwatchBrush)
        DeleteObject(m_hSwatchBrush);
    // The page owns this brush. If creation fails the handle is null, and OnReceiveMessage checks
    // for that before using it.
    m_hSwatchBrush = CreateSolidBrush(color);
}

void CGeneralPropertyPage::RedrawSwatch()
{
    // Call SetSwatch first: UpdateWindow repaints at once, and the control then asks for its brush
    // through WM_CTLCOLORSTATIC.
    HWND swatch = GetDlgItem(m_hwnd, IDC_COLOR_SWATCH);
    InvalidateRect(swatch, nullptr, FALSE);
    UpdateWindow(swatch);
}

INT_PTR CGeneralPropertyPage::Result(HRESULT hr, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Only S_OK counts; any other code, S_FALSE included, leaves the page unmarked and hands the
    // message on.
    if (hr == com::S_OK) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

INT_PTR CGeneralPropertyPage::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // Stays a failure unless a setter replaces it, so unknown controls fall through to the base
    // class.
    HRESULT hr = com::E_FAIL;
    switch (LOWORD(DWORD_PTR(wParam))) {
    // Sets the same values the page's members start with: enabled, tolerance 0, opacity 100,
    // colour 0. The colour setter comes last, and its result alone decides whether the page
    // becomes dirty.
    case IDC_RESTORE_DEFAULTS:
        m_pFilter->SetEnabled(TRUE);
        CheckDlgButton(hwnd, IDC_ENABLE, BST_CHECKED);
        m_pFilter->SetTolerance(0);
        SendDlgItemMessageW(hwnd, IDC_TOLERANCE_TRACKBAR, TBM_SETPOS, TRUE, 0);
        SendDlgItemMessageW(hwnd, IDC_TOLERANCE_UPDOWN, UDM_SETPOS32, 0, 0);
        m_pFilter->SetOpacity(100);
        SendDlgItemMessageW(hwnd, IDC_OPACITY_TRACKBAR, TBM_SETPOS, TRUE, 100);
        SendDlgItemMessageW(hwnd, IDC_OPACITY_UPDOWN, UDM_SETPOS32, 0, 100);
        hr = m_pFilter->SetTransparentColor(0);
        if (hr == com::S_OK) {
            SetSwatch(0);
            RedrawSwatch();
        }
        break;
    case IDC_ENABLE:
        hr = m_pFilter->SetEnabled(IsDlgButtonChecked(hwnd, IDC_ENABLE) == BST_CHECKED ? TRUE : FALSE);
        break;
    case IDC_CHOOSE_COLOR: {
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = hwnd;
        // CC_RGBINIT makes the dialog open on this colour. The custom colours live in the page, so
        // they last from one opening to the next.
        m_pFilter->GetTransparentColor(&cc.rgbResult);
        cc.lpCustColors = m_CustomColors;
        cc.Flags = CC_FULLOPEN | CC_RGBINIT;
        // Cancel leaves hr a failure, so the filter keeps its colour and the page is not marked
        // dirty.
        if (!ChooseColorW(&cc))
            break;
        hr = m_pFilter->SetTransparentColor(cc.rgbResult);
        if (hr == com::S_OK) {
            SetSwatch(cc.rgbResult);
            RedrawSwatch();
        }
        break;
    }
    default: break;
    }
    return Result(hr, hwnd, WM_COMMAND, wParam, lParam);
}

INT_PTR CGeneralPropertyPage::OnSlider(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // For scroll messages sent by a control, lParam is that control's window handle.
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    HRESULT hr = com::E_FAIL;
    if (uMsg == WM_HSCROLL && (id == IDC_TOLERANCE_TRACKBAR || id == IDC_OPACITY_TRACKBAR)) {
        // The position is asked of the control because wParam carries it only for some scroll
        // codes. The paired up-down is then moved to match, so both show one value.
        const int pos = int(SendDlgItemMessageW(hwnd, id, TBM_GETPOS, 0, 0));
        const bool tolerance = id == IDC_TOLERANCE_TRACKBAR;
        SendDlgItemMessageW(hwnd, tolerance ? IDC_TOLERANCE_UPDOWN : IDC_OPACITY_UPDOWN, UDM_SETPOS32, 0, pos);
        hr = tolerance ? m_pFilter->SetTolerance(com::DWORD(pos)) : m_pFilter->SetOpacity(com::DWORD(pos));
    } else if (uMsg == WM_VSCROLL && (id == IDC_TOLERANCE_UPDOWN || id == IDC_OPACITY_UPDOWN)) {
        // The same in the other direction: the arrows were used, so the trackbar follows.
        const int pos = int(SendDlgItemMessageW(hwnd, id, UDM_GETPOS32, 0, 0));
        const bool tolerance = id == IDC_TOLERANCE_UPDOWN;
        SendDlgItemMessageW(hwnd, tolerance ? IDC_TOLERANCE_TRACKBAR : IDC_OPACITY_TRACKBAR, TBM_SETPOS, TRUE, pos);
        hr = tolerance ? m_pFilter->SetTolerance(com::DWORD(pos)) : m_pFilter->SetOpacity(com::DWORD(pos));
    }
    return Result(hr, hwnd, uMsg, wParam, lParam);
}

INT_PTR CGeneralPropertyPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pFilter) {
        switch (uMsg) {
        case WM_COMMAND: return OnCommand(hwnd, wParam, lParam);
        case WM_HSCROLL:
        case WM_VSCROLL: return OnSlider(hwnd, uMsg, wParam, lParam);
        case WM_CTLCOLORSTATIC:
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_COLOR_SWATCH && m_hSwatchBrush) {
                COLORREF color = 0;
                m_pFilter->GetTransparentColor(&color);
                // The text background gets the key colour too, so it matches the brush. The brush
                // stays the page's to delete.
                SetBkColor(reinterpret_cast<HDC>(wParam), color);
                return reinterpret_cast<INT_PTR>(m_hSwatchBrush);
            }
            break;
        default: break;
        }
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}
