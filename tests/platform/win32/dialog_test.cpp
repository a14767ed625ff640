/*
 * Checks Win32-style dialog functions that are backed by Qt widgets. The Dialogs fixture builds a
 * fresh dialog from a text template for each test, and TestProc records each message in the
 * Recorder that g_rec points to. Tests act either as the program, through messages and dialog
 * functions, or as the user, through the Qt widgets, and then compare which messages the dialog
 * got. g_rec has to point to a live Recorder from before a dialog is created until after it is
 * destroyed, because TestProc uses it unchecked.
 */
#include "win32/Dialog.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace win32;

namespace {

// The fixture calls this before each test and the plain test further down calls it too, so it
// creates the application only if there is none yet.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "dialog_test";
    static char *argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

struct Message {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

// The dialog procedure of the tests records what it gets and can paint.
struct Recorder {
    std::vector<Message> messages;
    // While null, TestProc leaves static controls to their default colours; once set, it paints
    // control 1093.
    HBRUSH staticBrush = nullptr;
    int drawn = 0;
    UINT_PTR lastItemData = 0;
};
// A dialog procedure has no parameter for test data, and messages arrive before DWLP_USER is set,
// so the record is reached through a global.
Recorder *g_rec = nullptr;

INT_PTR TestProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    g_rec->messages.push_back({msg, wp, lp});
    if (msg == WM_INITDIALOG) {
        // Keeps the creation parameter with the dialog; the first test reads the 77 back.
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        return TRUE;
    }
    if (msg == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == 1093 && g_rec->staticBrush) {
        // The text background is set to the brush's colour too, so that text does not stand on a
        // patch of another colour.
        SetBkColor(reinterpret_cast<HDC>(wp), BrushColor(g_rec->staticBrush));
        return reinterpret_cast<INT_PTR>(g_rec->staticBrush);
    }
    if (msg == WM_DRAWITEM) {
        auto *dis = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
        ++g_rec->drawn;
        g_rec->lastItemData = dis->itemData;
        // The stock DC brush and pen take their colour from the device context, so there is
        // nothing to create or delete. The previous objects are selected again before returning,
        // since the context belongs to the caller.
        HGDIOBJ oldBrush = SelectObject(dis->hDC, GetStockObject(DC_BRUSH));
        HGDIOBJ oldPen = SelectObject(dis->hDC, GetStockObject(DC_PEN));
        // The item data doubles as the colour, so a drawn pixel proves that the data arrived with
        // the item.
        SetDCBrushColor(dis->hDC, COLORREF(dis->itemData));
        Rectangle(dis->hDC, dis->rcItem.left + 2, dis->rcItem.top + 2, dis->rcItem.left + 20, dis->rcItem.bottom - 2);
        SelectObject(dis->hDC, oldPen);
        SelectObject(dis->hDC, oldBrush);
        return TRUE;
    }
    return FALSE;
}

DialogTemplate PageTemplate()
{
    std::string error;
    // Order matters here: UPDOWN with AUTOBUDDY takes the control just before it as its buddy, so
    // it has to follow EDITTEXT 101 directly.
    auto tpl = ParseDialogTemplate(R"(DIALOG 100 238 196 "MS Shell Dlg" 8 CHILD CONTROL
CHECKBOX 1005 "&Enable transparency" 7 7 164 10
RTEXT -1 "&Transparent color:" 20 46 65 8
LTEXT 1093 "" 91 43 14 14
TRACKBAR 1094 "" 86 68 85 15 AUTOTICKS
EDITTEXT 101 "" 172 68 40 14 READONLY
UPDOWN 1002 "" 215 77 12 14 SETBUDDYINT ALIGNRIGHT AUTOBUDDY ARROWKEYS
COMBOBOX 1001 "" 70 43 85 130 OWNERDRAW HASSTRINGS
COMBOBOX 1003 "" 70 7 85 130
PUSHBUTTON 1051 "&Choose..." 114 43 50 14
END
)",
                                   &error);
    EXPECT_TRUE(tpl) << error;
    return *tpl;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // Set before the dialog is created, as WM_INITDIALOG arrives during that call.
        g_rec = &m_rec;
        m_dlg = CreateDialogIndirectParamW(PageTemplate(), nullptr, TestProc, 77);
        ASSERT_NE(nullptr, m_dlg);
    }
    void TearDown() override
    {
        // One test destroys the dialog itself. The record is let go only afterwards, since
        // destruction still sends messages to TestProc.
        if (IsWindow(m_dlg))
            DestroyWindow(m_dlg);
        g_rec = nullptr;
    }
    // Returns the recorded messages of one kind but empties the whole record, so other kinds are
    // lost and each call sees only what happened since the last one.
    std::vector<Message> Take(UINT msg)
    {
        std::vector<Message> out;
        for (const auto &m : m_rec.messages)
            if (m.msg == msg)
                out.push_back(m);
        m_rec.messages.clear();
        return out;
    }
    template <typename W> W *Widget(int id) { return qobject_cast<W *>(WidgetOf(GetDlgItem(m_dlg, id))); }

    Recorder m_rec;
    HWND m_dlg = nullptr;
};

TEST_F(Dialogs, InitDialogTextsAndUnits)
{
    auto init = Take(WM_INITDIALOG);
    ASSERT_EQ(1u, init.size());
    EXPECT_EQ(77, init[0].lp);
    EXPECT_EQ(77, GetWindowLongPtrW(m_dlg, DWLP_USER));
    // A horizontal unit is 6 / 4 pixels and a vertical one 13 / 8, with fractions cut off: 238 * 6
    // / 4 = 357 and 196 * 13 / 8 = 318.5, giving 318.
    EXPECT_EQ(QSize(357, 318), WidgetOf(m_dlg)->size()); // 238 x 196 units
    HWND check = GetDlgItem(m_dlg, 1005);
    ASSERT_NE(nullptr, check);
    EXPECT_EQ(1005, GetDlgCtrlID(check));
    EXPECT_EQ(m_dlg, GetParent(check));
    EXPECT_EQ(QRect(10, 11, 246, 16), WidgetOf(check)->geometry());
    EXPECT_EQ(nullptr, GetDlgItem(m_dlg, 4242));

    WCHAR buf[64];
    EXPECT_EQ(20u, GetDlgItemTextW(m_dlg, 1005, buf, 64));
    EXPECT_EQ(std::u16string(u"&Enable transparency"), buf);
    EXPECT_TRUE(SetDlgItemTextW(m_dlg, 1093, u"&Version 1.0"));
    EXPECT_EQ(QString("Version 1.0"), Widget<QLabel>(1093)->text()); // the mnemonic is not shown
    // A buffer of 6 holds five characters and the terminator. The ampersand counts, because the
    // stored text keeps it.
    EXPECT_EQ(5u, GetDlgItemTextW(m_dlg, 1093, buf, 6));
    EXPECT_EQ(std::u16string(u"&Vers"), buf);
    // Same conversion as for the controls: 12 * 6 / 4 = 18, and 22 * 13 / 8 = 35.75 becomes 35.
    RECT r{12, 22, 180, 8};
    MapDialogRect(m_dlg, &r);
    EXPECT_EQ(18, r.left);
    EXPECT_EQ(35, r.top);
}

TEST_F(Dialogs, CheckBoxesReportUserClicksOnly)
{
    m_rec.messages.clear();
    EXPECT_TRUE(CheckDlgButton(m_dlg, 1005, BST_CHECKED));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(m_dlg, 1005));
    EXPECT_TRUE(Take(WM_COMMAND).empty());
    // BM_CLICK stands for the user: it toggles the box and is reported, unlike the direct change
    // above.
    SendDlgItemMessageW(m_dlg, 1005, BM_CLICK, 0, 0);
    auto cmds = Take(WM_COMMAND);
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(1005, LOWORD(cmds[0].wp));
    EXPECT_EQ(BN_CLICKED, HIWORD(cmds[0].wp));
    EXPECT_EQ(GetDlgItem(m_dlg, 1005), reinterpret_cast<HWND>(cmds[0].lp));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(m_dlg, 1005));
}

TEST_F(Dialogs, TrackbarMessagesAndUserMoves)
{
    HWND tb = GetDlgItem(m_dlg, 1094);
    m_rec.messages.clear();
    // The low word is the minimum and the high word the maximum.
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    EXPECT_EQ(0, SendMessageW(tb, TBM_SETPAGESIZE, 0, 10));
    EXPECT_EQ(10, SendMessageW(tb, TBM_GETPAGESIZE, 0, 0));
    SendMessageW(tb, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(40, SendMessageW(tb, TBM_GETPOS, 0, 0));
    SendMessageW(tb, TBM_SETPOS, TRUE, 400);
    EXPECT_EQ(100, SendMessageW(tb, TBM_GETPOS, 0, 0)); // kept in range
    EXPECT_TRUE(Take(WM_HSCROLL).empty());

    // Moves the slider the way a page key would, by the page size of 10: from 100 to 90, with one
    // report.
    Widget<QSlider>(1094)->triggerAction(QAbstractSlider::SliderPageStepSub);
    auto scrolls = Take(WM_HSCROLL);
    ASSERT_EQ(1u, scrolls.size());
    EXPECT_EQ(tb, reinterpret_cast<HWND>(scrolls[0].lp));
    EXPECT_EQ(90, SendMessageW(tb, TBM_GETPOS, 0, 0));
}

TEST_F(Dialogs, UpDownSetsItsBuddyAndReportsClicks)
{
    HWND ud = GetDlgItem(m_dlg, 1002);
    EXPECT_EQ(GetDlgItem(m_dlg, 101), reinterpret_cast<HWND>(SendMessageW(ud, UDM_GETBUDDY, 0, 0)));
    SendMessageW(ud, UDM_SETRANGE32, 0, 100);
    // One step below the top, so that the first click reaches 100 and the second finds no room.
    SendMessageW(ud, UDM_SETPOS32, 0, 99);
    WCHAR buf[16];
    GetDlgItemTextW(m_dlg, 101, buf, 16);
    EXPECT_EQ(std::u16string(u"99"), buf);
    // Starts as TRUE so that the FALSE checked below must have been written by the call.
    BOOL err = TRUE;
    EXPECT_EQ(99, SendMessageW(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err)));
    EXPECT_FALSE(err);
    m_rec.messages.clear();

    auto *up = WidgetOf(ud)->findChild<QToolButton *>("up");
    up->click();
    up->click(); // already at the top: nothing more happens
    auto scrolls = Take(WM_VSCROLL);
    ASSERT_EQ(1u, scrolls.size());
    EXPECT_EQ(ud, reinterpret_cast<HWND>(scrolls[0].lp));
    EXPECT_EQ(100, SendMessageW(ud, UDM_GETPOS32, 0, 0));
    BOOL ok = FALSE;
    EXPECT_EQ(100u, GetDlgItemInt(m_dlg, 101, &ok, FALSE));
    EXPECT_TRUE(ok);
    SendMessageW(ud, UDM_SETPOS32, 0, -5);
    EXPECT_EQ(0, SendMessageW(ud, UDM_GETPOS32, 0, 0));
}

TEST_F(Dialogs, EditChangesAreReported)
{
    m_rec.messages.clear();
    // Unlike the check box, an edit control reports changes made by the program as well.
    SetDlgItemInt(m_dlg, 101, 12, FALSE);
    auto cmds = Take(WM_COMMAND);
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(MAKELONG(101, EN_CHANGE), cmds[0].wp);
    SetDlgItemTextW(m_dlg, 101, u"12x");
    BOOL ok = TRUE;
    // Text that is not wholly a number gives 0, and only the flag tells this from a real 0.
    EXPECT_EQ(0u, GetDlgItemInt(m_dlg, 101, &ok, FALSE));
    EXPECT_FALSE(ok);
}

TEST_F(Dialogs, ComboBoxItemsDataAndSelection)
{
    HWND cb = GetDlgItem(m_dlg, 1003);
    EXPECT_EQ(0, SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Global")));
    EXPECT_EQ(1, SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Local")));
    SendMessageW(cb, CB_SETITEMDATA, 0, 1);
    SendMessageW(cb, CB_SETITEMDATA, 1, 2);
    // Only items 0 and 1 exist, so index 2 is refused.
    EXPECT_EQ(CB_ERR, SendMessageW(cb, CB_SETITEMDATA, 2, 3));
    EXPECT_EQ(2, SendMessageW(cb, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(CB_ERR, SendMessageW(cb, CB_GETCURSEL, 0, 0));
    m_rec.messages.clear();
    EXPECT_EQ(1, SendMessageW(cb, CB_SETCURSEL, 1, 0));
    EXPECT_EQ(2, SendMessageW(cb, CB_GETITEMDATA, SendMessageW(cb, CB_GETCURSEL, 0, 0), 0));
    EXPECT_TRUE(Take(WM_COMMAND).empty()); // the program's selection is not reported
    WCHAR text[16];
    EXPECT_EQ(5, SendMessageW(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)));
    EXPECT_EQ(std::u16string(u"Local"), text);

    // A key press is a user action: it moves the selection from 1 to 0 and is reported, while
    // CB_SETCURSEL was not.
    QTest::keyClick(Widget<QComboBox>(1003), Qt::Key_Up);
    auto cmds = Take(WM_COMMAND);
    ASSERT_EQ(1u, cmds.size());
    EXPECT_EQ(MAKELONG(1003, CBN_SELCHANGE), cmds[0].wp);
    EXPECT_EQ(0, SendMessageW(cb, CB_GETCURSEL, 0, 0));
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(0, SendMessageW(cb, CB_GETCOUNT, 0, 0));
}

TEST_F(Dialogs, OwnerDrawnItemsAndStaticColoursComeFromTheDialog)
{
    HWND cb = GetDlgItem(m_dlg, 1001);
    SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Red"));
    SendMessageW(cb, CB_SETITEMDATA, 0, RGB(255, 0, 0));
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
    // Grabbing forces a paint, and that is what makes the control send WM_DRAWITEM to the dialog.
    QImage combo = WidgetOf(cb)->grab().toImage();
    EXPECT_GT(m_rec.drawn, 0);
    EXPECT_EQ(RGB(255, 0, 0), COLORREF(m_rec.lastItemData));
    bool red = false;
    // Looks along the middle row instead of at a fixed point, since the frame of the control
    // shifts the item's 18-pixel colour block.
    for (int x = 0; x < combo.width() && !red; ++x)
        red = combo.pixelColor(x, combo.height() / 2) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    m_rec.staticBrush = CreateSolidBrush(RGB(0, 0, 255));
    QImage swatch = WidgetOf(GetDlgItem(m_dlg, 1093))->grab().toImage();
    EXPECT_EQ(QColor(0, 0, 255), swatch.pixelColor(swatch.width() / 2, swatch.height() / 2));
    EXPECT_FALSE(Take(WM_CTLCOLORSTATIC).empty());
    EXPECT_TRUE(DeleteObject(m_rec.staticBrush));
    // Cleared along with the deletion, or TestProc would hand out a deleted brush at the next
    // paint.
    m_rec.staticBrush = nullptr;
}

TEST_F(Dialogs, DestroyingADialogEndsItsControls)
{
    // Fetched beforehand, because it could no longer be looked up once the dialog is gone.
    HWND check = GetDlgItem(m_dlg, 1005);
    m_rec.messages.clear();
    EXPECT_TRUE(DestroyWindow(m_dlg));
    EXPECT_EQ(1u, Take(WM_DESTROY).size());
    EXPECT_FALSE(IsWindow(m_dlg));
    EXPECT_FALSE(IsWindow(check));
    EXPECT_FALSE(DestroyWindow(m_dlg));
}

TEST(ForeignWidgets, TheirWindowsGoWithThem)
{
    EnsureApp();
    Recorder rec;
    g_rec = &rec;
    // A host widget per page activation, as a property frame makes them.
    for (int i = 0; i < 3; ++i) {
        auto *host = new QWidget;
        HWND window = WindowFromWidget(host);
        ASSERT_NE(window, nullptr);
        // Asking again for the same widget gives the same window, not a second one.
        EXPECT_EQ(WindowFromWidget(host), window);
        EXPECT_TRUE(IsWindow(window));
        HWND page = CreateDialogIndirectParamW(PageTemplate(), window, TestProc, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(GetParent(page), window);
        delete host;
        EXPECT_FALSE(IsWindow(window)) << i;
        // The page's record is the page's own; it no longer names the host.
        EXPECT_EQ(GetParent(page), nullptr) << i;
        DestroyWindow(page);
    }
    // A foreign window destroyed first: the widget going later changes nothing more.
    auto *host = new QWidget;
    HWND window = WindowFromWidget(host);
    // The reverse order of the loop above: here the window ends while its widget lives on.
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    delete host;
    EXPECT_EQ(WindowFromWidget(nullptr), nullptr);
    // The Recorder is local to this test, so the global must not keep pointing to it.
    g_rec = nullptr;
}

TEST(CommonControls, InitialisationChecksTheStructure)
{
    INITCOMMONCONTROLSEX ok{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    // The first member has to hold the size of the structure; 3 does not match, so the call is
    // refused.
    INITCOMMONCONTROLSEX bad{3, ICC_BAR_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&ok));
    EXPECT_FALSE(InitCommonControlsEx(&bad));
}

} // namespace
