#pragma once
// The still-source filter's General page: the frame rate on a trackbar and an up-down.
// Each change goes to the filter at once; closing without Apply writes the baseline back.
#include "IStillSourceFilter.h"

#include "BasePropertyPage.h"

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
    IStillSourceFilter *m_pSettings = nullptr;
    com::DWORD m_FrameRate = 10; // the baseline
};
