// The measuring aids of the main window: mode buttons, the template menu, clicks on the
// picture, the value panels and the zoom window. The station starts offline; its camera
// plays a synthetic picture file through the real chain where a case needs frames.
#include "station/OfflineCameraWindow.h"
#include "video/VideoView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

using stationtest::ProcessUntil;

namespace {

constexpr uint32_t Background = 0xE6E6E6;   // neither dark nor low: no edge, no digital yellow
constexpr uint32_t Centre = 0x1E1EC8;       // red 200: the 81 x 81 block around the picture centre


class MeasuringModes : public stationtest::OfflineCameraWindow {
protected:
    void SetUp() override
    {
        OfflineCameraWindow::SetUp();
        // The camera plays a picture of the test's own.
        QImage picture(1024, 768, QImage::Format_RGB888);
        picture.fill(QColor(0xE6, 0xE6, 0xE6));
        for (int y = 344; y <= 424; ++y)
            for (int x = 472; x <= 552; ++x) picture.setPixelColor(x, y, QColor(0xC8, 0x1E, 0x1E));
        ASSERT_TRUE(picture.save(w.file("Offline camera.bmp"), "BMP"));
        start();
        ASSERT_TRUE(form->createCompleted());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        OfflineCameraWindow::TearDown();
    }
    void press(Qt::MouseButton b, int frameX, int frameY)
    {
        const QPointF at(stationtest::ViewPointOf(frameX, frameY));
        EXPECT_EQ(int(at.x() * 1024 / 501), frameX) << "not a position the view reaches";
        EXPECT_EQ(int(at.y() * 768 / 376), frameY) << "not a position the view reaches";
        QMouseEvent e(QEvent::MouseButtonPress, at, at, b, b, Qt::NoModifier);
        QCoreApplication::sendEvent(form->VisTele, &e);
    }
    // Waits until frames handled after this call have reached the window.
    bool nextFrames(int frames = 2)
    {
        const uint64_t from = form->Chain->VLGenericFilter1.framesHandled();
        return ProcessUntil([&] { return form->Chain->VLGenericFilter1.framesHandled() >= from + frames; }) &&
               ProcessUntil([&] { return form->FrameResultsBox.Empty(); });
    }
    std::pair<int, int> point(int n) const { return {Variabili.PointPixelX[size_t(n)], Variabili.PointPixelY[size_t(n)]}; }
};

} // namespace

TEST_F(MeasuringModes, StartState)
{
    TFormMain &f = *form;
    for (forms::Panel *p : {f.ValoreM1, f.ValoreM2, f.ValoreM3}) EXPECT_TRUE(p->isHidden());
    EXPECT_TRUE(f.VisZoom->isHidden());
    EXPECT_EQ(Variabili.CircleClickState, 0);
    EXPECT_FALSE(Variabili.CapturePointSet);
    for (forms::SpeedButton *b : {f.CmdDigitale, f.CmdTangenza, f.CmdProfilo, f.CmdCattura, f.CmdZoom}) {
        EXPECT_FALSE(b->isDown());
        b->click();
        EXPECT_TRUE(b->isDown()) << "a toggle";
        b->click();
        EXPECT_FALSE(b->isDown());
    }
    // The menu in its order.
    QStringList captions;
    for (QAction *a : f.MenuAngolo->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions.join('|'), QString::fromUtf8("15 °|30 °|45 °|60 °|@.....|Delete|-|R=0,2|R=0,4|R=0.8|R=1,0|R=1,2|"
                                                    "R=1,4|R=2,0|R.....|Delete"));
    EXPECT_EQ(f.CmdAngolo->menu(), f.MenuAngolo);
}

TEST_F(MeasuringModes, CrossHairProfileAndEccentricButtons)
{
    TFormMain &f = *form;
    const auto &h = Variabili.HintTexts;
    ASSERT_TRUE(f.CmdFissa->isDown());
    // Each hint goes in front with a blank; the blank stays when the hint is removed.
    auto status = [&] { return f.Stato->caption().simplified(); };
    ASSERT_EQ(f.Stato->caption(), h[17] + " ");
    f.CmdFissa->click();   // up: automatic edge
    EXPECT_EQ(f.CmdFissa->hint(), h[64]);
    EXPECT_EQ(f.Stato->caption(), h[64] + "  ");
    EXPECT_FALSE(f.FrameModes.Copy().CmdFissaDown);
    f.CmdFissa->click();   // down again
    EXPECT_EQ(status(), h[17]);
    EXPECT_TRUE(f.FrameModes.Copy().CmdFissaDown);

    // The cross-hair button ends the eccentric mode without resetting its outer column.
    f.CmdEccentrico->click();
    ASSERT_EQ(f.CmdEccentrico->imageIndex(), 33);
    ASSERT_EQ(f.LblQy->caption(), "H");
    ASSERT_TRUE(nextFrames(1));
    f.CmdFissa->click();   // was up in eccentric mode: now down
    EXPECT_FALSE(f.CmdEccentrico->isDown());
    EXPECT_EQ(f.CmdEccentrico->imageIndex(), 18);
    EXPECT_EQ(status(), h[17]);
    EXPECT_EQ(f.LblQy->caption(), "L");
    const FrameModes afterFissa = f.FrameModes.Copy();
    EXPECT_FALSE(afterFissa.CmdEccentricoDown);
    EXPECT_FALSE(afterFissa.OuterColumnResetRequested);

    // The profile button ends it too, puts its hint first and asks for a reset each click.
    f.CmdEccentrico->click();
    f.CmdProfilo->click();   // down
    EXPECT_FALSE(f.CmdEccentrico->isDown());
    EXPECT_EQ(f.LblQy->caption(), "L");
    EXPECT_TRUE(f.Stato->caption().startsWith(f.CmdProfilo->hint() + " "));
    EXPECT_FALSE(f.Stato->caption().contains(f.CmdEccentrico->hint()));
    FrameModes m = f.FrameModes.Copy();
    EXPECT_TRUE(m.CmdProfiloDown);
    EXPECT_FALSE(m.CmdEccentricoDown);
    ASSERT_TRUE(nextFrames());
    EXPECT_EQ(f.Overlays.RowProfileState(), 0) << "the outline of the next frame is frozen";
    f.CmdProfilo->click();   // up
    EXPECT_FALSE(f.Stato->caption().contains(f.CmdProfilo->hint()));
    ASSERT_TRUE(nextFrames(1));
    EXPECT_EQ(f.Overlays.RowProfileState(), -1);
}

TEST_F(MeasuringModes, TangentButtonEndsBothSequences)
{
    TFormMain &f = *form;
    QWidget *distance = f.VisDistanza;
    f.DistPreset->trigger();   // the distance panel shown in its picture mode
    ASSERT_FALSE(distance->isHidden());
    ASSERT_TRUE(f.FrameModes.Copy().DistancePictureMode);

    f.CmdTangenza->click();   // down
    EXPECT_EQ(f.CmdTangenza->imageIndex(), 32);
    EXPECT_TRUE(f.Stato->caption().startsWith(f.CmdTangenza->hint() + " "));
    EXPECT_TRUE(distance->isHidden());
    EXPECT_FALSE(f.FrameModes.Copy().DistancePictureMode);
    press(Qt::LeftButton, 100, 100);
    press(Qt::LeftButton, 200, 200);
    press(Qt::LeftButton, 100, 300);
    ASSERT_EQ(Variabili.TangentClickState, 4);
    f.CmdTangenza->click();   // up
    EXPECT_EQ(f.CmdTangenza->imageIndex(), 30);
    EXPECT_FALSE(f.Stato->caption().contains(f.CmdTangenza->hint()));
    EXPECT_EQ(Variabili.TangentClickState, 0);
    EXPECT_EQ(Variabili.CircleClickState, 0);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(point(n), std::make_pair(-1, -1)) << n;
    for (forms::Panel *p : {f.ValoreM1, f.ValoreM2, f.ValoreM3}) EXPECT_TRUE(p->isHidden());
    const FrameModes m = f.FrameModes.Copy();
    EXPECT_EQ(m.TangentClickState, 0);
    EXPECT_EQ(m.PointPixelX[1], -1);
    // Without the tangent mode a click places no point.
    press(Qt::LeftButton, 100, 100);
    press(Qt::RightButton, 100, 100);
    EXPECT_EQ(Variabili.TangentClickState, 0);
    EXPECT_EQ(Variabili.CircleClickState, 0);
    EXPECT_EQ(point(1), std::make_pair(-1, -1));
}

TEST_F(MeasuringModes, LeftClicksCycleThroughFourPointsAndRightClicksThroughThree)
{
    TFormMain &f = *form;
    TVariabili &v = Variabili;
    f.CmdTangenza->click();
    press(Qt::LeftButton, 100, 100);
    EXPECT_EQ(v.TangentClickState, 2);
    EXPECT_TRUE(!f.ValoreM1->isHidden() && !f.ValoreM2->isHidden() && f.ValoreM3->isHidden());
    EXPECT_EQ(f.ValoreM1->caption(), "@");
    EXPECT_EQ(f.ValoreM2->caption(), "@");
    // Clicks 2 to 5, then the sixth: point and state after each.
    struct Step { int x, y, state, n; } steps[] = {
        {200, 200, 3, 2}, {300, 100, 4, 3}, {400, 200, 5, 4}, {500, 100, 6, 1}, {600, 200, 7, 2}};
    for (const Step &s : steps) {
        press(Qt::LeftButton, s.x, s.y);
        EXPECT_EQ(v.TangentClickState, s.state) << s.x;
        EXPECT_EQ(point(s.n), std::make_pair(s.x, s.y)) << s.x;
    }
    // The fifth click cleared point 2; the second line stays until point 3 is clicked again.
    EXPECT_EQ(point(3), std::make_pair(300, 100));
    EXPECT_EQ(point(4), std::make_pair(400, 200));
    press(Qt::LeftButton, 699, 100);   // state 7: point 3, point 4 cleared
    EXPECT_EQ(point(4), std::make_pair(-1, -1));
    press(Qt::LeftButton, 801, 200);   // state 8: point 4, back to 5
    EXPECT_EQ(v.TangentClickState, 5);
    EXPECT_EQ(f.FrameModes.Copy().PointPixelX[4], 801) << "the record follows each click";

    // The first right click starts the circle from point 1 with every point cleared.
    press(Qt::RightButton, 100, 100);
    EXPECT_EQ(v.CircleClickState, 2);
    EXPECT_EQ(v.TangentClickState, 0);
    EXPECT_EQ(point(1), std::make_pair(100, 100));
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(point(n), std::make_pair(-1, -1)) << n;
    EXPECT_TRUE(f.ValoreM1->isHidden() && f.ValoreM2->isHidden() && !f.ValoreM3->isHidden());
    EXPECT_EQ(f.ValoreM3->caption(), "R");
    press(Qt::RightButton, 200, 100);
    press(Qt::RightButton, 100, 200);
    EXPECT_EQ(v.CircleClickState, 4);
    press(Qt::RightButton, 300, 300);   // state 4: a new point 1, points 2 and 3 cleared
    EXPECT_EQ(v.CircleClickState, 5);
    EXPECT_EQ(point(1), std::make_pair(300, 300));
    EXPECT_EQ(point(2), std::make_pair(-1, -1));
    press(Qt::RightButton, 400, 300);   // state 5: point 2, point 3 cleared
    press(Qt::RightButton, 400, 400);   // state 6: point 3, back to 4
    EXPECT_EQ(v.CircleClickState, 4);
    // And a left click again starts the tangents from point 1.
    press(Qt::LeftButton, 300, 100);
    EXPECT_EQ(v.TangentClickState, 2);
    EXPECT_EQ(v.CircleClickState, 0);
    EXPECT_EQ(point(3), std::make_pair(-1, -1));
    // Other buttons do nothing.
    press(Qt::MiddleButton, 600, 600);
    EXPECT_EQ(v.TangentClickState, 2);
    EXPECT_EQ(point(2), std::make_pair(-1, -1));
}

TEST_F(MeasuringModes, CapturePointMarginsAndTheMousePosition)
{
    TFormMain &f = *form;
    TVariabili &v = Variabili;
    press(Qt::LeftButton, 699, 500);
    EXPECT_FALSE(v.CapturePointSet) << "only while CmdCattura is down";
    f.CmdCattura->click();
    press(Qt::LeftButton, 699, 500);
    EXPECT_TRUE(v.CapturePointSet);
    EXPECT_EQ(v.CapturePointX, 1024 - 699);
    EXPECT_EQ(v.CapturePointY, 268);
    FrameModes m = f.FrameModes.Copy();
    EXPECT_TRUE(m.CapturePointSet && m.CmdCatturaDown);
    EXPECT_EQ(m.CapturePointX, 325);
    // Below the thresholds 510 and 330 the point itself gives the margins.
    press(Qt::LeftButton, 510, 330);
    EXPECT_EQ(v.CapturePointX, 510);
    EXPECT_EQ(v.CapturePointY, 330);
    f.CmdCattura->click();   // up: the point is gone
    EXPECT_FALSE(v.CapturePointSet);
    EXPECT_FALSE(f.FrameModes.Copy().CapturePointSet);

    QMouseEvent move(QEvent::MouseMove, QPointF(250, 188), QPointF(250, 188), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.VisTele, &move);
    EXPECT_EQ(f.MouseFrameX, 510);   // 250 x 1024 / 501 = 510.98
    EXPECT_EQ(f.MouseFrameY, 384);
    QMouseEvent corner(QEvent::MouseMove, QPointF(500, 375), QPointF(500, 375), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.VisTele, &corner);
    EXPECT_EQ(f.MouseFrameX, 1021);
    EXPECT_EQ(f.MouseFrameY, 765);
}

TEST_F(MeasuringModes, TemplateMenuAndItsInputBoxes)
{
    TFormMain &f = *form;
    TVariabili &v = Variabili;
    f.gradi45->trigger();
    EXPECT_EQ(v.AngleTemplateDeg, 45);
    EXPECT_TRUE(v.AngleTemplateOn);
    f.R021->trigger();   // 0.2 mm at 0.01 mm per pixel
    EXPECT_DOUBLE_EQ(v.CircleTemplateRadiusPx, 20);
    EXPECT_TRUE(v.CircleTemplateOn);
    EXPECT_FALSE(v.AngleTemplateOn);
    FrameModes m = f.FrameModes.Copy();
    EXPECT_TRUE(m.CircleTemplateOn && !m.AngleTemplateOn);
    EXPECT_DOUBLE_EQ(m.CircleTemplateRadiusPx, 20);
    f.CmdAngolo->click();   // the button part with the circle template on: nothing
    EXPECT_TRUE(v.CircleTemplateOn);
    f.gradi15->trigger();
    EXPECT_FALSE(v.CircleTemplateOn);
    f.CmdAngolo->click();   // with the angle template on: both off
    EXPECT_FALSE(v.AngleTemplateOn);
    EXPECT_FALSE(f.FrameModes.Copy().AngleTemplateOn);

    // The angle typed; Cancel applies the proposed angle again; no number changes nothing.
    dialogs.script.answerInput(QStringLiteral("22.5"));
    f.GradiTAs->trigger();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].caption, "Velmora 1.51  by Zenk System 2023");
    EXPECT_EQ(dialogs.script.asked[0].text, "@ ");
    EXPECT_EQ(v.AngleTemplateDeg, 22.5);
    EXPECT_TRUE(v.AngleTemplateOn);
    f.DeleteAng->trigger();
    dialogs.script.answerInput(std::nullopt);
    f.GradiTAs->trigger();
    EXPECT_TRUE(v.AngleTemplateOn);
    EXPECT_EQ(v.AngleTemplateDeg, 22.5);
    f.DeleteCer->trigger();
    EXPECT_FALSE(v.AngleTemplateOn);
    dialogs.script.answerInput(QStringLiteral("abc"));
    f.GradiTAs->trigger();
    ASSERT_EQ(dialogs.script.asked.size(), 4u);
    EXPECT_EQ(dialogs.script.asked[3].text, "'abc' is not a valid floating point value");
    EXPECT_EQ(dialogs.script.asked[3].icon, forms::MsgIcon::Error);
    EXPECT_FALSE(v.AngleTemplateOn);

    // The radius in millimetres, under a locale with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    dialogs.script.asked.clear();
    dialogs.script.answerInput(QStringLiteral("0,5"));
    f.CerchioTas->trigger();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "R ");
    // The proposal is the template's radius in millimetres (20 pixels at 0.01).
    dialogs.script.answerInput(std::nullopt);
    f.CerchioTas->trigger();
    EXPECT_DOUBLE_EQ(v.CircleTemplateRadiusPx, 50);
    EXPECT_TRUE(v.CircleTemplateOn);
    dialogs.script.answerInput(QStringLiteral("0.7"));   // a point is no separator here
    f.CerchioTas->trigger();
    EXPECT_EQ(dialogs.script.asked.back().text, "'0.7' is not a valid floating point value");
    EXPECT_DOUBLE_EQ(v.CircleTemplateRadiusPx, 50);
}

TEST_F(MeasuringModes, GoniometerButtonAndTheKeyFilters)
{
    TFormMain &f = *form;
    f.CmdGon->click();   // down
    EXPECT_TRUE(f.RotGon->isEnabled());
    EXPECT_TRUE(f.UdGon->isEnabled());
    EXPECT_TRUE(f.Chain->Mixer.channelEnabled(ChannelGoniometer));
    f.CmdGon->click();   // up
    EXPECT_FALSE(f.RotGon->isEnabled());
    EXPECT_FALSE(f.UdGon->isEnabled());
    EXPECT_FALSE(f.Chain->Mixer.channelEnabled(ChannelGoniometer));

    // Typing changes none of the three edits; only the up-downs do.
    for (QLineEdit *e : {f.RotGon, f.RotBmp, f.Ezoom}) {
        e->setEnabled(true);
        e->setText(QStringLiteral("0"));
        e->setCursorPosition(1);
        for (auto [key, text] : {std::pair{Qt::Key_5, QStringLiteral("5")}, std::pair{Qt::Key_Minus, QStringLiteral("-")},
                                 std::pair{Qt::Key_Backspace, QStringLiteral("\b")}, std::pair{Qt::Key_Delete, QString()}}) {
            QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(e, &k);
        }
        e->setCursorPosition(0);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &del);
        EXPECT_EQ(e->text(), "0") << e->objectName().toStdString();
    }
    f.UdGon->setEnabled(true);
    f.UdGon->setValue(-30);
    EXPECT_EQ(f.RotGon->text(), "-30");
}

TEST_F(MeasuringModes, ValuePanelsFromTheFramesAndNotFromFramesDrawnBefore)
{
    TFormMain &f = *form;
    f.CmdTangenza->click();
    press(Qt::LeftButton, 100, 100);
    press(Qt::LeftButton, 200, 200);
    ASSERT_TRUE(ProcessUntil([&] { return f.ValoreM1->caption() == "@ 45.00"; }));
    EXPECT_FALSE(f.ValoreM1->isHidden());
    EXPECT_EQ(f.ValoreM2->caption(), "@");
    press(Qt::RightButton, 100, 100);
    press(Qt::RightButton, 200, 100);
    press(Qt::RightButton, 100, 200);
    // Centre (150, 150), radius 70.71 pixels, 0.01 mm each.
    ASSERT_TRUE(ProcessUntil([&] { return f.ValoreM3->caption() == "R 0.71"; })) << f.ValoreM3->caption().toStdString();
    EXPECT_NEAR(Variabili.CircleTemplateRadiusPx, 70.7107, 1e-4);
    EXPECT_TRUE(f.ValoreM1->isHidden());

    // A frame drawn before the operator's last change brings nothing back.
    f.CmdTangenza->click();   // up: panels hidden
    FrameResults stale;
    stale.PanelGeneration = f.PanelGeneration - 1;
    stale.ValoreM3.Caption = QStringLiteral("R 9.99");
    stale.ValoreM3.Visible = true;
    stale.CircleTemplateRadiusPx = 999;
    f.ApplyValuePanels(stale);
    EXPECT_TRUE(f.ValoreM3->isHidden());
    EXPECT_NEAR(Variabili.CircleTemplateRadiusPx, 70.7107, 1e-4) << "the circle template keeps the last circle's radius";
    FrameResults current = stale;
    current.PanelGeneration = f.PanelGeneration;
    f.ApplyValuePanels(current);
    EXPECT_FALSE(f.ValoreM3->isHidden());
    EXPECT_EQ(Variabili.CircleTemplateRadiusPx, 999);

    // Waiting results merge only panel items of the same generation.
    FrameResultsMailbox box;
    FrameResults older = stale, newer;
    newer.PanelGeneration = stale.PanelGeneration + 1;
    box.Post(older);
    box.Post(newer);
    const FrameResults merged = *box.Take().Newest;
    EXPECT_FALSE(merged.ValoreM3.Caption);
    EXPECT_FALSE(merged.CircleTemplateRadiusPx);
}

TEST_F(MeasuringModes, ZoomWindowShowsThePictureCentreBesideTheTool)
{
    TFormMain &f = *form;
    f.CmdZoom->click();   // down
    ASSERT_TRUE(f.FrameModes.Copy().CmdZoomDown);
    ASSERT_TRUE(ProcessUntil([&] {
        const video::FramePtr z = f.VisZoom->currentFrame();
        return !f.VisZoom->isHidden() && z && z->pixel(10, 10) == Centre;
    }));
    EXPECT_EQ(f.VisZoom->x(), 37) << "a right-side orientation";
    EXPECT_EQ(f.VisZoom->y(), 113);
    f.CmdAltoSx->click();
    ASSERT_TRUE(ProcessUntil([&] { return f.VisZoom->x() == 313; }));
    f.CmdZoom->click();   // up: hidden, and the frame passes unchanged
    ASSERT_TRUE(ProcessUntil([&] {
        const video::FramePtr z = f.VisZoom->currentFrame();
        return f.VisZoom->isHidden() && z && z->pixel(10, 10) == Background;
    }));
}
