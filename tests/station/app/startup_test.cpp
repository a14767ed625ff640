/*
 * Builds the main form in a temporary work folder and checks what start-up makes of the setting
 * files, the language files and the port table found there. The order inside a test matters: the
 * files, the scripted dialogs and the port table must exist before TFormMain is constructed,
 * because its constructor reads them and opens the port. Results are then read from the form's
 * controls, from the shared Variabili and from the list of messages the dialogs recorded. Further
 * tests cover the close question, the status line, the creation of the other forms and the
 * window's place on the monitors.
 */
#include "app/Program.h"
#include "forms/DialogService.h"
#include "peers/PseudoTerminal.h"
#include "station/StationTestSupport.h"
#include "windows/main/main.h"

#include <QCloseEvent>
#include <gtest/gtest.h>

namespace {

// A work folder with the goniometer picture every station has; without it start-up reports
// the missing picture (tested with the video chain).
struct WorkFolder : stationtest::WorkFolder {
    WorkFolder() { copyData("goniometro1024_BN.bmp"); }
};

QStringList settings(int port)
{
    QStringList l{"0.001", "0.001", "I", "1", "35", "70", "3", "8", QString::number(port), "2", "0.01", "0.01",
                  "Cam", "FALSE", "5", "0", "1", "TRUE", "FALSE", "", ""};
    return l;
}

void languageFiles(const WorkFolder &w)
{
    QStringList msgs, hints;
    for (int i = 0; i < 141; ++i) msgs << QString("M%1").arg(i);
    for (int i = 0; i < 81; ++i) hints << QString("H%1").arg(i);
    w.writeLines("ITesto.TXT", msgs);
    w.writeLines("ITestoH.TXT", hints);
}

// Shared by the offline start and by the start whose port is not found, which end in the same
// title.
const QString Demo = "Velmora 1.51  by Zenk System 2023  **************** DEMO ****************";

} // namespace

TEST(StartUp, OfflineWhenLineNineIsZero)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    w.writeLines("TaraQv.TXT", settings(0));
    w.writeLines("Orienta.TXT", {"3"});
    languageFiles(w);
    TFormMain f;
    EXPECT_EQ(f.windowTitle(), Demo);
    EXPECT_TRUE(Variabili.AxisDReferenced && Variabili.AxisLReferenced);
    EXPECT_TRUE(f.ListaTabella->isEnabled());
    EXPECT_TRUE(f.CMdMacchina->isEnabled() && f.CmdMagazzino->isEnabled() && f.CmdAutocad->isEnabled());
    // Checked with "or" under EXPECT_FALSE, so one enabled button is enough to fail.
    EXPECT_FALSE(f.CmdInvioCnc->isEnabled() || f.CmdPrint->isEnabled()) << "no assembly selected";
    EXPECT_EQ(f.VisMacchina->caption(), "M45");
    EXPECT_EQ(Variabili.WorkDir, w.path());
    EXPECT_FALSE(f.ComPort2->Active());
    EXPECT_TRUE(d.script.asked.empty());
    // Hints from the table, the status panel and the orientation read.
    EXPECT_EQ(f.CmdFine->hint(), "H57");
    EXPECT_EQ(f.CmdTele->hint(), "H71");
    EXPECT_TRUE(f.CmdFissa->isDown());
    // The blank after the hint belongs to the caption: entries in the status line are followed by
    // one, which keeps neighbours apart.
    EXPECT_EQ(f.Stato->caption(), "H17 ");
    // Orientation 3 from Orienta.TXT presses this button, while the one for orientation 1 stays
    // up.
    EXPECT_TRUE(f.CmdCentroDX->isDown());
    EXPECT_FALSE(f.CmdAltoDx->isDown());
    EXPECT_EQ(f.StatoOrienta->caption(), "H20");
    EXPECT_EQ(Variabili.CncFileDir, "M118");
    EXPECT_EQ(f.DistUte->text(), "M90");
    // The folder has neither Rtc.TXT nor TimeLuce.TXT, so both intervals are the defaults.
    EXPECT_EQ(f.RtCk->interval(), 150);
    EXPECT_EQ(f.TimerLuce->interval(), 1800000);
    EXPECT_FALSE(f.RtCk->enabled());
    EXPECT_EQ(forms::HintPause(), 100);
}

TEST(StartUp, OrientationOutsideTheSixPressesNoButton)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    w.writeLines("TaraQv.TXT", settings(0));
    w.writeLines("Orienta.TXT", {"7"});
    TFormMain f;
    // The number is kept as read, without being forced into the range 1 to 6. The buttons and the
    // caption simply find no match for it.
    EXPECT_EQ(Variabili.Orientation, 7);
    for (int o = 1; o <= 6; ++o) EXPECT_FALSE(f.orientationButton(o)->isDown()) << o;
    EXPECT_EQ(f.StatoOrienta->caption(), QString());
}

TEST(StartUp, MissingFilesGiveOrientationOneAndAPortThatIsNotThereFallsBack)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    languageFiles(w);
    w.writeLines("TaraQv.TXT", settings(7));   // COM7 is in no port table
    // An empty table rather than none, so that port 7 cannot be found whatever ports the machine
    // running the test has.
    peers::PortTableFile table({});
    TFormMain f;
    EXPECT_EQ(Variabili.Orientation, 1);
    EXPECT_TRUE(f.CmdAltoDx->isDown());
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].text, "M117");
    EXPECT_EQ(f.windowTitle(), Demo);
    // This tells the fallback from a chosen offline start, where the same caption shows the text
    // "M45".
    EXPECT_EQ(f.VisMacchina->caption(), "DEMO");
    // The 7 read from the settings has been replaced by 0, the value that stands for offline.
    EXPECT_EQ(Variabili.ComPortIndex, 0);
    // Unlike the offline start the axes stay unreferenced and the list disabled.
    EXPECT_FALSE(Variabili.AxisDReferenced);
    EXPECT_FALSE(f.ListaTabella->isEnabled());
}

TEST(StartUp, PortFromTheTableOpens)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    peers::PseudoTerminal pty;
    peers::PortTableFile table({{1, pty.slavePath(), "USB Serial"}});
    w.writeLines("TaraQv.TXT", settings(1));
    TFormMain f;
    // The title ends in the number of the port that was opened.
    EXPECT_EQ(f.windowTitle(), "Velmora 1.51  by Zenk System 2023  Usb-->ComPreset:1");
    EXPECT_TRUE(f.ComPort2->Active());
    EXPECT_TRUE(d.script.asked.empty());
}

TEST(StartUp, PortFoundByDescription)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    peers::PseudoTerminal a, b;
    peers::PortTableFile table({{3, a.slavePath(), "Other"}, {6, b.slavePath(), "Preset Adapter"}});
    QStringList l = settings(1);
    l[20] = "Preset Adapter";
    w.writeLines("TaraQv.TXT", l);
    TFormMain f;
    EXPECT_EQ(f.windowTitle(), "Velmora 1.51  by Zenk System 2023  Usb-->ComPreset:6");
    EXPECT_EQ(f.ComPort2->ComPortNo(), 6);
}

TEST(CloseQuery, NoKeepsRunningYesShutsDownAndWritesOrienta)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    languageFiles(w);
    w.writeLines("TaraQv.TXT", settings(0));
    TFormMain f;
    f.show();
    // The answer is queued before close() because the question is asked and answered inside that
    // call.
    d.script.answer(forms::MsgResult::No);
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.shutdownDone());
    // A refused close must not write the orientation, since the file belongs to the shutdown.
    EXPECT_FALSE(w.exists("Orienta.TXT"));
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].text, "M79");
    EXPECT_EQ(d.script.asked[0].caption, Variabili.ProgramTitle);
    EXPECT_EQ(d.script.asked[0].buttons, forms::MsgButtons::YesNo);

    // Differs from the default 1, so the file read below must come from the current value.
    Variabili.Orientation = 5;
    d.script.answer(forms::MsgResult::Yes);
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(f.shutdownDone());
    EXPECT_EQ(w.read("Orienta.TXT"), QByteArray("5\r\n"));
    EXPECT_FALSE(f.RtCk->enabled());
}

TEST(Status, RemoveFromStatusTakesTheFirstOccurrenceOnly)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    TFormMain f;
    f.Stato->setCaption("Zoom Dist Zoom ");
    f.RemoveFromStatus("Zoom");
    // The word goes but the blank after it stays, which leaves the caption starting with one. The
    // second "Zoom" is untouched, and removing a word that is not there changes nothing.
    EXPECT_EQ(f.Stato->caption(), " Dist Zoom ");
    f.RemoveFromStatus("Angle");
    EXPECT_EQ(f.Stato->caption(), " Dist Zoom ");
}

TEST(Forms, CreatedInOrderWithTheSplashCaptions)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    w.writeLines("TaraQv.TXT", settings(0));
    QStringList captions;
    // The callback gets the whole caption each time, one name longer than before. Nine names are
    // reached at index 8 and the tenth caption adds "Set Camera".
    ASSERT_TRUE(CreateForms([&](const QString &c) { captions << c; }));
    ASSERT_EQ(captions.size(), 10);
    EXPECT_EQ(captions.first(), "Load Main");
    EXPECT_EQ(captions[8], "Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf,Device,Camera");
    EXPECT_EQ(captions.last(), "Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf,Device,Camera,Set Camera");
    ASSERT_NE(FormMain, nullptr);
    const QStringList names{"FormMacchina", "FormMagazzino", "FrmCnc", "FormImposta", "FormEti",
                            "FormDxf", "Device", "FormPTele", "FormSetCamera"};
    // The search goes through the main form's children by object name, so a form created without
    // that parent or without its name is reported here.
    for (const QString &n : names) EXPECT_NE(FormMain->findChild<QWidget *>(n), nullptr) << n.toStdString();
    // Deletes the children looked up above along with the main form, while the work folder still
    // exists.
    delete FormMain;
}

TEST(StartUp, ShippedSampleSettingsStartOffline)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    w.copyData("TaraQv.TXT");
    ASSERT_TRUE(w.exists("TaraQv.TXT"));
    TFormMain f;
    EXPECT_EQ(Variabili.ComPortIndex, 0);
    EXPECT_TRUE(f.windowTitle().endsWith("**************** DEMO ****************"));
}

TEST(StartUp, WindowPlacementOnOneOrTwoMonitors)
{
    const QRect m0(0, 0, 1920, 1080), m1(1920, 100, 1280, 1024);
    EXPECT_EQ(MainWindowPosition({m0}, false), QPoint(0, 0));
    // The second monitor starts at (1920, 100) and the window is placed 30 below its top, hence
    // 130. The flag in the next call keeps the window on the first monitor, where no 30 is added.
    EXPECT_EQ(MainWindowPosition({m0, m1}, false), QPoint(1920, 130));
    EXPECT_EQ(MainWindowPosition({m0, m1}, true), QPoint(0, 0));
}
