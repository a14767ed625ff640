// The Letrano pages in the property frame, on a filter created through the library: the
// controls follow the filter, every change reaches the filter at once, Apply keeps the
// changes and closing without it undoes them; the colour boxes draw their swatches.
#include "ILetrano.h"
#include "LetranoGuids.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Server.h"
#include "dshow/Interfaces.h"
#include "win32/Dialog.h"
#include "win32/PropertyFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace com;
namespace fs = std::filesystem;
using win32::HWND;

namespace {

using filter_tests::EnsureApp;

// Each test gets a newly created filter, and Open may put several frames on it in turn. Control
// numbers belong to a page, not to the frame: 1014 goes with the maximum threshold on the
// Algorithm page and with the delta on the Debug page, so a number means something only together
// with the right page window.
class LetranoPages : public filter_tests::TemporaryRegistry {
protected:
    void SetUp() override
    {
        // Qt needs the application object before any widget is constructed, and the pages are
        // built from widgets.
        EnsureApp();
        // Registration has to come first, because CoCreateInstance finds the library through the
        // class's registry entry.
        ASSERT_EQ(RegisterServer(TEXTCONTRAST_LIBRARY), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_Letrano, nullptr, CLSCTX_INPROC_SERVER, IID_ILetrano, m_filter.PutVoid()),
                  S_OK);
    }
    void TearDown() override
    {
        // The frame goes before the filter, since it was built on a raw pointer to it.
        m_frame.reset();
        m_filter.Reset();
    }

    // With no list given, the filter itself names its pages, so anything that changes that list
    // must be set before this call. The window returned belongs to the active page; after
    // SelectPage, or after another Open, it has to be fetched again.
    HWND Open(std::vector<CLSID> pages = {})
    {
        if (pages.empty()) {
            EXPECT_EQ(win32::GetObjectPages(m_filter.Get(), pages), S_OK);
        }
        // On a second call emplace destroys the previous frame before building the new one, so the
        // new pages read the filter's current values.
        m_frame.emplace(u"Letrano", std::vector<IUnknown *>{m_filter.Get()}, pages);
        EXPECT_EQ(m_frame->Open(), S_OK);
        return m_frame->ActivePageWindow();
    }

    DWORD Get(HRESULT (ILetrano::*getter)(DWORD *)) const
    {
        // The odd start value makes a getter that writes nothing stand out, as the HRESULT is not
        // looked at. GetAutoInvert takes a BOOLEAN pointer and so cannot go through here.
        DWORD v = 0xDEAD;
        (m_filter.Get()->*getter)(&v);
        return v;
    }
    static int Pos(HWND dlg, int trackbar) { return int(win32::SendDlgItemMessageW(dlg, trackbar, win32::TBM_GETPOS, 0, 0)); }
    static int UpDown(HWND dlg, int id) { return int(win32::SendDlgItemMessageW(dlg, id, win32::UDM_GETPOS32, 0, 0)); }
    static std::u16string Text(HWND dlg, int id)
    {
        win32::WCHAR t[64] = {};
        win32::GetDlgItemTextW(dlg, id, t, 64);
        return t;
    }
    // The result is the zero-based item index, or -1 (CB_ERR) when nothing is selected.
    static int Selected(HWND dlg, int combo)
    {
        return int(win32::SendDlgItemMessageW(dlg, combo, win32::CB_GETCURSEL, 0, 0));
    }
    static std::vector<std::u16string> Items(HWND dlg, int combo)
    {
        std::vector<std::u16string> items;
        const int n = int(win32::SendDlgItemMessageW(dlg, combo, win32::CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT is given no buffer size, so item texts must stay below 64 characters,
            // terminator included.
            win32::WCHAR t[64] = {};
            win32::SendDlgItemMessageW(dlg, combo, win32::CB_GETLBTEXT, win32::WPARAM(i), reinterpret_cast<win32::LPARAM>(t));
            items.push_back(t);
        }
        return items;
    }
    // Works on the Qt slider itself so that its valueChanged signal fires as it does for a user's
    // drag. Setting the value it already has emits nothing. A failed ASSERT leaves just this
    // helper, and the test carries on.
    static void MoveSlider(HWND dlg, int id, int value)
    {
        auto *slider = qobject_cast<QSlider *>(win32::WidgetOf(win32::GetDlgItem(dlg, id)));
        ASSERT_NE(slider, nullptr);
        slider->setValue(value);
    }
    static void Choose(HWND dlg, int id, int index)
    {
        auto *combo = qobject_cast<QComboBox *>(win32::WidgetOf(win32::GetDlgItem(dlg, id)));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the
        // user, so it is sent by hand. It is sent even if the index was already current.
        emit combo->activated(index);
    }
    static void Click(HWND dlg, int id) { win32::SendDlgItemMessageW(dlg, id, win32::BM_CLICK, 0, 0); }

    // Declared before the frame, so that it is destroyed after it.
    ComPtr<ILetrano> m_filter;
    std::optional<win32::PropertyFrame> m_frame;
};

TEST_F(LetranoPages, GeneralPageShowsTheFilterValues)
{
    // The values set here differ from the defaults, so a page showing defaults would fail.
    // RegionsY is left alone and must show its default of 9.
    m_filter->SetMode(2);
    m_filter->SetForegroundColor(1);
    m_filter->SetBackgroundColor(6);
    m_filter->SetAutoInvert(TRUE);
    m_filter->SetRegionsX(40);
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(m_frame->PageCount(), 3);
    EXPECT_EQ(m_frame->PageTitle(0), u"General");
    EXPECT_EQ(m_frame->PageTitle(1), u"Algorithm");
    EXPECT_EQ(m_frame->PageTitle(2), u"About...");

    EXPECT_EQ(Items(dlg, 1003), (std::vector<std::u16string>{u"Manual", u"Global", u"Local (Regions)"}));
    EXPECT_EQ(Selected(dlg, 1003), 2);
    const std::vector<std::u16string> colours = {u"Black", u"Red",     u"Green",  u"Blue",
                                                 u"Cyan",  u"Magenta", u"Yellow", u"White"};
    EXPECT_EQ(Items(dlg, 1001), colours);
    EXPECT_EQ(Items(dlg, 1002), colours);
    // A COLORREF holds blue in the high byte and red in the low one, so Cyan (item 4) is 0xFFFF00;
    // read as RGB that would be yellow.
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, 1002, win32::CB_GETITEMDATA, 4, 0), 0xFFFF00);
    EXPECT_EQ(Selected(dlg, 1001), 6);
    EXPECT_EQ(Selected(dlg, 1002), 1);
    EXPECT_EQ(win32::IsDlgButtonChecked(dlg, 1004), win32::BST_CHECKED);
    // Trackbar, up-down and edit box are three views of one value and must agree.
    EXPECT_EQ(Pos(dlg, 1023), 40);
    EXPECT_EQ(UpDown(dlg, 1020), 40);
    EXPECT_EQ(Text(dlg, 1019), u"40");
    EXPECT_EQ(Pos(dlg, 1024), 9);
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, 1023, win32::TBM_GETRANGEMAX, 0, 0), 160);
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, 1024, win32::TBM_GETRANGEMIN, 0, 0), 1);
    // Filling the controls while the page opens must not count as a change.
    EXPECT_FALSE(m_frame->IsApplyEnabled());

    // The colour boxes draw the swatch of their item: Red (COLORREF 0x0000FF) in the foreground box.
    QWidget *fg = win32::WidgetOf(win32::GetDlgItem(dlg, 1002));
    // Scans the middle row of the left third for one pure red pixel. QImage has red in the high
    // byte, hence 0xFF0000 here, and the mask drops alpha.
    const QImage image = fg->grab().toImage();
    bool red = false;
    for (int x = 0; x < image.width() / 3 && !red; ++x)
        red = (image.pixel(x, image.height() / 2) & 0xFFFFFF) == 0xFF0000;
    EXPECT_TRUE(red);
}

TEST_F(LetranoPages, TrackbarChangesTheFilterAtOnceAndCancelPutsItBack)
{
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    MoveSlider(dlg, 1023, 40);
    EXPECT_EQ(UpDown(dlg, 1020), 40);
    EXPECT_EQ(Get(&ILetrano::GetRegionsX), 40u);
    EXPECT_TRUE(m_frame->IsApplyEnabled());
    Choose(dlg, 1001, 3);
    EXPECT_EQ(Get(&ILetrano::GetBackgroundColor), 3u);
    Click(dlg, 1004);
    BOOLEAN invert = 0;
    m_filter->GetAutoInvert(&invert);
    EXPECT_EQ(invert, 1);
    m_frame->Cancel();
    // 16 and 7 are the values from before the frame opened, so Cancel undoes changes that had
    // already reached the filter.
    EXPECT_EQ(Get(&ILetrano::GetRegionsX), 16u);
    EXPECT_EQ(Get(&ILetrano::GetBackgroundColor), 7u);
    m_filter->GetAutoInvert(&invert);
    EXPECT_EQ(invert, 0);
}

TEST_F(LetranoPages, AfterApplyCancelLeavesTheFilter)
{
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Choose(dlg, 1002, 5);
    // The up arrow is a child button of the up-down control; one click takes RegionsY from 9 to
    // 10, and the trackbar has to follow.
    auto *up = win32::WidgetOf(win32::GetDlgItem(dlg, 1022))->findChild<QToolButton *>("up");
    ASSERT_NE(up, nullptr);
    up->click();
    EXPECT_EQ(Get(&ILetrano::GetRegionsY), 10u);
    EXPECT_EQ(Pos(dlg, 1024), 10);
    ASSERT_EQ(m_frame->Apply(), S_OK);
    EXPECT_FALSE(m_frame->IsApplyEnabled());
    // Apply has made the present values the ones to return to, so this Cancel finds nothing to
    // undo.
    m_frame->Cancel();
    EXPECT_EQ(Get(&ILetrano::GetForegroundColor), 5u);
    EXPECT_EQ(Get(&ILetrano::GetRegionsY), 10u);
}

TEST_F(LetranoPages, AModeTheFilterAlreadyHasDoesNotMakeThePageDirty)
{
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    m_filter->SetMode(2); // changed by another caller
    // The choice is compared with the filter's current mode, not with what the page showed on
    // opening: 2 equals 2 and leaves the page unchanged, while 0 below differs.
    Choose(dlg, 1003, 2);
    EXPECT_FALSE(m_frame->IsApplyEnabled());
    Choose(dlg, 1003, 0);
    EXPECT_EQ(Get(&ILetrano::GetMode), 0u);
    EXPECT_TRUE(m_frame->IsApplyEnabled());
}

TEST_F(LetranoPages, RestoreDefaultsMarksThePageDirtyEvenAtTheDefaults)
{
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // Unlike choosing a mode, this button makes no comparison with the filter's values.
    Click(dlg, 1005);
    EXPECT_TRUE(m_frame->IsApplyEnabled());

    m_frame->Cancel();
    m_filter->SetMode(0);
    m_filter->SetForegroundColor(2);
    m_filter->SetRegionsX(3);
    dlg = Open();
    Click(dlg, 1005);
    EXPECT_EQ(Get(&ILetrano::GetMode), 1u);
    EXPECT_EQ(Get(&ILetrano::GetForegroundColor), 0u);
    EXPECT_EQ(Get(&ILetrano::GetRegionsX), 16u);
    EXPECT_EQ(Selected(dlg, 1003), 1);
    EXPECT_EQ(Selected(dlg, 1002), 0);
    EXPECT_EQ(Pos(dlg, 1023), 16);
    EXPECT_EQ(UpDown(dlg, 1020), 16);
    m_frame->Ok();
    // 16 shows that Ok kept the defaults; an undo would have brought back the 3 set before
    // opening.
    EXPECT_EQ(Get(&ILetrano::GetRegionsX), 16u);
}

TEST_F(LetranoPages, AlgorithmMaximumRestoredUnlessApplied)
{
    HWND dlg = Open();
    ASSERT_EQ(m_frame->SelectPage(1), S_OK);
    // Open returned the General page's window, so the Algorithm page's window is fetched after the
    // switch.
    dlg = m_frame->ActivePageWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Pos(dlg, 1025), 0);
    EXPECT_EQ(Pos(dlg, 1009), 2);
    EXPECT_EQ(Pos(dlg, 1012), 0);
    EXPECT_EQ(Pos(dlg, 1015), 255);
    EXPECT_EQ(Pos(dlg, 1018), 5);
    MoveSlider(dlg, 1015, 180);
    EXPECT_EQ(Get(&ILetrano::GetThresholdMax), 180u);
    EXPECT_EQ(UpDown(dlg, 1014), 180);
    m_frame->Cancel();
    EXPECT_EQ(Get(&ILetrano::GetThresholdMax), 255u);

    Open();
    m_frame->SelectPage(1);
    dlg = m_frame->ActivePageWindow();
    MoveSlider(dlg, 1015, 180);
    MoveSlider(dlg, 1025, 30);
    ASSERT_EQ(m_frame->Apply(), S_OK);
    m_frame->Cancel();
    // The same move to 180 that was undone above now survives, as Apply came before Cancel.
    EXPECT_EQ(Get(&ILetrano::GetThresholdMax), 180u);
    EXPECT_EQ(Get(&ILetrano::GetSensitivity), 30u);

    // Restore Defaults on this page, the minimum not held below the maximum.
    Open();
    m_frame->SelectPage(1);
    dlg = m_frame->ActivePageWindow();
    // The maximum is still 180 from the Apply above, so a minimum of 200 lies beyond it. The
    // button must then reset all three: maximum 180 to 255, sensitivity 30 to 0, minimum 200 to 0.
    MoveSlider(dlg, 1012, 200);
    Click(dlg, 1005);
    EXPECT_EQ(Get(&ILetrano::GetThresholdMax), 255u);
    EXPECT_EQ(Get(&ILetrano::GetSensitivity), 0u);
    EXPECT_EQ(Get(&ILetrano::GetThresholdMin), 0u);
    EXPECT_EQ(Pos(dlg, 1015), 255);
    EXPECT_TRUE(m_frame->IsApplyEnabled());
}

TEST_F(LetranoPages, DebugPageOnRequestAndItsValues)
{
    // Must precede Open, which asks the filter for its page list; the Debug page then comes in
    // before About.
    m_filter->EnableDebugPage(TRUE);
    m_filter->SetDelta(7);
    HWND dlg = Open();
    ASSERT_EQ(m_frame->PageCount(), 4);
    EXPECT_EQ(m_frame->PageTitle(2), u"Debug");
    // Pages never shown leave the filter as it was when the frame closes.
    m_frame->Cancel();
    EXPECT_EQ(Get(&ILetrano::GetDelta), 7u);

    Open();
    ASSERT_EQ(m_frame->SelectPage(2), S_OK);
    dlg = m_frame->ActivePageWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Pos(dlg, 1013), 7);
    EXPECT_EQ(Text(dlg, 1014), u"7");
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, 1016, win32::TBM_GETRANGEMAX, 0, 0), 60);
    MoveSlider(dlg, 1016, 12);
    EXPECT_EQ(Get(&ILetrano::GetFrames), 12u);
    EXPECT_EQ(UpDown(dlg, 1018), 12);
    // Leaving the page and returning must not take 12 as the value to go back to: Cancel still
    // restores 1.
    m_frame->SelectPage(0);
    m_frame->SelectPage(2);
    m_frame->Cancel();
    EXPECT_EQ(Get(&ILetrano::GetFrames), 1u);
}

TEST_F(LetranoPages, PageWithoutAFilter)
{
    // The page is created directly, without a frame, to check its own answers to the calls a frame
    // would make.
    ComPtr<win32::IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_LetranoGeneralPage, nullptr, CLSCTX_INPROC_SERVER, win32::IID_IPropertyPage,
                               page.PutVoid()),
              S_OK);
    ComPtr<IUnknown> pageUnknown;
    ASSERT_EQ(page.As(IID_IUnknown, pageUnknown), S_OK);
    // The page's own IUnknown serves as an object that does not offer the filter's interface.
    IUnknown *objects[] = {pageUnknown.Get()};
    EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
    const win32::RECT rect = {0, 0, 100, 100};
    // With the object refused the page has no filter to show, so activation fails.
    EXPECT_EQ(page->Activate(nullptr, &rect, FALSE), E_FAIL);
    // An empty object list is how a frame makes a page let go of its objects, so it must succeed
    // even when none was accepted.
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
}

} // namespace
