// The main window as the operator sees and uses it: on line with the simulated controller, the
// camera a picture file. Presses go to the window at a control's position and the checks read
// the composed window's pixels.
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "WindowInput.h"
#include "windows/main/main.h"

#include <QActionGroup>
#include <QFrame>
#include <gtest/gtest.h>
#include <cmath>

using peers::SimController;
using stationtest::WorkFolder;
namespace wi = windowinput;

namespace {

// The camera's picture: a bright back-light with a dark tool over frame columns 600..899
// and rows 450..699, below and right of the cross-hair.
constexpr QRgb Bright = 0xE0E0E0, Dark = 0x646464;
constexpr int ToolLeft = 600, ToolRight = 899, ToolTop = 450, ToolBottom = 699;

QImage cameraPicture()
{
    QImage p(1024, 768, QImage::Format_RGB32);
    p.fill(Bright);
    for (int y = ToolTop; y <= ToolBottom; ++y)
        for (int x = ToolLeft; x <= ToolRight; ++x) p.setPixel(x, y, Dark);
    return p;
}

// The view pixel a frame pixel is shown in (the view shows 1024 x 768 at 501 x 376).
int viewX(int frameX) { return frameX * 501 / 1024; }
int viewY(int frameY) { return frameY * 376 / 768; }

int red(QRgb c) { return qRed(c); }
int green(QRgb c) { return qGreen(c); }
int blue(QRgb c) { return qBlue(c); }

class OnLineWindow : public ::testing::Test {
protected:
    WorkFolder work;
    forms::ScopedDialogs dialogs;
    SimController sim{SimController::Generation::Older};
    peers::PortTableFile table{{{1, sim.slavePath(), "Preset"}}};
    std::unique_ptr<TFormMain> form;

    void SetUp() override
    {
        stationtest::WriteSimulatedControllerStation(work, "file:" + work.file("camera.png"));
        ASSERT_TRUE(cameraPicture().save(work.file("camera.png")));
        sim.setPositions(12500, 40000);
    }
    void TearDown() override
    {
        if (!form) return;
        form->RtCk->setEnabled(false);
        form->FreeFrameFilter();
        form->CloseWithoutQuery();
        form.reset();
    }

    // The window started, shown and on line, the lamp on.
    TFormMain &start()
    {
        work.writeLines("TimeLuce.TXT", {"600000"});
        form = std::make_unique<TFormMain>();
        EXPECT_TRUE(wi::showActive(form.get()));
        EXPECT_TRUE(stationtest::ProcessUntil([&] { return form->TimerLuce->enabled() && form->CmdHome->isEnabled(); }));
        EXPECT_TRUE(nextFrames());
        return *form;
    }
    // A few frames drawn after the last change reach the view.
    bool nextFrames(int frames = 3)
    {
        const uint64_t seen = form->VisTele->framesShown();
        return stationtest::ProcessUntil([&] { return form->VisTele->framesShown() >= seen + uint64_t(frames); });
    }
    QImage view() { return wi::composed(form->VisTele); }
    void press(int frameX, int frameY, Qt::MouseButton button = Qt::LeftButton)
    {
        wi::click(form->VisTele, stationtest::ViewPointOf(frameX, frameY), button);
    }

    // The live picture fills the view: backlight and tool where they belong.
    void expectLivePicture(const char *when)
    {
        SCOPED_TRACE(when);
        ASSERT_TRUE(nextFrames());
        const QImage v = view();
        ASSERT_EQ(v.size(), QSize(501, 376));
        EXPECT_EQ(wi::controlAt(form->VisTele), form->VisTele);
        // Away from the lines: backlight in the corners, the tool in its middle.
        for (QPoint p : {QPoint(60, 30), QPoint(440, 30), QPoint(60, 340), QPoint(480, 365)})
            EXPECT_NEAR(red(v.pixel(p)), qRed(Bright), 8) << p.x() << "," << p.y();
        EXPECT_NEAR(red(v.pixel(viewX(750), viewY(575))), qRed(Dark), 8);
    }
};

} // namespace

TEST_F(OnLineWindow, LivePictureAfterTheHandshakeAndAfterEachWakeUp)
{
    TFormMain &f = start();
    expectLivePicture("after the handshake");
    // The lamp-off delay shortened while the test waits for it, long again once it is back.
    auto lampOff = [&] {
        f.TimerLuce->setInterval(100);
        const bool off = stationtest::ProcessUntil([&] { return !f.TimerLuce->enabled(); });
        f.TimerLuce->setInterval(600000);
        return off && nextFrames();
    };

    // The lamp goes off: the pause picture is shown where the view was, and takes the press.
    ASSERT_TRUE(lampOff());
    EXPECT_EQ(sim.lampLevel(), "0");
    EXPECT_EQ(wi::controlAt(f.VisTele), f.Image1);
    EXPECT_LT(red(view().pixel(60, 30)), 100) << "the dark pause picture";

    // Movement brings the live picture back.
    sim.setPositions(12600, 40000);
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.TimerLuce->enabled(); }));
    EXPECT_EQ(sim.lampLevel(), "7");
    expectLivePicture("after movement");

    // Off again, then a click on the picture.
    ASSERT_TRUE(lampOff());
    EXPECT_LT(red(view().pixel(60, 30)), 100);
    f.RtCk->setEnabled(false);   // no movement decides it
    wi::click(f.VisTele);
    EXPECT_TRUE(f.TimerLuce->enabled());
    EXPECT_EQ(sim.lampLevel(), "7");
    expectLivePicture("after a click");
}

TEST_F(OnLineWindow, CrossHairShowsInEveryRowAndColumn)
{
    TFormMain &f = start();
    ASSERT_TRUE(f.CmdFissa->isDown());
    const QImage v = view();
    // The vertical line near view column 250 in every row, the horizontal one near row 188 in
    // every column: each differs clearly from the back-light they cross.
    auto differs = [&](int x, int y) {
        const QRgb a = v.pixel(x, y);
        return std::abs(red(a) - qRed(Bright)) + std::abs(green(a) - qGreen(Bright)) + std::abs(blue(a) - qBlue(Bright)) >= 60;
    };
    for (int y = 0; y < 376; ++y) ASSERT_TRUE(differs(249, y) || differs(250, y) || differs(251, y)) << "row " << y;
    for (int x = 0; x < 501; ++x) ASSERT_TRUE(differs(x, 187) || differs(x, 188) || differs(x, 189)) << "column " << x;
    // Nothing covers the view: its bottom rows and its right column are the picture's.
    EXPECT_EQ(wi::controlAt(f.VisTele, {100, 375}), f.VisTele);
    EXPECT_EQ(wi::controlAt(f.VisTele, {500, 100}), f.VisTele);
    EXPECT_FALSE(f.DistanzaL->isHidden());
    EXPECT_FALSE(f.DistanzaR->isHidden());
}

TEST_F(OnLineWindow, EdgeLinesOfEachOrientationShow)
{
    TFormMain &f = start();
    wi::click(f.CmdFissa);   // automatic edge
    ASSERT_FALSE(f.CmdFissa->isDown());
    struct Case {
        forms::SpeedButton *button;
        int column, row;   // frame column and row of the edge lines
    };
    const Case cases[] = {
        {f.CmdAltoDx, ToolLeft, ToolTop},          {f.CmdBassoDX, ToolLeft, ToolBottom},
        {f.CmdCentroDX, ToolLeft, ToolTop},        {f.CmdAltoSx, ToolRight - 1, ToolTop},
        {f.CmdBassoSx, ToolRight - 1, ToolBottom}, {f.CmdCentroSx, ToolRight - 1, ToolTop},
    };
    // Green lines: the green of the pixel stands clearly above its red.
    auto greenAt = [](const QImage &v, int x, int y) {
        for (int d = -1; d <= 1; ++d) {
            const QRgb c = v.pixel(std::clamp(x + d, 0, 500), y);
            if (green(c) - red(c) >= 50) return true;
        }
        return false;
    };
    auto greenRowAt = [](const QImage &v, int x, int y) {
        for (int d = -1; d <= 1; ++d) {
            const QRgb c = v.pixel(x, std::clamp(y + d, 0, 375));
            if (green(c) - red(c) >= 50) return true;
        }
        return false;
    };
    for (const Case &c : cases) {
        wi::click(c.button);
        ASSERT_TRUE(c.button->isDown());
        ASSERT_TRUE(nextFrames());
        const QImage v = view();
        SCOPED_TRACE(c.button->text().toStdString());
        for (int y = 0; y < 376; ++y) ASSERT_TRUE(greenAt(v, viewX(c.column), y)) << "row " << y;
        for (int x = 0; x < 501; ++x) ASSERT_TRUE(greenRowAt(v, x, viewY(c.row))) << "column " << x;
    }
}

TEST_F(OnLineWindow, TangentLineCircleAndCaptureRegionFromClicksOnThePicture)
{
    TFormMain &f = start();
    // Two tangent clicks.
    wi::click(f.CmdTangenza);
    ASSERT_TRUE(f.CmdTangenza->isDown());
    press(100, 100);
    press(200, 200);
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.ValoreM1->caption() == "@ 45.00"; }));
    ASSERT_TRUE(nextFrames());
    EXPECT_EQ(wi::controlAt(f.ValoreM1), f.ValoreM1);
    QImage v = view();
    // The red line falls through the picture at 45 degrees, away from the points' crosses.
    for (int frame : {130, 250, 400, 600}) {
        bool red = false;
        for (int d = -1; d <= 1 && !red; ++d) {
            const QRgb c = v.pixel(viewX(frame) + d, viewY(frame));
            red = qRed(c) - qGreen(c) >= 50;
        }
        EXPECT_TRUE(red) << "at frame point " << frame;
    }

    // Three right clicks on a circle about (512, 384) with radius 150.
    press(362, 384, Qt::RightButton);
    press(512, 234, Qt::RightButton);
    press(662, 384, Qt::RightButton);
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.ValoreM3->caption() == "R 1.50"; }));
    ASSERT_TRUE(nextFrames());
    v = view();
    bool magenta = false;
    for (int dy = -1; dy <= 1 && !magenta; ++dy) {
        const QRgb c = v.pixel(viewX(412), viewY(384 + 111) + dy);   // 100 columns left of the centre
        magenta = qRed(c) - qGreen(c) >= 50 && qBlue(c) - qGreen(c) >= 50;
    }
    EXPECT_TRUE(magenta);
    EXPECT_FALSE(f.ValoreM3->isHidden());

    // A capture click tints its region: the blue of the picture inverted inside it only.
    wi::click(f.CmdTangenza);
    wi::click(f.CmdCattura);
    ASSERT_TRUE(f.CmdCattura->isDown());
    press(200, 150);
    ASSERT_TRUE(Variabili.CapturePointSet);
    ASSERT_TRUE(nextFrames());
    v = view();
    const QRgb inside = v.pixel(viewX(250), viewY(180)), outside = v.pixel(viewX(100), viewY(100));
    EXPECT_LT(qBlue(inside), 60);
    EXPECT_NEAR(qRed(inside), qRed(Bright), 8);
    EXPECT_NEAR(qBlue(outside), qBlue(Bright), 8);
}

TEST_F(OnLineWindow, DistancePanelTakesItsPointsFromThePicture)
{
    TFormMain &f = start();
    f.DistPreset->trigger();   // picture mode
    ASSERT_FALSE(f.VisDistanza->isHidden());
    EXPECT_EQ(wi::controlAt(f.LblD1), f.LblD1);
    press(100, 100);
    press(200, 200);
    press(300, 100);
    // Millimetres from the frame's corner (0.01 a pixel, D as a diameter).
    EXPECT_EQ(f.LblP1d->caption(), "D 2.000");
    EXPECT_EQ(f.LblP1L->caption(), "L 1.000");
    EXPECT_EQ(f.LblP2d->caption(), "D 4.000");
    EXPECT_EQ(f.LblD1->caption(), "Dist 1.414");
    EXPECT_EQ(f.LblD2->caption(), "Dist 1.414");
    EXPECT_EQ(f.LblD3->caption(), "Dist 2.000");
    EXPECT_EQ(f.LblRaggio->caption(), "rag 1.000");
}

TEST_F(OnLineWindow, DeviationGaugesShowTheirWholeCaptionsOutsideTheView)
{
    TFormMain &f = start();
    const QRect viewRect(f.VisTele->mapTo(&f, QPoint(0, 0)), f.VisTele->size());
    for (video::TILLinearGauge *g : {f.DistanzaR, f.DistanzaL}) {
        const QRect r(g->mapTo(&f, QPoint(0, 0)), g->size());
        EXPECT_FALSE(r.intersects(viewRect)) << g->objectName().toStdString();
        const QFontMetrics fm(g->font());
        const int along = g->vertical() ? r.height() : r.width();
        EXPECT_LE(fm.horizontalAdvance(g->caption()) + 6, along) << g->objectName().toStdString();
        EXPECT_EQ(g->caption(), "|| 0.01 mm");
    }
}

TEST_F(OnLineWindow, NoControlCoversAnotherOnTheMainWindow)
{
    TFormMain &f = start();
    // The still picture lies beneath the live view by design, the black frame behind the axis
    // display; nothing else overlaps.
    const QList<const QWidget *> backdrops{f.Image1, f.LblNero};
    EXPECT_EQ(wi::coveredControls(&f, backdrops), QStringList());
    f.DistPreset->trigger();
    wi::click(f.CmdTangenza);
    press(100, 100);
    press(200, 200);
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.ValoreM1->caption() == "@ 45.00"; }));
    EXPECT_EQ(wi::coveredControls(&f, backdrops), QStringList());
}
