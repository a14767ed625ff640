#pragma once
// Property page interfaces: the page, the site the frame gives it, and the object's list of
// its pages. Interfaces keep their declared method order.
#include "com/Unknown.h"
#include "win32/Dialog.h"

namespace win32 {

inline constexpr com::IID IID_IPropertyPage = com::MakeGuid("{B196B28D-BAB4-101A-B69C-00AA00341D07}");
inline constexpr com::IID IID_IPropertyPageSite = com::MakeGuid("{B196B28C-BAB4-101A-B69C-00AA00341D07}");
inline constexpr com::IID IID_ISpecifyPropertyPages = com::MakeGuid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");

inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

struct SIZE {
    LONG cx, cy;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Texts are task memory, freed by the caller.
struct PROPPAGEINFO {
    ULONG cb;
    com::LPOLESTR pszTitle;
    SIZE size;
    com::LPOLESTR pszDocString;
    com::LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

// A counted array of GUIDs in task memory.
struct CAUUID {
    ULONG cElems;
    com::GUID *pElems;
};

struct IPropertyPageSite : com::IUnknown {
    virtual com::HRESULT OnStatusChange(DWORD dwFlags) = 0;
    virtual com::HRESULT GetLocaleID(LCID *pLocaleID) = 0;
    virtual com::HRESULT GetPageContainer(com::IUnknown **ppUnk) = 0;
    virtual com::HRESULT TranslateAccelerator(MSG *pMsg) = 0;

protected:
    ~IPropertyPageSite() = default;
};

struct IPropertyPage : com::IUnknown {
    virtual com::HRESULT SetPageSite(IPropertyPageSite *pPageSite) = 0;
    virtual com::HRESULT Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) = 0;
    virtual com::HRESULT Deactivate() = 0;
    virtual com::HRESULT GetPageInfo(PROPPAGEINFO *pPageInfo) = 0;
    virtual com::HRESULT SetObjects(ULONG cObjects, com::IUnknown **ppUnk) = 0;
    virtual com::HRESULT Show(UINT nCmdShow) = 0;
    virtual com::HRESULT Move(LPCRECT pRect) = 0;
    virtual com::HRESULT IsPageDirty() = 0;
    virtual com::HRESULT Apply() = 0;
    virtual com::HRESULT Help(com::LPCWSTR pszHelpDir) = 0;
    virtual com::HRESULT TranslateAccelerator(MSG *pMsg) = 0;

protected:
    ~IPropertyPage() = default;
};

struct ISpecifyPropertyPages : com::IUnknown {
    virtual com::HRESULT GetPages(CAUUID *pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

} // namespace win32
