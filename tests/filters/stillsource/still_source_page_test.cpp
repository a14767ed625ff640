// The General page in the property frame, on a filter created through the library: the
// controls show the filter's frame rate, every move reaches the filter at once, Apply takes
// the filter's rate as the baseline and closing without it writes the baseline back; while
// the graph runs the controls move but the filter keeps its rate and the page stays clean.
#include "IStillSourceFilter.h"
#include "PictureFiles.h"
#include "StillSourceGuids.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Server.h"
#include "dshow/TestHost.h"
#include "win32/Dialog.h"
#include "win32/PropertyFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace com;
namespace fs = std::filesystem;
using win32::HWND;

namespace {

constexpr int kTrackbar = 1094;
constexpr int kEdit = 101;
constexpr int kUpDown = 1002;
constexpr int kDefaults = 1003;

using filter_tests::EnsureApp;

// Each test drives the page's real widgets and compares them with the filter behind them. The
// frame exists from Open() until Close() or TearDown(), and the graph is made by the one test that
// needs a running filter.
class StillSourceGeneralPage : public filter_tests::TemporaryRegistry {
protected:
    static void SetUpTestSuite()
    {
        TemporaryRegistry::SetUpTestSuite();
        // Two pixels of 3 bytes are padded to an 8-byte row, so two rows take 16 bytes.
        pictures::WriteFile(s_dir / "rgb.bmp", pictures::Bmp(2, 2, 24, pictures::Bytes(16, 9)));
    }
    void SetUp() override
    {
        EnsureApp();
        ASSERT_EQ(RegisterServer(STILLSOURCE_LIBRARY), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_StillSourceFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IStillSourceFilter,
                                   m_filter.PutVoid()),
                  S_OK);
        ASSERT_EQ(m_filter.As(IID_IPersistStream, m_persist), S_OK);
    }
    void TearDown() override
    {
        // The frame is destroyed first, while the filter its page works on is still held. The
        // graph is empty in most tests, hence the check before it is cleared.
        m_frame.reset();
        if (m_graph)
            m_graph->Clear();
        m_graph.Reset();
        m_persist.Reset();
        m_filter.Reset();
    }

    HWND Open()
    {
        m_frame.emplace(u"Still", std::vector<IUnknown *>{m_filter.Get()}, std::vector<CLSID>{CLSID_StillSourceGeneralPage});
        EXPECT_EQ(m_frame->Open(), S_OK);
        return m_frame->ActivePageWindow();
    }
    DWORD Rate() const
    {
        DWORD fps = 99;
        m_filter->GetFrameRate(&fps);
        return fps;
    }
    // Saving with TRUE is how the flag gets cleared, so the filter is saved into a stream that is
    // then thrown away.
    void Clean()
    {
        auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
        ASSERT_EQ(m_persist->Save(stream.Get(), TRUE), S_OK);
        ASSERT_EQ(m_persist->IsDirty(), S_FALSE);
    }
    static int Pos(HWND dlg) { return int(win32::SendDlgItemMessageW(dlg, kTrackbar, win32::TBM_GETPOS, 0, 0)); }
    static int Spin(HWND dlg) { return int(win32::SendDlgItemMessageW(dlg, kUpDown, win32::UDM_GETPOS32, 0, 0)); }
    static std::u16string Text(HWND dlg)
    {
        win32::WCHAR t[32] = {};
        win32::GetDlgItemTextW(dlg, kEdit, t, 32);
        return t;
    }
    // Goes from the control identifier to the Qt widget behind it. The result is null when the
    // widget is not of the asked type.
    template <typename W> static W *Widget(HWND dlg, int id)
    {
        return qobject_cast<W *>(win32::WidgetOf(win32::GetDlgItem(dlg, id)));
    }
    // The up-down control holds two tool buttons that are told apart by their object names, "up"
    // and "down".
    static void Step(HWND dlg, const char *which)
    {
        win32::WidgetOf(win32::GetDlgItem(dlg, kUpDown))->findChild<QToolButton *>(which)->click();
    }
    // Leaves the frame without Apply.
    void Close()
    {
        // Cancel comes first, while the page still exists; the tests expect the baseline rate in
        // the filter after it.
        m_frame->Cancel();
        m_frame.reset();
    }

    ComPtr<IStillSourceFilter> m_filter;
    ComPtr<IPersistStream> m_persist;
    ComPtr<dshow::TestGraph> m_graph;
    std::optional<win32::PropertyFrame> m_frame;
};

TEST_F(StillSourceGeneralPage, ShowsTheFiltersRate)
{
    // 15 differs from the default of 10, so matching controls must have read the filter.
    ASSERT_EQ(m_filter->SetFrameRate(15), S_OK);
    HWND dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(m_frame->PageTitle(0), u"Stream Properties");
    EXPECT_EQ(Pos(dlg), 15);
    EXPECT_EQ(Spin(dlg), 15);
    EXPECT_EQ(Text(dlg), u"15");
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, kTrackbar, win32::TBM_GETRANGEMAX, 0, 0), 30);
    EXPECT_EQ(win32::SendDlgItemMessageW(dlg, kTrackbar, win32::TBM_GETPAGESIZE, 0, 0), 3);
    int lo = -1, hi = -1;
    // This message returns both limits through pointers, and -1 marks a limit that was not
    // written.
    win32::SendDlgItemMessageW(dlg, kUpDown, win32::UDM_GETRANGE32, reinterpret_cast<win32::WPARAM>(&lo),
                               reinterpret_cast<win32::LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 30);
}

TEST_F(StillSourceGeneralPage, TheFilterNamesItAndTheAboutPage)
{
    std::vector<CLSID> pages;
    // The page list comes from the filter here, whereas Open() names the General page itself.
    ASSERT_EQ(win32::GetObjectPages(m_filter.Get(), pages), S_OK);
    m_frame.emplace(u"Still", std::vector<IUnknown *>{m_filter.Get()}, pages);
    ASSERT_EQ(m_frame->Open(), S_OK);
    ASSERT_EQ(m_frame->PageCount(), 2);
    EXPECT_EQ(m_frame->PageTitle(0), u"Stream Properties");
    EXPECT_EQ(m_frame->PageTitle(1), u"About...");
    ASSERT_EQ(m_frame->SelectPage(1), S_OK);
    win32::WCHAR version[64] = {};
    win32::GetDlgItemTextW(m_frame->ActivePageWindow(), 1007, version, 64);
    EXPECT_EQ(std::u16string(version), u"Version 1.0 (Build 6)");
}

TEST_F(StillSourceGeneralPage, EachMoveReachesTheFilterAtOnce)
{
    HWND dlg = Open();
    // Setting the slider's value sends the same change signal as a drag, so the page reacts as it
    // would to a user.
    Widget<QSlider>(dlg, kTrackbar)->setValue(20);
    EXPECT_EQ(Rate(), 20u);
    EXPECT_EQ(Spin(dlg), 20);
    EXPECT_EQ(Text(dlg), u"20");
    EXPECT_TRUE(m_frame->IsApplyEnabled());
    // One step up leads from 20 to 21, and the two steps down that follow lead to 19. The slider
    // is checked too, since it has to follow the buttons.
    Step(dlg, "up");
    EXPECT_EQ(Rate(), 21u);
    EXPECT_EQ(Pos(dlg), 21);
    Step(dlg, "down");
    Step(dlg, "down");
    EXPECT_EQ(Rate(), 19u);
    EXPECT_EQ(Pos(dlg), 19);
    Widget<QPushButton>(dlg, kDefaults)->click();
    EXPECT_EQ(Rate(), 10u);
    EXPECT_EQ(Pos(dlg), 10);
    EXPECT_EQ(Spin(dlg), 10);
}

TEST_F(StillSourceGeneralPage, ApplyKeepsAndCloseWithoutApplyUndoes)
{
    HWND dlg = Open();
    Widget<QSlider>(dlg, kTrackbar)->setValue(25);
    // Moves the baseline from the opening rate of 10 to 25. The later move to 4 is undone to 25
    // and not to 10.
    ASSERT_EQ(m_frame->Apply(), S_OK);
    EXPECT_FALSE(m_frame->IsApplyEnabled());
    Widget<QSlider>(dlg, kTrackbar)->setValue(4);
    EXPECT_EQ(Rate(), 4u);
    Close();
    EXPECT_EQ(Rate(), 25u); // the applied rate is the baseline written back
}

TEST_F(StillSourceGeneralPage, OpeningAndClosingMarksTheFilterDirty)
{
    ASSERT_EQ(m_filter->SetFrameRate(12), S_OK);
    Clean();
    Open();
    Close();
    EXPECT_EQ(Rate(), 12u);
    // Closing writes the baseline of 12 back although nothing moved, and the filter counts setting
    // an equal rate as a change.
    EXPECT_EQ(m_persist->IsDirty(), S_OK);
}

TEST_F(StillSourceGeneralPage, WhileTheGraphRunsTheControlsMoveButTheRateStays)
{
    ComPtr<dshow::IFileSourceFilter> file;
    ASSERT_EQ(m_filter.As(dshow::IID_IFileSourceFilter, file), S_OK);
    ASSERT_EQ(file->Load((s_dir / "rgb.bmp").u16string().c_str(), nullptr), S_OK);
    m_graph = ComPtr<dshow::TestGraph>::Attach(dshow::TestGraph::Create());
    auto sink = ComPtr<dshow::FakeSink>::Attach(dshow::FakeSink::Create());
    // The sink takes one sample and refuses the rest, which is enough for the graph to run.
    sink->acceptLimit = 1;
    ComPtr<dshow::IBaseFilter> base;
    ASSERT_EQ(m_filter.As(dshow::IID_IBaseFilter, base), S_OK);
    m_graph->AddFilter(base.Get(), u"Still");
    m_graph->AddFilter(sink.Get(), u"Sink");
    ASSERT_EQ(m_graph->ConnectDirect(dshow::FindPinByDirection(base.Get(), dshow::PINDIR_OUTPUT).Get(),
                                     dshow::FindPinByDirection(sink.Get(), dshow::PINDIR_INPUT).Get(), nullptr),
              S_OK);
    // The graph has to run before the page is opened and moved, because the filter refuses a new
    // rate unless it is stopped.
    ASSERT_EQ(m_graph->Run(), S_OK);
    HWND dlg = Open();
    Widget<QSlider>(dlg, kTrackbar)->setValue(28);
    EXPECT_EQ(Pos(dlg), 28);
    EXPECT_EQ(Spin(dlg), 28);
    EXPECT_EQ(Rate(), 10u);
    // The filter refused the rate, so there is nothing to apply even though slider and spin box
    // both show 28.
    EXPECT_FALSE(m_frame->IsApplyEnabled());
    // Defaults asks for 10, the rate the filter has anyway; the page has to stay clean here too.
    Widget<QPushButton>(dlg, kDefaults)->click();
    EXPECT_FALSE(m_frame->IsApplyEnabled());
    ASSERT_EQ(m_graph->Stop(), S_OK);
}

} // namespace
