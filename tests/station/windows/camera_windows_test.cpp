// The camera settings window and the back-light view window on the offline station, whose
// camera plays the shipped picture; lamp commands reach a simulated controller.
#include "app/Program.h"
#include "common/SettingFiles.h"
#include "link/ControllerLink.h"
#include "peers/SimController.h"
#include "station/OfflineCameraWindow.h"
#include "video/CaptureDialog.h"
#include "windows/TeleLumQv.h"
#include "windows/TeleSetupQv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <gtest/gtest.h>
#include <thread>

using forms::AskedDialog;
using peers::SimController;
using stationtest::ProcessUntil;
using video::PictureAdjustments;

namespace {

// The station derives this name from the camera device's name plus ".TXT"; a test that changes the
// device name reads or writes a different file.
const QString CameraFile = QStringLiteral("Offline camera.TXT");

// Capture set then view set, each in range, and the roll.
const QStringList StoredCameraFile = {
    "parametri taratura telecamera", "120", "40", "-3", "50", "7", "4", "4200", "1", "-6",
    "parametri visualizza analogico", "200", "90", "5", "100", "12", "8", "6000", "0", "-2", "0"};

// Runs the two camera windows as children of the offline main window. Destruction order matters
// twice: the windows must go before the main form, and the serial link before the simulated
// controller it talks to.
class CameraWindows : public stationtest::OfflineCameraWindow {
protected:
    void SetUp() override
    {
        OfflineCameraWindow::SetUp();
        w.writeLines(CameraFile, StoredCameraFile);
    }
    void TearDown() override
    {
        // Both hooks may hold lambdas that refer to locals of the test body, so they are cleared
        // before anything that could still call them is taken down.
        video::setCaptureDialogRunner(nullptr);
        SetPauseHook(nullptr);
        // Both windows have the main form as parent. They are deleted here, ahead of the form,
        // since a parent deletes its children and the unique_ptrs would then delete them a second
        // time.
        setCamera.reset();
        pTele.reset();
        // Takes the port away from the program while the link still exists; the link itself is
        // destroyed later, with the fixture.
        if (link) SetMachinePort(nullptr);
        OfflineCameraWindow::TearDown();
    }
    void startBoth()
    {
        start();
        // Constructing this window is what adds the exposure and backlight to the seven values the
        // main form puts on the camera, so no show() is needed before reading live().
        setCamera = std::make_unique<TFormSetCamera>(form.get());
        pTele = std::make_unique<TFormPTele>(form.get());
    }
    // Usable only after startBoth(), since the camera belongs to the main form's chain.
    video::Capture &camera() { return form->Chain->camera; }
    // What reached the open camera last.
    PictureAdjustments live() { return camera().appliedAdjustments(); }
    // Lamp commands go to a simulated controller of the older kind from here on.
    void goOnline()
    {
        // The order is fixed: the port table needs the simulator's path, and the table must exist
        // before SetActive(true), which looks up port 1 in it. Simulator and link are both set to
        // 19200 baud.
        sim = std::make_unique<SimController>(SimController::Generation::Older);
        table = std::make_unique<peers::PortTableFile>(std::vector<peers::PortTableFile::Entry>{{1, sim->slavePath(), "Preset"}});
        sim->setOwnBaud(19200);
        link = std::make_unique<serial::Port>();
        link->SetComPortNo(1);
        link->SetBaudRate(19200);
        ASSERT_TRUE(link->SetActive(true));
        SetMachinePort(link.get());
        Variabili.ComPortIndex = 1;
        // Has to agree with the older controller generation simulated above.
        Variabili.NewProtocol = false;
    }
    // Holds the commands since the last clearLog(), in the order they arrived.
    std::vector<QByteArray> commands() { return sim->commands(); }

    // Members are destroyed from the last to the first, so the link closes before the port table
    // and the simulator go.
    std::unique_ptr<TFormSetCamera> setCamera;
    std::unique_ptr<TFormPTele> pTele;
    std::unique_ptr<SimController> sim;
    std::unique_ptr<peers::PortTableFile> table;
    std::unique_ptr<serial::Port> link;
};

using Commands = std::vector<QByteArray>;

// Checks the seven values that the tests expect unchanged whenever the capture set is applied.
// Backlight, exposure and roll are left to the caller, because they differ: Default leaves the
// backlight alone, and closing the back-light window leaves the exposure automatic.
void expectCaptureSet(const PictureAdjustments &a)
{
    EXPECT_EQ(a.brightness, 120);
    EXPECT_EQ(a.contrast, 40);
    EXPECT_EQ(a.hue, -3);
    EXPECT_EQ(a.saturation, 50);
    EXPECT_EQ(a.sharpness, 7);
    EXPECT_EQ(a.gamma, 4);
    EXPECT_EQ(a.whiteBalance, 4200);
}

} // namespace

TEST_F(CameraWindows, CreationShowsTheStoredSetsAndPutsTheCaptureSetOnTheCamera)
{
    startBoth();
    ASSERT_TRUE(camera().isOpen()) << camera().lastError().toStdString();
    EXPECT_EQ(setCamera->windowTitle(), Variabili.ProgramTitle);
    // The fields follow the file's line order: brightness, contrast, hue, saturation, sharpness,
    // gamma, white balance, backlight, exposure.
    const CameraSet capture{120, 40, -3, 50, 7, 4, 4200, 1, -6};
    const CameraSet view{200, 90, 5, 100, 12, 8, 6000, 0, -2};
    EXPECT_EQ(setCamera->CapturePositions(), capture);
    EXPECT_EQ(setCamera->ViewPositions(), view);
    EXPECT_EQ(setCamera->RuotaIndex(), 0);
    // The view set shows on its bars but does not reach the camera at creation: the contrast there
    // is 40, not 90.
    const PictureAdjustments a = live();
    expectCaptureSet(a);
    EXPECT_TRUE(a.backlightCompensation);
    EXPECT_TRUE(a.exposureSet);
    EXPECT_FALSE(a.exposureAuto);
    EXPECT_EQ(a.exposure, -6);
    EXPECT_EQ(a.roll, 0);
}

TEST_F(CameraWindows, StoredValuesOutsideTheRangesShowAtTheBarsEnds)
{
    // Indexes are file lines, counting the headings: 6 is the capture gamma, 13 the view hue, and
    // 20 the roll. The bars bound what they show, so 9000 shows as 6500, while the camera is fed
    // from the stored set and receives 9000.
    QStringList lines = StoredCameraFile;
    lines[6] = "0";      // gamma 1..10
    lines[7] = "9000";   // white balance 2800..6500
    lines[13] = "-40";   // view hue -15..15
    lines[20] = "1";     // mirrored
    w.writeLines(CameraFile, lines);
    startBoth();
    EXPECT_EQ(setCamera->CGam->value(), 1);
    EXPECT_EQ(setCamera->CBil->value(), 6500);
    EXPECT_EQ(setCamera->VTon->value(), -15);
    EXPECT_EQ(setCamera->RuotaIndex(), 1);
    EXPECT_EQ(live().gamma, 0) << "the camera gets the stored set itself";
    EXPECT_EQ(live().whiteBalance, 9000);
}

TEST_F(CameraWindows, EveryBarSetsItsCameraValueAtOnce)
{
    startBoth();
    struct Case {
        QScrollBar *bar;
        int position;
        // Reads back the one camera value that the bar is meant to change.
        std::function<int(const PictureAdjustments &)> value;
    };
    TFormSetCamera &f = *setCamera;
    const auto brightness = [](const PictureAdjustments &a) { return a.brightness; };
    const auto contrast = [](const PictureAdjustments &a) { return a.contrast; };
    const auto hue = [](const PictureAdjustments &a) { return a.hue; };
    const auto saturation = [](const PictureAdjustments &a) { return a.saturation; };
    const auto sharpness = [](const PictureAdjustments &a) { return a.sharpness; };
    const auto gamma = [](const PictureAdjustments &a) { return a.gamma; };
    const auto white = [](const PictureAdjustments &a) { return a.whiteBalance; };
    const auto backlight = [](const PictureAdjustments &a) { return a.backlightCompensation ? 1 : 0; };
    const auto exposure = [](const PictureAdjustments &a) { return a.exposure; };
    // Each position differs from where its bar stands at that moment, because a scroll bar set to
    // its present value emits no change. This fixes the order of the backlight pairs: Cluc starts
    // at 1 and goes 0 then 1, VLuc starts at 0 and goes 1 then 0. With VLuc at 0 first, nothing
    // would be sent and the camera would still hold the 1 from Cluc.
    const Case cases[] = {
        {f.Clum, 33, brightness}, {f.Ccont, 11, contrast},  {f.CTon, 9, hue},         {f.CSat, 64, saturation},
        {f.CNit, 3, sharpness},   {f.CGam, 9, gamma},       {f.CBil, 3100, white},    {f.Cluc, 0, backlight},
        {f.Cluc, 1, backlight},   {f.Cesp, -9, exposure},   {f.VLum, 250, brightness}, {f.VCont, 2, contrast},
        {f.VTon, -15, hue},       {f.VSat, 127, saturation}, {f.VNit, 15, sharpness}, {f.VGam, 1, gamma},
        {f.VBil, 5000, white},    {f.VLuc, 1, backlight},   {f.VLuc, 0, backlight},   {f.VEsp, -1, exposure},
    };
    // Capture and view bars write to the same camera values, so a V bar overrides what the
    // matching C bar left, for example brightness 33 and then 250.
    for (const Case &c : cases) {
        c.bar->setValue(c.position);
        EXPECT_EQ(c.value(live()), c.position) << c.bar->objectName().toStdString() << " at " << c.position;
    }
    // Moving an exposure bar selects manual exposure.
    EXPECT_TRUE(live().exposureSet);
    EXPECT_FALSE(live().exposureAuto);
}

TEST_F(CameraWindows, DefaultRestoresBarsAndCaptureSetButNotTheBacklight)
{
    startBoth();
    setCamera->Clum->setValue(5);
    setCamera->CBil->setValue(6400);
    setCamera->VSat->setValue(1);
    setCamera->Cesp->setValue(0);
    setCamera->Cluc->setValue(0);   // stored 1
    setCamera->DefaultClick();
    // The Cluc bar is back at 1 here although the camera keeps the backlight at 0, so bar and
    // camera differ after Default.
    EXPECT_EQ(setCamera->CapturePositions(), (CameraSet{120, 40, -3, 50, 7, 4, 4200, 1, -6}));
    // VSat returns to the view set's 100, but the camera ends with the capture set's 50, as the
    // check below shows.
    EXPECT_EQ(setCamera->VSat->value(), 100);
    const PictureAdjustments a = live();
    expectCaptureSet(a);
    EXPECT_EQ(a.exposure, -6);
    EXPECT_FALSE(a.backlightCompensation) << "as the bar last set it";
}

TEST_F(CameraWindows, MirrorThenSaveWritesTheBarsAndOneAsTheLastLine)
{
    startBoth();
    // The button's id in the group is the roll value, which goes to both Variabili and the camera
    // at once.
    setCamera->RuotaItems->button(1)->click();
    EXPECT_EQ(Variabili.CameraRoll, 1);
    EXPECT_EQ(live().roll, 1);
    setCamera->Clum->setValue(77);
    setCamera->VBil->setValue(5000);
    setCamera->VLuc->setValue(1);
    setCamera->SalvaClick();
    EXPECT_TRUE(dialogs.script.asked.empty());
    // The file takes the bar positions, not the sets in memory. The three moved bars appear as 77
    // on the second line, 5000 on the eighteenth and 1 on the nineteenth; the roll follows as the
    // last line.
    EXPECT_EQ(w.read(CameraFile), QByteArray("parametri taratura telecamera\r\n77\r\n40\r\n-3\r\n50\r\n7\r\n4\r\n4200\r\n1\r\n-6\r\n"
                                             "parametri visualizza analogico\r\n200\r\n90\r\n5\r\n100\r\n12\r\n8\r\n5000\r\n1\r\n-2\r\n"
                                             "1\r\n"));
    EXPECT_EQ(Variabili.CaptureSettings[0], 120) << "the sets in memory stay until the next start";
    EXPECT_EQ(Variabili.ViewSettings[6], 6000);

    setCamera->RuotaItems->button(0)->click();
    EXPECT_EQ(live().roll, 0);
    setCamera->SalvaClick();
    EXPECT_TRUE(w.read(CameraFile).endsWith("\r\n-2\r\n0\r\n"));
}

TEST_F(CameraWindows, UnwritableFileIsReportedWithTheSystemsError)
{
    startBoth();
    const QByteArray before = w.read(CameraFile);
    const QString locked = stationtest::UnwritableFolder(w);
    QFile probe(QDir(locked).filePath(CameraFile));
    // The probe does two jobs: it proves that the folder refuses this file, and its failed open
    // supplies the system's error text that the message must carry.
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    // The folder is switched after the start, so the settings were read normally and the save
    // alone meets the locked folder.
    Variabili.WorkDir = locked;
    setCamera->show();
    setCamera->SalvaClick();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    const AskedDialog &d = dialogs.script.asked[0];
    EXPECT_EQ(d.text, QDir::toNativeSeparators(probe.fileName()) + ": " + probe.errorString());
    EXPECT_EQ(d.caption, Variabili.ProgramTitle);
    EXPECT_EQ(d.icon, forms::MsgIcon::Error);
    EXPECT_TRUE(setCamera->isVisible()) << "the window stays open after a failed save";
    EXPECT_EQ(w.read(CameraFile), before);
}

TEST_F(CameraWindows, DeviceNameThatWouldLeaveTheWorkFolderStaysInIt)
{
    startBoth();
    // The slash turns into an underscore, so "../escaped" becomes the plain file name
    // ".._escaped.TXT", with its two dots now part of the name.
    Variabili.CaptureDeviceName = "../escaped";
    setCamera->SalvaClick();
    EXPECT_TRUE(dialogs.script.asked.empty());
    EXPECT_TRUE(w.exists(".._escaped.TXT"));
    EXPECT_FALSE(QFile::exists(QDir(w.path()).filePath("../escaped.TXT")));
}

// A device named by a path (here a picture played as the camera) keeps the settings saved for
// it: the next start puts them on the camera instead of zeros.
TEST_F(CameraWindows, DeviceNamedByAPathKeepsItsSettingsAcrossStarts)
{
    const QString device = "file:" + w.file("Offline camera.bmp");
    QStringList settings = stationtest::OfflineSettings();
    // Entry 12 of the station settings is the capture device's name, which must be in place before
    // the start.
    settings[12] = device;
    w.writeLines("TaraQv.TXT", settings);
    startBoth();
    ASSERT_TRUE(camera().isOpen()) << camera().lastError().toStdString();
    setCamera->Clum->setValue(77);
    setCamera->CBil->setValue(3100);
    setCamera->SalvaClick();
    EXPECT_TRUE(dialogs.script.asked.empty());
    const QString file = SettingFiles::CameraSettingsFileName(device);
    EXPECT_FALSE(file.contains('/'));
    ASSERT_TRUE(w.exists(file));

    // The second start needs the first one fully gone. The two windows are released before the
    // form because they are its children.
    setCamera.reset();
    pTele.reset();
    form->FreeFrameFilter();
    form.reset();
    startBoth();
    ASSERT_TRUE(camera().isOpen());
    // These numbers can come only from the file saved under the path-derived name; the fixture's
    // own camera file still says 120 and 4200.
    EXPECT_EQ(live().brightness, 77);
    EXPECT_EQ(live().whiteBalance, 3100);
}

TEST_F(CameraWindows, CameraButtonOpensTheDevicesVideoCaptureDialog)
{
    startBoth();
    int shown = 0;
    // The runner receives the dialog in place of a user. It runs during click(), so the count can
    // be checked straight afterwards.
    video::setCaptureDialogRunner([&](video::VideoCaptureDialog &d) {
        ++shown;
        // The dialog opens on the camera's present values, and its slider changes reach the camera
        // without a confirming step.
        EXPECT_EQ(d.slider("brightness")->value(), 120);
        EXPECT_EQ(d.backlight()->isChecked(), true);
        d.slider("saturation")->setValue(99);
        d.slider("exposure")->setValue(-4);
    });
    setCamera->CmdSetTEle->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(live().saturation, 99);
    EXPECT_EQ(live().exposure, -4);
}

TEST_F(CameraWindows, TestAnalogAndClosingSwitchTheOutputs)
{
    startBoth();
    goOnline();
    Variabili.ExposureText = "7";
    Variabili.LedLevel = "5";
    setCamera->Button1->click();
    ASSERT_TRUE(sim->waitForCommands(2));
    // The first output is set to 0 before the second takes the digit from ExposureText: "7" gives
    // PW27.
    EXPECT_EQ(commands(), (Commands{"PW10\r", "PW27\r"}));
    sim->clearLog();
    setCamera->show();
    setCamera->close();
    ASSERT_TRUE(sim->waitForCommands(2));
    // Closing reverses this: the second output goes to 0, then the first takes LedLevel, so "5"
    // gives PW15.
    EXPECT_EQ(commands(), (Commands{"PW20\r", "PW15\r"}));
    EXPECT_TRUE(sim->lampOn());
}

TEST_F(CameraWindows, BackLightWindowPlacesItselfBesideTheMainWindow)
{
    startBoth();
    EXPECT_EQ(pTele->windowTitle(), Variabili.ProgramTitle);
    // The place is relative to the main window: 700 to the right and 30 down.
    EXPECT_EQ(pTele->pos(), form->pos() + QPoint(700, 30));
    EXPECT_EQ(pTele->Luce->toolTip(), Variabili.HintTexts[58]);
    EXPECT_EQ(pTele->Luce->value(), LuceStartPosition);
    EXPECT_EQ(pTele->Luce->minimum(), 0);
    EXPECT_EQ(pTele->Luce->maximum(), 255);
}

TEST_F(CameraWindows, BackLightWindowHoldsTheViewSetWhileShown)
{
    startBoth();
    goOnline();
    Variabili.ExposureText = "6";
    Variabili.LedLevel = "3";
    // The poll timer is stopped whenever the link waits for the controller.
    int pausesWithPollRunning = 0, pauses = 0;
    // Counts the waits and, among them, those with the poll timer still enabled. The hook sleeps
    // the requested time itself so that the simulator gets time to answer.
    SetPauseHook([&](std::chrono::microseconds d) {
        ++pauses;
        if (form->RtCk->enabled()) ++pausesWithPollRunning;
        std::this_thread::sleep_for(d);
    });
    pTele->show();
    ASSERT_TRUE(sim->waitForCommands(2));
    EXPECT_EQ(commands(), (Commands{"PW10\r", "PW26\r"}));
    EXPECT_EQ(pTele->CmdChiude->text(), Variabili.MessageTexts[48]);
    EXPECT_TRUE(form->RtCk->enabled()) << "the poll runs again after the commands";
    PictureAdjustments a = live();
    // Two values replace those of the view set: the slider's brightness instead of 200 and gamma 6
    // instead of 8. The exposure becomes automatic, though the stored -2 is still passed along.
    EXPECT_EQ(a.brightness, LuceStartPosition) << "the slider's brightness over the view set's";
    EXPECT_EQ(a.gamma, 6) << "the gamma from the exposure text";
    EXPECT_EQ(a.contrast, 90);
    EXPECT_EQ(a.hue, 5);
    EXPECT_EQ(a.saturation, 100);
    EXPECT_EQ(a.sharpness, 12);
    EXPECT_EQ(a.whiteBalance, 6000);
    EXPECT_FALSE(a.backlightCompensation);
    EXPECT_TRUE(a.exposureSet);
    EXPECT_TRUE(a.exposureAuto);
    EXPECT_EQ(a.exposure, -2);

    // The timer is stopped by hand so that the check below can tell that moving the slider starts
    // it again.
    form->RtCk->setEnabled(false);
    pTele->Luce->setValue(180);
    EXPECT_EQ(live().brightness, 180);
    EXPECT_TRUE(form->RtCk->enabled());

    sim->clearLog();
    // Changed in memory alone; closing the window is what carries the roll to the camera.
    Variabili.CameraRoll = 1;
    pTele->CmdChiude->click();
    EXPECT_FALSE(pTele->isVisible());
    ASSERT_TRUE(sim->waitForCommands(2));
    EXPECT_EQ(commands(), (Commands{"PW20\r", "PW13\r"}));
    a = live();
    expectCaptureSet(a);
    EXPECT_TRUE(a.backlightCompensation);
    EXPECT_TRUE(a.exposureAuto);
    EXPECT_EQ(a.exposure, -6);
    EXPECT_EQ(a.roll, 1);
    EXPECT_TRUE(form->RtCk->enabled());
    // The hook refers to the two counters, so it is removed before they are read and go out of
    // scope.
    SetPauseHook(nullptr);
    // Without at least one pause the zero checked next would prove nothing.
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(pausesWithPollRunning, 0);
}

TEST_F(CameraWindows, ExposureTextThatIsNoIntegerIsReportedAndLeavesTheGamma)
{
    startBoth();
    Variabili.ExposureText = "2.5";
    pTele->show();
    // The failed conversion costs just the gamma: the rest of the view set and the slider's
    // brightness are still applied.
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "'2.5' is not a valid integer value");
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_EQ(live().gamma, 8) << "the view set's gamma";
    EXPECT_EQ(live().brightness, LuceStartPosition);
    pTele->close();
}

TEST_F(CameraWindows, StartUpCreatesBothWindowsAndPutsTheCaptureSetOnTheCameraOnceMore)
{
    // Uses the program's own start-up instead of startBoth(), so the fixture's window pointers
    // stay empty and the windows are reached through the globals.
    ASSERT_TRUE(CreateForms([](const QString &) {}));
    ASSERT_NE(FormMain, nullptr);
    EXPECT_EQ(FormSetCamera->parent(), FormMain);
    EXPECT_EQ(FormPTele->parent(), FormMain);
    EXPECT_FALSE(FormSetCamera->isVisible());
    EXPECT_FALSE(FormPTele->isVisible());
    const PictureAdjustments a = FormMain->Chain->camera.adjustments();
    expectCaptureSet(a);
    EXPECT_TRUE(a.exposureSet) << "the camera settings window adds the exposure";
    EXPECT_EQ(a.exposure, -6);
    // Deleting the main window deletes both children, and their global pointers must read null
    // afterwards.
    delete FormMain;
    EXPECT_EQ(FormSetCamera, nullptr);
    EXPECT_EQ(FormPTele, nullptr);
}
