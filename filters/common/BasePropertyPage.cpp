#include "BasePropertyPage.h"

#include "com/TaskMem.h"
#include "win32/Module.h"
#include "win32/Resources.h"
#include "win32/Text.h"

#include <cstring>

using namespace win32;
using com::HRESULT;

namespace {
const int g_anchor = 0;
}

HINSTANCE OwnModuleInstance() { return ModuleFromAddress(&g_anchor); }

CBasePropertyPage::CBasePropertyPage(const char *pName, com::IUnknown *pUnk, int DialogId, int TitleId)
    : com::CUnknown(pName, pUnk), m_TitleId(TitleId), m_DialogId(DialogId)
{
}

CBasePropertyPage::~CBasePropertyPage()
{
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_pPageSite)
        m_pPageSite->Release();
}

HRESULT CBasePropertyPage::NonDelegatingQueryInterface(com::REFIID riid, void **ppv)
{
    if (riid == IID_IPropertyPage)
        return com::GetInterface(static_cast<IPropertyPage *>(this), ppv);
    return com::CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBasePropertyPage::SetPageSite(IPropertyPageSite *pPageSite)
{
    if (pPageSite) {
        if (m_pPageSite)
            return com::E_UNEXPECTED;
        m_pPageSite = pPageSite;
        m_pPageSite->AddRef();
    } else {
        if (!m_pPageSite)
            return com::E_UNEXPECTED;
        m_pPageSite->Release();
        m_pPageSite = nullptr;
    }
    return com::S_OK;
}

INT_PTR CBasePropertyPage::DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CBasePropertyPage *page = nullptr;
    if (uMsg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        page = reinterpret_cast<CBasePropertyPage *>(lParam);
        if (!page)
            return FALSE;
        page->m_Dlg = hwnd;
    } else {
        page = reinterpret_cast<CBasePropertyPage *>(GetWindowLongPtrW(hwnd, DWLP_USER));
        if (!page)
            return FALSE;
    }
    return page->OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

HRESULT CBasePropertyPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL)
{
    if (!pRect)
        return com::E_POINTER;
    if (m_hwnd)
        return com::E_UNEXPECTED;
    HWND dlg = CreateDialogParamW(OwnModuleInstance(), m_DialogId, hWndParent, &CBasePropertyPage::DialogProc,
                                  reinterpret_cast<LPARAM>(this));
    if (!dlg)
        return com::E_OUTOFMEMORY;
    m_hwnd = dlg;
    HRESULT hr = OnActivate();
    if (com::FAILED(hr)) {
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        m_Dlg = nullptr;
        return hr;
    }
    Move(pRect);
    return Show(SW_SHOWNORMAL);
}

HRESULT CBasePropertyPage::Deactivate()
{
    if (!m_hwnd)
        return com::E_UNEXPECTED;
    HRESULT hr = OnDeactivate();
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    m_Dlg = nullptr;
    return hr;
}

HRESULT CBasePropertyPage::GetPageInfo(PROPPAGEINFO *pPageInfo)
{
    if (!pPageInfo)
        return com::E_POINTER;
    WCHAR title[256];
    int n = LoadStringW(OwnModuleInstance(), UINT(m_TitleId), title, 256);
    auto *copy = static_cast<WCHAR *>(com::CoTaskMemAlloc((std::size_t(n) + 1) * sizeof(WCHAR)));
    if (!copy)
        return com::E_OUTOFMEMORY;
    std::memcpy(copy, title, (std::size_t(n) + 1) * sizeof(WCHAR));
    auto tpl = LoadDialogTemplate(OwnModuleInstance(), m_DialogId);
    if (!tpl) {
        com::CoTaskMemFree(copy);
        return com::E_FAIL;
    }
    pPageInfo->cb = sizeof(PROPPAGEINFO);
    pPageInfo->pszTitle = copy;
    pPageInfo->size = {DialogUnitsToPixelsX(tpl->cx), DialogUnitsToPixelsY(tpl->cy)};
    pPageInfo->pszDocString = nullptr;
    pPageInfo->pszHelpFile = nullptr;
    pPageInfo->dwHelpContext = 0;
    return com::S_OK;
}

HRESULT CBasePropertyPage::SetObjects(ULONG cObjects, com::IUnknown **ppUnk)
{
    if (cObjects == 1) {
        if (!ppUnk || !*ppUnk)
            return com::E_POINTER;
        m_bObjectSet = TRUE;
        return OnConnect(*ppUnk);
    }
    if (cObjects == 0) {
        m_bObjectSet = FALSE;
        return OnDisconnect();
    }
    return com::E_UNEXPECTED;
}

HRESULT CBasePropertyPage::Show(UINT nCmdShow)
{
    if (!m_hwnd)
        return com::E_UNEXPECTED;
    if (nCmdShow != SW_SHOW && nCmdShow != SW_SHOWNORMAL && nCmdShow != SW_HIDE)
        return com::E_INVALIDARG;
    ShowWindow(m_hwnd, int(nCmdShow));
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return com::S_OK;
}

HRESULT CBasePropertyPage::Move(LPCRECT pRect)
{
    if (!pRect)
        return com::E_POINTER;
    if (!m_hwnd)
        return com::E_UNEXPECTED;
    MoveWindow(m_hwnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return com::S_OK;
}

HRESULT CBasePropertyPage::IsPageDirty() { return m_bDirty ? com::S_OK : com::S_FALSE; }

HRESULT CBasePropertyPage::Apply()
{
    if (!m_bObjectSet || !m_pPageSite)
        return com::E_UNEXPECTED;
    if (!m_bDirty)
        return com::S_OK;
    HRESULT hr = OnApplyChanges();
    if (com::SUCCEEDED(hr))
        m_bDirty = FALSE;
    return hr;
}

HRESULT CBasePropertyPage::Help(com::LPCWSTR) { return com::E_NOTIMPL; }
HRESULT CBasePropertyPage::TranslateAccelerator(MSG *) { return com::E_NOTIMPL; }

HRESULT CBasePropertyPage::OnConnect(com::IUnknown *) { return com::S_OK; }
HRESULT CBasePropertyPage::OnDisconnect() { return com::S_OK; }
HRESULT CBasePropertyPage::OnActivate() { return com::S_OK; }
HRESULT CBasePropertyPage::OnDeactivate() { return com::S_OK; }
HRESULT CBasePropertyPage::OnApplyChanges() { return com::S_OK; }
INT_PTR CBasePropertyPage::OnReceiveMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void CBasePropertyPage::SetDirty()
{
    m_bDirty = TRUE;
    if (m_pPageSite)
        m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}
