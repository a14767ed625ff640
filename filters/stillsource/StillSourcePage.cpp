/*
 * Edits the filter's frame rate through an edit box, a spin control, a slider and a defaults
 * button. Each change goes to the filter at once, not on Apply; m_FrameRate keeps the rate to
 * return to. OnActivate and OnApplyChanges take that baseline from the filter, and OnDisconnect
 * writes it back, which undoes whatever was not applied.
 */
#include "StillSourcePage.h"

#include "VideoFormat.h"

#include <new>

using namespace win32;
using com::DWORD;
using com::HRESULT;

namespace {
// These numbers have to agree with the library's resources. The title and the edit box may share
// 101, as strings and dialog controls are numbered separately.
constexpr int IDD_GENERAL = 105;
constexpr int IDS_GENERAL_TITLE = 101;
constexpr int IDC_FRAMERATE_EDIT = 101;
constexpr int IDC_FRAMERATE_SPIN = 1002;
constexpr int IDC_DEFAULTS = 1003;
constexpr int IDC_FRAMERATE_SLIDER = 1094;
// Same limit as the filter's own; a higher control range would offer rates that the filter cuts to
// 30.
constexpr int MaxFrameRate = 30;
constexpr DWORD DefaultFrameRate = 10;
} // namespace

com::CUnknown *CGeneralPropertyPage::CreateInstance(com::IUnknown *pUnk, HRESULT *phr)
{
    auto *page = new (std::nothrow) CGeneralPropertyPage(pUnk);
    if (!page && phr)
        *phr = com::E_OUTOFMEMORY;
    return page;
}

CGeneralPropertyPage::CGeneralPropertyPage(com::IUnknown *pUnk)
    : CBasePropertyPage("Still Source General Page", pUnk, IDD_GENERAL, IDS_GENERAL_TITLE)
{
}

CGeneralPropertyPage::~CGeneralPropertyPage()
{
    com::SafeRelease(m_pSettings);
}

HRESULT CGeneralPropertyPage::OnConnect(com::IUnknown *pUnknown)
{
    if (!pUnknown)
        return com::E_POINTER;
    // Lets go of an earlier filter first, so connecting twice leaks no reference.
    com::SafeRelease(m_pSettings);
    return pUnknown->QueryInterface(IID_IStillSourceFilter, reinterpret_cast<void **>(&m_pSettings));
}

HRESULT CGeneralPropertyPage::OnDisconnect()
{
    if (m_pSettings) {
        // An unapplied change goes back to the baseline.
        m_pSettings->SetFrameRate(m_FrameRate);
        com::SafeRelease(m_pSettings);
    }
    return com::S_OK;
}

HRESULT CGeneralPropertyPage::OnActivate()
{
    if (!m_pSettings)
        return com::E_FAIL;
    const INITCOMMONCONTROLSEX init = {sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&init))
        return com::E_FAIL;
    // Reads the baseline before the controls are set from it.
    m_pSettings->GetFrameRate(&m_FrameRate);
    InitTrackbar(m_hwnd, IDC_FRAMERATE_SLIDER, 0, MaxFrameRate, int(m_FrameRate));
    SendDlgItemMessageW(m_hwnd, IDC_FRAMERATE_SPIN, UDM_SETRANGE32, 0, MaxFrameRate);
    SendDlgItemMessageW(m_hwnd, IDC_FRAMERATE_SPIN, UDM_SETPOS32, 0, LPARAM(m_FrameRate));
    return com::S_OK;
}

HRESULT CGeneralPropertyPage::OnDeactivate()
{
    return com::S_OK;
}

HRESULT CGeneralPropertyPage::OnApplyChanges()
{
    if (!m_pSettings)
        return com::E_POINTER;
    // The filter already has the new rate, so applying only moves the baseline. Reading it back
    // picks up the limit: 50 typed in becomes 30 here.
    m_pSettings->GetFrameRate(&m_FrameRate);
    return com::S_OK;
}

INT_PTR CGeneralPropertyPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HRESULT hr = com::E_FAIL;
    bool ours = false;
    // Without a connected filter there is nothing to set, and every message goes to the base page.
    if (m_pSettings) {
        if (uMsg == WM_COMMAND && LOWORD(wParam) == IDC_FRAMERATE_EDIT) {
            ours = true;
            BOOL translated = FALSE;
            hr = m_pSettings->SetFrameRate(GetDlgItemInt(hwnd, IDC_FRAMERATE_EDIT, &translated, FALSE));
        } else if (uMsg == WM_COMMAND && LOWORD(wParam) == IDC_DEFAULTS) {
            ours = true;
            hr = m_pSettings->SetFrameRate(DefaultFrameRate);
            // Moving the slider by message sends no WM_HSCROLL back, so the controls do not set
            // each other off in a loop.
            SendDlgItemMessageW(hwnd, IDC_FRAMERATE_SLIDER, TBM_SETPOS, TRUE, LPARAM(DefaultFrameRate));
            SendDlgItemMessageW(hwnd, IDC_FRAMERATE_SPIN, UDM_SETPOS32, 0, LPARAM(DefaultFrameRate));
        } else if (uMsg == WM_HSCROLL && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_FRAMERATE_SLIDER) {
            ours = true;
            const LRESULT pos = SendDlgItemMessageW(hwnd, IDC_FRAMERATE_SLIDER, TBM_GETPOS, 0, 0);
            SendDlgItemMessageW(hwnd, IDC_FRAMERATE_SPIN, UDM_SETPOS32, 0, pos);
            hr = m_pSettings->SetFrameRate(DWORD(pos));
        } else if (uMsg == WM_VSCROLL && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_FRAMERATE_SPIN) {
            ours = true;
            const LRESULT pos = SendDlgItemMessageW(hwnd, IDC_FRAMERATE_SPIN, UDM_GETPOS32, 0, 0);
            SendDlgItemMessageW(hwnd, IDC_FRAMERATE_SLIDER, TBM_SETPOS, TRUE, pos);
            hr = m_pSettings->SetFrameRate(DWORD(pos));
        }
    }
    // A rate the filter refuses, as it does while running, does not mark the page dirty; the
    // message then goes on to the base page.
    if (ours && hr == com::S_OK) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}
