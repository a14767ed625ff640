#pragma once
// The property frame: one tab per page, OK, Cancel and Apply. Pages are created by class
// identifier through the registry, get a site and the objects; the page of the shown tab
// is active. Closing deactivates the shown page and takes the objects from every page.
#include "win32/PropertyPages.h"

#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace win32 {

class PropertyFrame {
public:
    PropertyFrame(std::u16string caption, std::vector<com::IUnknown *> objects, std::vector<com::CLSID> pages,
                  QWidget *owner = nullptr);
    ~PropertyFrame();
    PropertyFrame(const PropertyFrame &) = delete;
    PropertyFrame &operator=(const PropertyFrame &) = delete;

    // Creates the pages and shows the first; the first failure ends it (nothing stays open).
    com::HRESULT Open();
    int PageCount() const;
    int CurrentPage() const;
    std::u16string PageTitle(int index) const;
    com::HRESULT SelectPage(int index);
    // The dialog window of the shown page (null when none is active).
    HWND ActivePageWindow() const;
    bool IsApplyEnabled() const;

    com::HRESULT Apply();
    void Ok();
    void Cancel();
    bool IsOpen() const;
    QDialog *Dialog() const;
    // Runs the frame modally until OK, Cancel or close.
    int Exec();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Shows the frame for the objects and pages and returns when it is closed.
com::HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, com::LPCWSTR caption, ULONG cObjects,
                                    com::IUnknown **ppUnk, ULONG cPages, const com::CLSID *pPageClsID, LCID lcid,
                                    DWORD dwReserved, void *pvReserved);

// The pages an object names through ISpecifyPropertyPages (E_NOINTERFACE without it).
com::HRESULT GetObjectPages(com::IUnknown *object, std::vector<com::CLSID> &pages);

} // namespace win32
