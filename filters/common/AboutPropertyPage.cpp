#include "AboutPropertyPage.h"

#include "VersionInfo.h"

#include <new>

using namespace win32;

com::CUnknown *CAboutPropertyPage::CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr)
{
    auto *page = new (std::nothrow) CAboutPropertyPage(pUnk);
    if (!page && phr)
        *phr = com::E_OUTOFMEMORY;
    return page;
}

CAboutPropertyPage::CAboutPropertyPage(com::IUnknown *pUnk)
    : CBasePropertyPage("About Property Page", pUnk, IDD_ABOUT, g_LibraryIdentity.idsAbout)
{
}

INT_PTR CAboutPropertyPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Everything except dialog creation is left to the base class.
    if (uMsg != WM_INITDIALOG)
        return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
    CAppVersionInfo info;
    std::u16string text;
    // A text that cannot be read leaves its control as the dialog template made it.
    if (info.GetVersionString(text))
        SetDlgItemTextW(hwnd, g_LibraryIdentity.idcVersion, text.c_str());
    if (info.GetCopyrightString(text))
        SetDlgItemTextW(hwnd, g_LibraryIdentity.idcCopyright, text.c_str());
    // TRUE lets the system set the default keyboard focus.
    return TRUE;
}
