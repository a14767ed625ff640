// Posted messages and the colour dialog of the win32 layer.
#include "win32/ColorDialog.h"
#include "win32/Dialog.h"
#include "win32/Error.h"
#include "win32/MessageQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <thread>
#include <vector>

using namespace win32;

namespace {

// One message as the dialog procedure received it, kept so that tests can compare arguments after
// delivery.
struct Posted {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by the dialog procedure and the tests, since the procedure is a plain function without
// captures. The fixture empties it before each test.
std::vector<Posted> g_posted;

// Keeps only messages from WM_USER up, so that those the window gets while being created or
// destroyed do not disturb the counts.
INT_PTR Recording(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg >= WM_USER)
        g_posted.push_back({hwnd, msg, wp, lp});
    return TRUE;
}

HWND MakeWindow()
{
    DialogTemplate tpl;
    tpl.cx = 20;
    tpl.cy = 20;
    return CreateDialogIndirectParamW(tpl, nullptr, Recording, 0);
}

// Runs first, before any test made the application.
TEST(PostMessageWithoutApplication, FailsAsNoWindowsRun)
{
    // The fixture below creates an application that is never deleted, so this test can only hold
    // while it runs ahead of the fixture's tests.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x10), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

class Messages : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than local.
        static int argc = 1;
        static char name[] = "win32_messages_test";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }
    void SetUp() override { g_posted.clear(); }
};

TEST_F(Messages, PostedMessagesArriveLaterInOrder)
{
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PostMessageW(window, WM_USER + 1, 7, 8));
    EXPECT_TRUE(PostMessageW(window, WM_USER + 2, 0, -1));
    // Posting only queues. A direct call of the procedure would already show up here.
    EXPECT_TRUE(g_posted.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[0].window, window);
    EXPECT_EQ(g_posted[0].message, WM_USER + 1);
    EXPECT_EQ(g_posted[0].wParam, 7u);
    EXPECT_EQ(g_posted[0].lParam, 8);
    EXPECT_EQ(g_posted[1].message, WM_USER + 2);
    EXPECT_EQ(g_posted[1].lParam, -1);
    DestroyWindow(window);
}

TEST_F(Messages, FromAnotherThreadTheyArriveOnTheWindowsThread)
{
    HWND window = MakeWindow();
    std::thread poster([&] { EXPECT_TRUE(PostMessageW(window, WM_USER + 3, 1, 2)); });
    // Joining first guarantees that the message is queued before the loop runs, so one pass is
    // enough.
    poster.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].message, WM_USER + 3);

    // Posted from elsewhere to a window that is gone when the message comes up: nothing arrives.
    std::thread late([&] { PostMessageW(window, WM_USER + 4, 0, 0); });
    late.join();
    // The window goes between posting and delivery, so the queued message has to be dropped when
    // its turn comes. The count stays at the 1 from the first thread.
    DestroyWindow(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(g_posted.size(), 1u);
}

TEST_F(Messages, GoneOrNullWindowsAreRefusedOnTheWindowsThread)
{
    HWND window = MakeWindow();
    DestroyWindow(window);
    // Clears the error so that a value left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(PostMessageW(nullptr, WM_USER, 0, 0));
    // Runs the loop to show that the refused messages were not queued either.
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_posted.empty());
}

// CC_RGBINIT makes rgbResult an input as well: it is the colour the dialog opens with.
CHOOSECOLORW Request(COLORREF *custom, COLORREF start)
{
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = start;
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    return cc;
}

TEST_F(Messages, ColourDialogPicksACanBeCancelledAndKeepsCustomColours)
{
    COLORREF custom[16] = {};
    custom[0] = RGB(1, 2, 3);
    CHOOSECOLORW cc = Request(custom, RGB(255, 128, 0));
    QColor startSeen;
    // ChooseColorW blocks until the dialog closes, so the user's part is queued beforehand and
    // runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        startSeen = dialog->currentColor();
        // Custom colours are static in QColorDialog, shared by all dialogs. Slot 1 must come back
        // in custom[1], while slot 0 keeps what the caller passed.
        QColorDialog::setCustomColor(1, QColor(10, 20, 30));
        dialog->setCurrentColor(QColor(0, 64, 255));
        dialog->accept();
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(startSeen, QColor(255, 128, 0));
    EXPECT_EQ(cc.rgbResult, RGB(0, 64, 255));
    EXPECT_EQ(custom[0], RGB(1, 2, 3));
    EXPECT_EQ(custom[1], RGB(10, 20, 30));

    cc = Request(custom, RGB(9, 9, 9));
    // Closing the window counts as cancelling: the call returns FALSE and leaves the start colour
    // in rgbResult.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(9, 9, 9));
}

TEST_F(Messages, ColourDialogRefusesUnusableRequestsAndTakesAHook)
{
    COLORREF custom[16] = {};
    EXPECT_FALSE(ChooseColorW(nullptr));
    CHOOSECOLORW cc = Request(custom, 0);
    // A size that does not match the structure is refused. The next request has a good size but no
    // array for the custom colours.
    cc.lStructSize = 4;
    EXPECT_FALSE(ChooseColorW(&cc));
    cc = Request(nullptr, 0);
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    int calls = 0;
    {
        // The hook answers in place of the dialog, so no timer is needed to close one.
        ScopedColorDialogHook hook([&](CHOOSECOLORW *c) {
            ++calls;
            c->rgbResult = RGB(4, 5, 6);
            return TRUE;
        });
        cc = Request(custom, 0);
        EXPECT_TRUE(ChooseColorW(&cc));
        EXPECT_EQ(cc.rgbResult, RGB(4, 5, 6));
        {
            // The inner hook takes over while it lives, and the outer one answers again after its
            // scope. The cancelled call never reaches the outer hook, which leaves its counter at
            // 2.
            ScopedColorDialogHook cancel([](CHOOSECOLORW *) { return FALSE; });
            EXPECT_FALSE(ChooseColorW(&cc));
        }
        EXPECT_TRUE(ChooseColorW(&cc));
    }
    EXPECT_EQ(calls, 2);
}

} // namespace
