#pragma once
// Base of the libraries' property pages: the page's dialog (from the library's own
// resources) in the frame's window, its site, its objects and its dirty flag.
#include "com/Unknown.h"
#include "win32/Dialog.h"
#include "win32/PropertyPages.h"

// The library this code is linked into (its resources hold the dialogs and strings).
win32::HINSTANCE OwnModuleInstance();

class CBasePropertyPage : public win32::IPropertyPage, public com::CUnknown {
public:
    CBasePropertyPage(const char *pName, com::IUnknown *pUnk, int DialogId, int TitleId);
    ~CBasePropertyPage() override;

    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void **ppv) override;

    // IPropertyPage
    com::HRESULT SetPageSite(win32::IPropertyPageSite *pPageSite) override;
    com::HRESULT Activate(win32::HWND hWndParent, win32::LPCRECT pRect, win32::BOOL bModal) override;
    com::HRESULT Deactivate() override;
    com::HRESULT GetPageInfo(win32::PROPPAGEINFO *pPageInfo) override;
    com::HRESULT SetObjects(win32::ULONG cObjects, com::IUnknown **ppUnk) override;
    com::HRESULT Show(win32::UINT nCmdShow) override;
    com::HRESULT Move(win32::LPCRECT pRect) override;
    com::HRESULT IsPageDirty() override;
    com::HRESULT Apply() override;
    com::HRESULT Help(com::LPCWSTR pszHelpDir) override;
    com::HRESULT TranslateAccelerator(win32::MSG *pMsg) override;

    // What a page does at each step; the base does nothing and succeeds.
    virtual com::HRESULT OnConnect(com::IUnknown *pUnknown);
    virtual com::HRESULT OnDisconnect();
    virtual com::HRESULT OnActivate();
    virtual com::HRESULT OnDeactivate();
    virtual com::HRESULT OnApplyChanges();
    // Default handling: not handled (FALSE).
    virtual win32::INT_PTR OnReceiveMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                            win32::LPARAM lParam);

protected:
    // Marks the page dirty and tells its site.
    void SetDirty();

    win32::HWND m_hwnd = nullptr; // the page's dialog while active
    win32::HWND m_Dlg = nullptr;  // the same, known from WM_INITDIALOG on
    win32::IPropertyPageSite *m_pPageSite = nullptr;
    win32::BOOL m_bDirty = FALSE;
    int m_TitleId;
    int m_DialogId;
    win32::BOOL m_bObjectSet = FALSE;

private:
    static win32::INT_PTR DialogProc(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam, win32::LPARAM lParam);
};
