// The main window's video chain end to end: the offline camera plays its picture through
// the chain, the frame handler and the views, and the gauges show what it measured.
#include "forms/DialogService.h"
#include "station/StationTestSupport.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "windows/main/main.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using stationtest::WorkFolder;

namespace {

QStringList settings(bool fullToolHandling = false)
{
    return {"0.001", "0.001", "I", "1", "35", "70", "3", "8", "0", "2", "0.01", "0.01",
            "Offline camera", "FALSE", "5", "0", "1", "TRUE", fullToolHandling ? "TRUE" : "FALSE", "", ""};
}

// Runs the event loop on the calling thread until the condition holds or the time is up. The
// condition is tested before the clock, so one that comes true during the last pass still counts
// as success. The limit can be overrun by one pass, about 20 ms of events plus the sleep.
bool processUntil(const std::function<bool()> &done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Gives up the processor between passes so that the wait does not spin while frames are
        // being produced.
        QThread::msleep(2);
    }
    return true;
}

// An offline station in a work folder with the shipped pictures and language files.
class MainVideo : public ::testing::Test {
protected:
    // Only prepares the folder. The window is left to start(), so a test can still remove or add
    // files that the constructor will look for.
    void SetUp() override
    {
        w.writeLines("TaraQv.TXT", settings());
        w.writeLines("Orienta.TXT", {"1"});
        for (const char *f : {"ITesto.TXT", "ITestoH.TXT", "goniometro1024_BN.bmp", "Offline camera.bmp"}) {
            w.copyData(f);
            // Without them the camera and the goniometer fail for a reason that is not the test's.
            ASSERT_TRUE(w.exists(f)) << f << " not copied from STATION_SOURCE_DIR \"" << qgetenv("STATION_SOURCE_DIR").toStdString() << '"';
        }
    }
    void TearDown() override
    {
        // The filter is freed while the window still exists. The pointer is null when an assertion
        // in SetUp failed, because the test body is then skipped but TearDown still runs.
        if (form) form->FreeFrameFilter();
        form.reset();
    }
    // Call it after the test has finished changing the work folder, and once per test. The window
    // is built but not shown; the reference stays valid until TearDown resets the pointer.
    TFormMain &start()
    {
        form = std::make_unique<TFormMain>();
        return *form;
    }
    // The order of these three matters: the folder and the scripted dialogs exist before the
    // window is built, and being destroyed in reverse order they also outlast it.
    WorkFolder w;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<TFormMain> form;
};

} // namespace

// Follows one still picture from the camera to the gauges, first with the fixed cross-hair and
// then with the automatic one. The picture does not change, so the expected edge and gauge values
// can be worked out beforehand.
TEST_F(MainVideo, OfflineCameraRunsThroughTheChainIntoTheGauges)
{
    TFormMain &f = start();
    EXPECT_TRUE(dialogs.script.asked.empty()) << dialogs.script.texts().join("|").toStdString();
    EXPECT_TRUE(f.Chain->camera.isOpen()) << f.Chain->camera.lastError().toStdString();
    // Six frames give the first focus value; the views show frames too.
    ASSERT_TRUE(processUntil([&] { return f.Fuoco->value() != 1 && f.VisTele->framesShown() > 0; }))
        << f.Chain->VLGenericFilter1.framesHandled();
    // The offline picture: a tool from the right with its corner at column 540, row 220, and a
    // border three pixels wide in front of it.
    EXPECT_EQ(Variabili.EdgeColumn, 540);
    EXPECT_EQ(Variabili.EdgeRow, 220);
    // 3 * 5 / 4.0 is 3.75, inside the gauge's range of 1 to 10. The wait above could use "not 1"
    // as its signal because the gauge rests at its minimum until a focus value arrives.
    EXPECT_DOUBLE_EQ(f.Fuoco->value(), 3 * 5 / 4.0);
    EXPECT_EQ(f.Fuoco->minimum(), 1);
    EXPECT_EQ(f.Fuoco->maximum(), 10);
    // Offline the cross-hair is fixed: both deviation gauges show the distance from the centre.
    EXPECT_TRUE(f.CmdFissa->isDown());
    // The window is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the gauge would appear if the window did.
    EXPECT_TRUE(f.DistanzaR->isVisibleTo(&f));
    EXPECT_TRUE(f.DistanzaL->isVisibleTo(&f));
    // Column 540 is 28 to the right of the centre column 512; at 0.01 mm a column, in the
    // caption's unit of 0.01 mm, that is 28, and doubled as a diameter 56.
    EXPECT_DOUBLE_EQ(f.DistanzaR->value(), (540 - 512) * 100 * 0.01 * 2);
    // Row 220 lies 164 above the centre row 384, so the value is -164. A length is not doubled.
    EXPECT_DOUBLE_EQ(f.DistanzaL->value(), (220 - 384) * 100 * 0.01);
    EXPECT_EQ(f.DistanzaR->handColor(), 0xFFFF0000u);
    EXPECT_EQ(f.DistanzaR->caption(), "|| 0.01 mm");
    EXPECT_EQ(f.QuotaX->segmentColor(), 0xFF00FF00u);
    EXPECT_EQ(f.QuotaY->centreColor(), 0xFFFF0000u);
    // Holding the frame in a local keeps both size checks on the same picture even if the view
    // receives another one meanwhile.
    const video::FramePtr shown = f.VisTele->currentFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 501);
    EXPECT_EQ(shown->height(), 376);

    // Automatic edge on a left-side orientation: the tool reaches past the region, so the
    // largest dark column is the region's last interior column 1013, less one.
    f.CmdFissa->setDown(false);
    // SetUp wrote orientation 1 to Orienta.TXT, so the 4 expected next is the result of this
    // click.
    f.CmdAltoSx->click();
    EXPECT_EQ(Variabili.Orientation, 4);
    EXPECT_EQ(f.StatoOrienta->caption(), Variabili.HintTexts[21]);
    // Waits for the new column and for the hidden gauge together, since one may be seen before the
    // other. The checks that follow rely on both.
    ASSERT_TRUE(processUntil([&] { return Variabili.EdgeColumn == 1012 && !f.DistanzaR->isVisibleTo(&f); }))
        << Variabili.EdgeColumn;
    EXPECT_EQ(Variabili.EdgeRow, 220);
    EXPECT_FALSE(f.DistanzaL->isVisibleTo(&f));
}

TEST_F(MainVideo, MissingGoniometerIsReportedAndTheStationStarts)
{
    // Removed after SetUp has verified it and before the window is built, so that the constructor
    // is what finds it missing.
    QFile::remove(w.file("goniometro1024_BN.bmp"));
    TFormMain &f = start();
    // Exactly one message is expected. The assertion also protects the index 0 used below.
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("goniometro1024_BN.bmp"));
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_TRUE(f.createCompleted());
    EXPECT_TRUE(f.Chain->camera.isOpen());
}

// The picture sizes keep the 4:3 ratio with the height rounded: 501 * 3 / 4 is 375.75, giving 376,
// and 239 * 3 / 4 is 179.25, giving 179.
TEST_F(MainVideo, SetUpSizesAndTheScrollBar)
{
    TFormMain &f = start();
    EXPECT_EQ(f.SizeTele->maximum(), 1024);
    EXPECT_EQ(f.SizeTele->minimum(), 530);
    EXPECT_EQ(f.SizeTele->value(), 1024);
    EXPECT_EQ(f.Chain->ResizeTele.width(), 501);
    EXPECT_EQ(f.Chain->ResizeTele.height(), 376);
    EXPECT_EQ(f.VisTele->geometry(), QRect(42, 74, 501, 376));
    EXPECT_EQ(f.VisZoom->geometry(), QRect(43, 113, 239, 179));
    EXPECT_EQ(f.ImmaginePausa->geometry(), QRect(ToolViewPlace, ToolViewSize));
    // The bar stands at 1024 while the resize stage is still 501 wide. Moving it makes its value
    // the width: 530, with a height of 397.5 rounded to 398.
    f.SizeTele->setValue(530);
    EXPECT_EQ(f.Chain->ResizeTele.width(), 530);
    EXPECT_EQ(f.Chain->ResizeTele.height(), 398);
    EXPECT_EQ(f.Chain->VLMirror1.input().isConnected(), false) << "MirrorImage FALSE bypasses the mirror";
}

TEST_F(MainVideo, ToolViewOnAndOff)
{
    TFormMain &f = start();
    // Needed for the isVisible() checks below, which are true only when the parent window is shown
    // as well.
    f.show();
    // Lamp off (TimerLuce not running): the pause picture instead of the live view.
    f.TimerLuce->setEnabled(false);
    f.CmdVisTool->setEnabled(true);   // enabled once both axes are referenced
    f.CmdVisTool->click();
    EXPECT_TRUE(f.VisqT->isVisible());
    EXPECT_FALSE(f.VisUte->isVisible());
    EXPECT_TRUE(f.ImmaginePausa->isVisible());
    EXPECT_FALSE(f.Panel1->isVisible());
    EXPECT_TRUE(f.PnlComUte->isVisible());
    EXPECT_EQ(f.StatoOrientaT->caption(), Variabili.HintTexts[17]);
    EXPECT_EQ(f.VisqT->pos(), QPoint(15, ToolViewSize.height() - 29));
    EXPECT_EQ(f.PnlComUte->pos(), QPoint(8 + ToolViewSize.width() - 241, 41));
    EXPECT_TRUE(f.Chain->Mixer.channelEnabled(ChannelCamera));
    EXPECT_TRUE(f.Chain->Mixer.channelEnabled(ChannelReticle));
    EXPECT_FALSE(f.Chain->Mixer.channelEnabled(ChannelProcessed));

    // Goniometer and bitmap overlays are switched off with the view.
    f.CmdGon->setDown(true);
    // Button and mixer channel are both put in the on state by hand, so that closing the view has
    // something to switch off.
    f.Chain->Mixer.setChannelEnabled(ChannelGoniometer, true);
    f.CmdVisTool->click();
    EXPECT_FALSE(f.VisqT->isVisible());
    EXPECT_TRUE(f.Panel1->isVisible());
    EXPECT_FALSE(f.ImmaginePausa->isVisible());
    EXPECT_FALSE(f.CmdGon->isDown());
    EXPECT_FALSE(f.UdGon->isEnabled());
    for (int c : {ChannelCamera, ChannelProcessed, ChannelGoniometer, ChannelBitmap})
        EXPECT_FALSE(f.Chain->Mixer.channelEnabled(c)) << c;

    // Lamp on: the live tool view.
    f.TimerLuce->setEnabled(true);
    // The lamp timer is already running at this click, and that is what selects the live view here
    // instead of the pause picture.
    f.CmdVisTool->click();
    EXPECT_TRUE(f.VisUte->isVisible());
    EXPECT_FALSE(f.ImmaginePausa->isVisible());
    // Being visible does not prove that pictures arrive, so the test also waits for a first frame.
    ASSERT_TRUE(processUntil([&] { return f.VisUte->framesShown() > 0; }));
    f.TimerLuce->setEnabled(false);
}

TEST_F(MainVideo, OperatorBitmapOpenZoomAndRefusals)
{
    QImage img(640, 480, QImage::Format_RGB888);
    img.fill(Qt::white);
    // Both files hold the same valid picture. The refusal of TOOL.BMP can therefore come only from
    // its name, whereas broken.bmp has an accepted name and the BM signature but no usable image
    // behind it.
    img.save(w.file("tool.bmp"));
    img.save(w.file("TOOL.BMP"), "BMP");
    w.write("broken.bmp", "BM\x10\0\0\0 cut short");
    TFormMain &f = start();
    // Start-up messages are dropped so that the indexes below count from the first click. A
    // refused file adds two entries, the file dialog and the message, which gives 2 and then 4.
    dialogs.script.asked.clear();

    dialogs.script.answerFile(w.file("TOOL.BMP"));
    f.CmdOpenBmp->click();
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[0].kind, forms::AskedDialog::OpenFile);
    EXPECT_EQ(dialogs.script.asked[0].file.defaultExt, ".bmp");
    EXPECT_EQ(dialogs.script.asked[1].text, Variabili.HintTexts[70]) << "the extension must be exactly .bmp";
    EXPECT_FALSE(f.CmdBmp->isEnabled());

    dialogs.script.answerFile(w.file("broken.bmp"));
    f.CmdOpenBmp->click();
    ASSERT_EQ(dialogs.script.asked.size(), 4u);
    EXPECT_EQ(dialogs.script.asked[3].icon, forms::MsgIcon::Error) << "an unreadable bitmap is reported";
    EXPECT_EQ(f.LblFileBmp->caption(), "No file");

    dialogs.script.answerFile(QString());   // cancelled
    f.CmdOpenBmp->click();
    // Cancelling adds only the file dialog, 4 to 5, with no message after it.
    EXPECT_EQ(dialogs.script.asked.size(), 5u);

    dialogs.script.answerFile(w.file("tool.bmp"));
    f.CmdOpenBmp->click();
    EXPECT_EQ(f.LblFileBmp->caption(), "tool.bmp");
    EXPECT_TRUE(f.CmdBmp->isEnabled());
    EXPECT_EQ(f.Chain->ResizeBmp.width(), 640);
    EXPECT_EQ(f.Chain->ResizeBmp.height(), 480);
    EXPECT_FALSE(f.Chain->Mixer.channelEnabled(ChannelBitmap)) << "shown only when CmdBmp is pressed";

    f.CmdBmp->click();   // down
    EXPECT_TRUE(f.Chain->Mixer.channelEnabled(ChannelBitmap));
    EXPECT_TRUE(f.UdZoom->isEnabled());
    EXPECT_TRUE(f.UdBmp->isEnabled());
    // The zoom counts in thousandths of the original size: 50 adds 5 percent, so 640 becomes 672
    // and 480 becomes 504.
    f.UdZoom->setValue(50);
    EXPECT_EQ(f.Chain->ResizeBmp.width(), 672);
    EXPECT_EQ(f.Chain->ResizeBmp.height(), 504);
    EXPECT_EQ(f.Ezoom->text(), "50");
    f.UdZoom->setValue(-50);
    // Worked out from the original 640, not from the current 672: 640 less 5 percent is 608.
    // Successive zoom steps therefore do not accumulate.
    EXPECT_EQ(f.Chain->ResizeBmp.width(), 608);
    f.UdBmp->setValue(-10);
    EXPECT_EQ(f.RotBmp->text(), "-10");
    EXPECT_EQ(f.Chain->RuotaBmp.angle(), -10);
    f.CmdBmp->click();   // up
    EXPECT_FALSE(f.Chain->Mixer.channelEnabled(ChannelBitmap));
    EXPECT_FALSE(f.UdZoom->isEnabled());
    EXPECT_FALSE(f.RotBmp->isEnabled());

    // CmdGon has not been pressed here; a value set from code still reaches both the text and the
    // rotation stage.
    f.UdGon->setValue(45);
    EXPECT_EQ(f.RotGon->text(), "45");
    EXPECT_EQ(f.Chain->RuotaGoniometro.angle(), 45);
}

TEST_F(MainVideo, BackLightViewSwitchesPictureSets)
{
    // Two picture sets, each after its heading line. Brightness, contrast and the rest differ by
    // one between the sets, 10 against 11 for example, so a single value shows which set is in
    // force. The eighth entry is the back-light compensation, 1 in the first set and 0 in the
    // second.
    w.writeLines("Offline camera.TXT", {"parametri taratura telecamera", "10", "20", "30", "40", "50", "60", "70", "1", "9",
                                        "parametri visualizza analogico", "11", "21", "31", "41", "51", "61", "71", "0", "9", "0"});
    TFormMain &f = start();
    EXPECT_EQ(f.Chain->camera.appliedAdjustments().brightness, 10);
    EXPECT_TRUE(f.Chain->camera.appliedAdjustments().backlightCompensation);
    // A click on a disabled button does nothing, so it is enabled by hand first.
    f.CmdTele->setEnabled(true);
    f.CmdTele->click();   // down: the back-light set
    EXPECT_EQ(f.Chain->camera.appliedAdjustments().brightness, 11);
    EXPECT_FALSE(f.Chain->camera.appliedAdjustments().backlightCompensation);
    EXPECT_TRUE(f.RtCk->enabled()) << "the poll runs again";
    f.CmdTele->click();   // up
    EXPECT_EQ(f.Chain->camera.appliedAdjustments().contrast, 20);
    // After this click the camera must be open with the first set again: white balance 70, where
    // the back-light set has 71.
    f.ConCamera->click();
    EXPECT_TRUE(f.Chain->camera.isOpen());
    EXPECT_EQ(f.Chain->camera.appliedAdjustments().whiteBalance, 70);
}

TEST_F(MainVideo, EccentricModeSwapsTheCrossHairAndResetsTheOuterColumn)
{
    TFormMain &f = start();
    // Copied before the first click, because the hint on CmdFissa changes with the mode and the
    // later checks need both texts.
    const QString fixedHint = Variabili.HintTexts[17], autoHint = Variabili.HintTexts[64];
    ASSERT_TRUE(f.CmdFissa->isDown());
    f.CmdEccentrico->click();   // down
    EXPECT_TRUE(f.CmdEccentrico->isDown());
    EXPECT_FALSE(f.CmdFissa->isDown());
    EXPECT_EQ(f.CmdFissa->hint(), autoHint);
    EXPECT_TRUE(f.Stato->caption().startsWith(autoHint + " " + f.CmdEccentrico->hint() + " "));
    EXPECT_FALSE(f.Stato->caption().contains(fixedHint));
    EXPECT_EQ(f.LblQy->caption(), "H");
    // A copy of the modes handed to the frame handler. It must already agree with the buttons when
    // the click returns, without any event having been processed.
    const FrameModes m = f.FrameModes.Copy();
    EXPECT_TRUE(m.CmdEccentricoDown);
    EXPECT_FALSE(m.CmdFissaDown);
    // The request may already have been taken by a frame; the outer column says it was.
    EXPECT_TRUE(processUntil([&] { return Variabili.OuterColumn == 540; }));
    // The height and the gauge's lower limit are awaited together, because the click itself does
    // not guarantee either.
    EXPECT_TRUE(processUntil([&] { return Variabili.EccentricHeight == 0.0 && f.DistanzaR->minimum() == -50; }));

    // Leaving the mode presses the fixed cross-hair again without a click on CmdFissa, and its
    // hint, the status line and the L label return with it.
    f.CmdEccentrico->click();   // up
    EXPECT_TRUE(f.CmdFissa->isDown());
    EXPECT_EQ(f.CmdFissa->hint(), fixedHint);
    EXPECT_FALSE(f.Stato->caption().contains(f.CmdEccentrico->hint() + " "));
    EXPECT_EQ(f.LblQy->caption(), "L");
}
