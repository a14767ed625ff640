// The alpha library's General page in the property frame, on a filter created through the
// library: the controls follow the filter, every change reaches the filter at once, Apply
// keeps the changes and closing without it undoes them.
#include "AlphaGuids.h"
#include "IAlphaFilter.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Registry.h"
#include "com/Server.h"
#include "dshow/Interfaces.h"
#include "win32/ColorDialog.h"
#include "win32/Dialog.h"
#include "win32/PropertyFrame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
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

// The fields follow the order of the setters, so the literals in the tests read as enabled,
// tolerance, opacity, colour. The defaulted comparison looks at the raw BOOL, so an enabled flag
// stored as some other non-zero number is not equal to 1.
struct Values {
    BOOL enabled;
    DWORD tolerance;
    DWORD opacity;
    win32::COLORREF color;
    bool operator==(const Values &) const = default;
};

// Lets gtest print both sides of a failed comparison. std::hex stays set on a stream, hence the
// return to std::dec before the closing brace.
std::ostream &operator<<(std::ostream &os, const Values &v)
{
    return os << "{" << v.enabled << ", " << v.tolerance << ", " << v.opacity << ", 0x" << std::hex << v.color
              << std::dec << "}";
}

class AlphaPage : public filter_tests::TemporaryRegistry {
protected:
    // Registration comes first because CoCreateInstance finds the class through it. A failed
    // ASSERT here makes gtest skip the test body, so the tests can use both pointers without
    // checking them.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_EQ(RegisterServer(ALPHA_LIBRARY), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_AlphaFilter, nullptr, CLSCTX_INPROC_SERVER, dshow::IID_IBaseFilter,
                                   m_filter.PutVoid()),
                  S_OK);
        ASSERT_EQ(m_filter.As(IID_IAlphaFilter, m_settings), S_OK);
    }
    // The frame goes first because it was handed a raw pointer to the filter. This also covers
    // tests that leave early through a failed ASSERT with the frame still open.
    void TearDown() override
    {
        m_frame.reset();
        m_settings.Reset();
        m_filter.Reset();
    }

    // Writes through the filter's own interface and not through the page, so a test can fix the
    // starting values before the page reads them.
    void Set(const Values &v)
    {
        m_settings->SetEnabled(v.enabled);
        m_settings->SetTolerance(v.tolerance);
        m_settings->SetOpacity(v.opacity);
        m_settings->SetTransparentColor(v.color);
    }
    Values Filter() const
    {
        // Zeroed first, so a getter that writes nothing yields 0 and not a stray value.
        Values v{};
        m_settings->GetEnabled(&v.enabled);
        m_settings->GetTolerance(&v.tolerance);
        m_settings->GetOpacity(&v.opacity);
        m_settings->GetTransparentColor(&v.color);
        return v;
    }

    // The frame with the pages the filter names; the General page is shown first.
    HWND Open(std::vector<CLSID> pages = {})
    {
        // An empty list means the pages the filter itself names. A test passes its own list to
        // change which page comes first.
        if (pages.empty()) {
            EXPECT_EQ(win32::GetObjectPages(m_filter.Get(), pages), S_OK);
        }
        m_frame.emplace(u"Alpha", std::vector<IUnknown *>{m_filter.Get()}, pages);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
        // Callers therefore check the returned window for null themselves.
        EXPECT_EQ(m_frame->Open(), S_OK);
        return m_frame->ActivePageWindow();
    }

    // What the controls show: check box, trackbar positions, edit texts, up-down positions.
    struct Controls {
        bool checked;
        int tolerance, opacity;
        // Texts and up-down positions are read apart from the trackbar positions, so a control
        // that falls out of step with its partners shows up in the comparison.
        std::u16string toleranceText, opacityText;
        int toleranceUpDown, opacityUpDown;
        bool operator==(const Controls &) const = default;
    };
    static Controls Read(HWND dlg)
    {
        auto text = [&](int id) {
            // Zero-filled, so the result is an empty string if nothing is written to it.
            win32::WCHAR t[32] = {};
            win32::GetDlgItemTextW(dlg, id, t, 32);
            return std::u16string(t);
        };
        // Aggregate initialisation goes by position: these values must stay in the order of the
        // members of Controls. Tolerance uses ids 1094, 101 and 1002; opacity uses 1095, 102 and
        // 1004.
        return {win32::IsDlgButtonChecked(dlg, 1005) == win32::BST_CHECKED,
                int(win32::SendDlgItemMessageW(dlg, 1094, win32::TBM_GETPOS, 0, 0)),
                int(win32::SendDlgItemMessageW(dlg, 1095, win32::TBM_GETPOS, 0, 0)),
                text(101),
                text(102),
                int(win32::SendDlgItemMessageW(dlg, 1002, win32::UDM_GETPOS32, 0, 0)),
                int(win32::SendDlgItemMessageW(dlg, 1004, win32::UDM_GETPOS32, 0, 0))};
    }

    // The colour the swatch paints with, from a rendering of the control.
    static QRgb Swatch(HWND dlg)
    {
        QWidget *w = win32::WidgetOf(win32::GetDlgItem(dlg, 1093));
        const QImage image = w->grab().toImage();
        // The centre pixel keeps clear of any border. The mask drops the alpha byte so that the
        // value compares with the result of Rgb().
        return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    }
    // A COLORREF holds red in its lowest byte, a QRgb holds blue there. 0x00123456 has red 0x56,
    // green 0x34 and blue 0x12, and becomes 0x563412.
    static QRgb Rgb(win32::COLORREF c)
    {
        return qRgb(win32::GetRValue(c), win32::GetGValue(c), win32::GetBValue(c)) & 0xFFFFFF;
    }

    static void MoveSlider(HWND dlg, int id, int value)
    {
        auto *slider = qobject_cast<QSlider *>(win32::WidgetOf(win32::GetDlgItem(dlg, id)));
        // The cast gives null when the control is not a slider. The ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_NE(slider, nullptr);
        // QSlider signals a change only when the value differs from the present one, so tests move
        // to a new position.
        slider->setValue(value);
    }
    static void Click(HWND dlg, int id) { win32::SendDlgItemMessageW(dlg, id, win32::BM_CLICK, 0, 0); }

    ComPtr<dshow::IBaseFilter> m_filter;
    // A second interface of the same object as m_filter, obtained by query in SetUp.
    ComPtr<IAlphaFilter> m_settings;
    // Empty until Open() builds the frame, and emptied again in TearDown before the filter is
    // released.
    std::optional<win32::PropertyFrame> m_frame;
};

TEST_F(AlphaPage, ShowsTheFilterValues)
{
    // Tolerance and opacity differ, and so do the three colour bytes, so swapped controls or
    // swapped channels cannot pass.
    Set({0, 20, 30, 0x00123456});
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(m_frame->PageCount(), 2);
    EXPECT_EQ(m_frame->PageTitle(0), u"General");
    EXPECT_EQ(m_frame->PageTitle(1), u"About...");
    EXPECT_EQ(Read(dlg), (Controls{false, 20, 30, u"20", u"30", 20, 30}));
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, 1094, win32::TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, 1095, win32::TBM_GETPAGESIZE, 0, 0), 10);
    // Starting at -1 tells a message that was not answered from a true lower bound of 0.
    int lo = -1, hi = -1;
    win32::SendDlgItemMessageW(dlg, 1004, win32::UDM_GETRANGE32, reinterpret_cast<win32::WPARAM>(&lo),
                               reinterpret_cast<win32::LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(Swatch(dlg), Rgb(0x00123456));
    // Filling the controls from the filter must not count as an edit by the user.
    EXPECT_FALSE(m_frame->IsApplyEnabled());
}

TEST_F(AlphaPage, TrackbarChangesTheFilterAtOnceAndCancelPutsItBack)
{
    // Nothing is set beforehand, so the new filter's own values, {1, 0, 100, 0}, are what Cancel
    // has to bring back.
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    MoveSlider(dlg, 1094, 37);
    EXPECT_EQ(Read(dlg).toleranceText, u"37");
    EXPECT_EQ(Read(dlg).toleranceUpDown, 37);
    // The filter already has the value although Apply has not been called.
    EXPECT_EQ(Filter().tolerance, 37u);
    EXPECT_TRUE(m_frame->IsApplyEnabled());
    MoveSlider(dlg, 1095, 64);
    EXPECT_EQ(Read(dlg).opacityText, u"64");
    EXPECT_EQ(Filter().opacity, 64u);
    m_frame->Cancel();
    EXPECT_EQ(Filter(), (Values{1, 0, 100, 0}));
}

TEST_F(AlphaPage, UpDownAndCheckBoxChangeTheFilter)
{
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    QWidget *updown = win32::WidgetOf(win32::GetDlgItem(dlg, 1002));
    auto *up = updown->findChild<QToolButton *>("up");
    ASSERT_NE(up, nullptr);
    // Two steps of one from the default tolerance 0 give 2; the single step down below takes
    // opacity from 100 to 99.
    up->click();
    up->click();
    EXPECT_EQ(Read(dlg).tolerance, 2);
    EXPECT_EQ(Read(dlg).toleranceText, u"2");
    EXPECT_EQ(Filter().tolerance, 2u);
    auto *down = win32::WidgetOf(win32::GetDlgItem(dlg, 1004))->findChild<QToolButton *>("down");
    down->click();
    EXPECT_EQ(Read(dlg).opacity, 99);
    EXPECT_EQ(Filter().opacity, 99u);
    Click(dlg, 1005);
    EXPECT_EQ(Filter().enabled, FALSE);
    EXPECT_TRUE(m_frame->IsApplyEnabled());
    // Moves the baseline to {FALSE, 2, 99, 0}. The click after it is the only change Cancel then
    // has to undo.
    ASSERT_EQ(m_frame->Apply(), S_OK);
    EXPECT_FALSE(m_frame->IsApplyEnabled());
    Click(dlg, 1005);
    EXPECT_EQ(Filter().enabled, TRUE);
    // Cancel goes back to what Apply kept.
    m_frame->Cancel();
    EXPECT_EQ(Filter(), (Values{FALSE, 2, 99, 0}));
}

TEST_F(AlphaPage, RestoreDefaultsSetsFilterControlsAndSwatch)
{
    // All four values differ from the defaults, so each one has to be changed by the button.
    Set({0, 20, 30, 0x00123456});
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Click(dlg, 1003);
    EXPECT_EQ(Filter(), (Values{1, 0, 100, 0}));
    EXPECT_EQ(Read(dlg), (Controls{true, 0, 100, u"0", u"100", 0, 100}));
    EXPECT_EQ(Swatch(dlg), Rgb(0));
    EXPECT_TRUE(m_frame->IsApplyEnabled());
    // Ok keeps the restored defaults, where Cancel would bring back the values set at the start.
    m_frame->Ok();
    EXPECT_EQ(Filter(), (Values{1, 0, 100, 0}));
}

TEST_F(AlphaPage, ColourDialogPicksTheKeyColour)
{
    Set({1, 0, 100, 0x00204060});
    std::optional<win32::CHOOSECOLORW> seen;
    std::vector<win32::COLORREF> custom;
    // The hook captures this by reference, so the test switches between outcomes by changing it:
    // empty means the dialog is cancelled, a value means that colour is picked.
    std::optional<win32::COLORREF> answer = 0x000080FF;
    win32::ScopedColorDialogHook hook([&](win32::CHOOSECOLORW *cc) {
        seen = *cc;
        // Copied before the hook writes to the array, so custom holds what the page passed in.
        // CHOOSECOLORW's custom colour array has 16 entries.
        custom.assign(cc->lpCustColors, cc->lpCustColors + 16);
        cc->lpCustColors[3] = 0x00ABCDEF; // the user keeps a custom colour
        if (!answer)
            return FALSE;
        cc->rgbResult = *answer;
        return TRUE;
    });
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);

    // Cancelled: nothing changes.
    answer.reset();
    Click(dlg, 1051);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->hwndOwner, dlg);
    // The dialog opens on the filter's present colour, which CC_RGBINIT tells it to use.
    EXPECT_EQ(seen->rgbResult, 0x00204060u);
    EXPECT_EQ(seen->Flags, win32::CC_FULLOPEN | win32::CC_RGBINIT);
    EXPECT_EQ(custom, std::vector<win32::COLORREF>(16, 0));
    EXPECT_EQ(Filter().color, 0x00204060u);
    EXPECT_FALSE(m_frame->IsApplyEnabled());

    answer = 0x000080FF;
    Click(dlg, 1051);
    // Entry 3 was written during the cancelled dialog, so custom colours survive even when no
    // colour is picked.
    EXPECT_EQ(custom[3], 0x00ABCDEFu); // the page keeps its custom colours
    EXPECT_EQ(Filter().color, 0x000080FFu);
    EXPECT_EQ(Swatch(dlg), Rgb(0x000080FF));
    EXPECT_TRUE(m_frame->IsApplyEnabled());
    ASSERT_EQ(m_frame->Apply(), S_OK);
    // Apply has made the new colour the baseline, so Cancel leaves it in place.
    m_frame->Cancel();
    EXPECT_EQ(Filter().color, 0x000080FFu);
}

TEST_F(AlphaPage, ChangesKeepTheirBaselineWhenThePageIsShownAgain)
{
    Set({1, 20, 100, 0});
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    MoveSlider(dlg, 1094, 55);
    // Leaves the General page with an unapplied change and comes back. If the page took a new
    // baseline on its return, Cancel would restore 55 and not 20.
    ASSERT_EQ(m_frame->SelectPage(1), S_OK);
    ASSERT_EQ(m_frame->SelectPage(0), S_OK);
    // Fetched again, since the handle from before the switch need not belong to the page now
    // shown.
    dlg = m_frame->ActivePageWindow();
    EXPECT_EQ(Read(dlg).tolerance, 55);
    m_frame->Cancel();
    EXPECT_EQ(Filter().tolerance, 20u);
}

TEST_F(AlphaPage, APageNeverShownLeavesTheFilterAsItWas)
{
    Set({0, 20, 30, 0x00123456});
    // With the About page first, the General page is not activated. Cancel must then not write
    // values the page has never read from the filter.
    HWND dlg = Open({CLSID_AlphaFilterAboutPage, CLSID_AlphaFilterGeneralPage});
    ASSERT_NE(dlg, nullptr);
    m_frame->Cancel();
    EXPECT_EQ(Filter(), (Values{0, 20, 30, 0x00123456}));
}

TEST_F(AlphaPage, PageWithoutAFilter)
{
    ComPtr<win32::IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(CLSID_AlphaFilterGeneralPage, nullptr, CLSCTX_INPROC_SERVER, win32::IID_IPropertyPage,
                               page.PutVoid()),
              S_OK);
    // An object without the filter interface is refused; the page then has nothing to show.
    IUnknown *notAFilter = m_filter.Get();
    ComPtr<IUnknown> pageUnknown;
    // The page itself serves as the object that lacks IAlphaFilter.
    ASSERT_EQ(page.As(IID_IUnknown, pageUnknown), S_OK);
    IUnknown *objects[] = {pageUnknown.Get()};
    EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
    const win32::RECT rect = {0, 0, 100, 100};
    // Activation depends on an accepted object, and the refused call left the page with none.
    EXPECT_EQ(page->Activate(nullptr, &rect, FALSE), E_FAIL);
    // A count of 0 clears the page's objects. It succeeds both here, where none is held, and at
    // the end, after the filter was accepted.
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(page->SetObjects(1, &notAFilter), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
}

} // namespace
