#pragma once
// The About page of a filter library: its version and copyright texts.
#include "BasePropertyPage.h"

class CAboutPropertyPage : public CBasePropertyPage {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);
    explicit CAboutPropertyPage(com::IUnknown *pUnk);

    win32::INT_PTR OnReceiveMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                    win32::LPARAM lParam) override;
};
