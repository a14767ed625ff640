/*
 * Takes a property page through its working life without opening a window: site, object, change,
 * apply, release. Site plays the host and records the status flags it is sent, while Page
 * overrides the base class's hooks to count calls and to choose what an apply returns. The test is
 * one sequence in which later steps rely on the state left by earlier ones, so the order of its
 * lines matters.
 */
#include "BasePropertyPage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win32;
using com::HRESULT;

namespace {

// A page site that records what the page tells it.
class Site final : public IPropertyPageSite {
public:
    HRESULT QueryInterface(com::REFIID, void **ppv) override
    {
        *ppv = nullptr;
        return com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT OnStatusChange(DWORD flags) override
    {
        changes.push_back(flags);
        return com::S_OK;
    }
    HRESULT GetLocaleID(LCID *) override { return com::E_NOTIMPL; }
    HRESULT GetPageContainer(com::IUnknown **) override { return com::E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG *) override { return com::S_FALSE; }
    // Starts at one for the test's own reference. The object lives on the stack, so Release counts
    // down and deletes nothing.
    long refs = 1;
    std::vector<DWORD> changes;
};

class Page final : public CBasePropertyPage {
public:
    Page() : CBasePropertyPage("Test page", nullptr, 100, 100) {}
    HRESULT OnConnect(com::IUnknown *p) override
    {
        connected.push_back(p);
        return com::S_OK;
    }
    HRESULT OnDisconnect() override
    {
        ++disconnects;
        return com::S_OK;
    }
    HRESULT OnApplyChanges() override
    {
        ++applies;
        return applyResult;
    }
    void Change() { SetDirty(); }
    std::vector<com::IUnknown *> connected;
    int disconnects = 0, applies = 0;
    // What OnApplyChanges hands back, so that one page can fail an apply and then succeed.
    HRESULT applyResult = com::S_OK;
};

TEST(BasePropertyPage, SiteObjectsDirtyFlagAndApply)
{
    Site site;
    Page page;
    EXPECT_EQ(com::E_UNEXPECTED, page.SetPageSite(nullptr)); // no site yet
    ASSERT_EQ(com::S_OK, page.SetPageSite(&site));
    // One reference of the test and one taken by the page; setting a null site at the end brings
    // it back to 1.
    EXPECT_EQ(2, site.refs);
    EXPECT_EQ(com::E_UNEXPECTED, page.SetPageSite(&site)); // one site at a time

    EXPECT_EQ(com::E_UNEXPECTED, page.Apply()); // no object yet
    com::IUnknown *object = reinterpret_cast<com::IUnknown *>(&site);
    EXPECT_EQ(com::E_POINTER, page.SetObjects(1, nullptr));
    EXPECT_EQ(com::E_UNEXPECTED, page.SetObjects(2, &object));
    ASSERT_EQ(com::S_OK, page.SetObjects(1, &object));
    ASSERT_EQ(1u, page.connected.size());
    EXPECT_EQ(object, page.connected[0]);

    // A clean page applies nothing.
    EXPECT_EQ(com::S_FALSE, page.IsPageDirty());
    EXPECT_EQ(com::S_OK, page.Apply());
    EXPECT_EQ(0, page.applies);

    page.Change();
    EXPECT_EQ(std::vector<DWORD>{PROPPAGESTATUS_DIRTY}, site.changes);
    EXPECT_EQ(com::S_OK, page.IsPageDirty());
    // A failing apply keeps the page dirty; a successful one cleans it.
    page.applyResult = com::E_FAIL;
    EXPECT_EQ(com::E_FAIL, page.Apply());
    EXPECT_EQ(com::S_OK, page.IsPageDirty());
    page.applyResult = com::S_OK;
    EXPECT_EQ(com::S_OK, page.Apply());
    // The failed and the successful apply both reached the hook; the apply on the clean page did
    // not.
    EXPECT_EQ(2, page.applies);
    EXPECT_EQ(com::S_FALSE, page.IsPageDirty());

    // Not shown: window operations are refused.
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(com::E_UNEXPECTED, page.Deactivate());
    EXPECT_EQ(com::E_UNEXPECTED, page.Show(SW_SHOWNORMAL));
    EXPECT_EQ(com::E_UNEXPECTED, page.Move(&r));
    EXPECT_EQ(com::E_POINTER, page.Activate(nullptr, nullptr, TRUE));
    EXPECT_EQ(com::E_POINTER, page.GetPageInfo(nullptr));

    // No objects with a null array is the way to disconnect, whereas one object with a null array
    // gave E_POINTER.
    EXPECT_EQ(com::S_OK, page.SetObjects(0, nullptr));
    EXPECT_EQ(1, page.disconnects);
    EXPECT_EQ(com::S_OK, page.SetPageSite(nullptr));
    EXPECT_EQ(1, site.refs);
}

} // namespace
