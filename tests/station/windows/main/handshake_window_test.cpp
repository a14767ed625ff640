// The handshake, the poll and the lamp on the main window itself, against the simulated
// controller.
#include "forms/DialogService.h"
#include "link/MachinePoll.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "WindowInput.h"
#include "windows/GeImpostaQv.h"
#include "windows/main/main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using peers::SimController;
using stationtest::WorkFolder;

namespace {

bool runUntil(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class MainWindowOnLine : public ::testing::Test {
protected:
    WorkFolder work;
    forms::ScopedDialogs dialogs;
    SimController sim{SimController::Generation::Older};
    peers::PortTableFile table{{{1, sim.slavePath(), "Preset"}}};

    void SetUp() override
    {
        // Scales 0.001, millimetres, COM1, 9600 baud, lamp level 7; poll every 20 ms, lamp off after 300 ms.
        work.writeLines("TaraQv.TXT", {"0.001", "0.001", "I", "1", "1", "1", "1", "1", "1", "2", "0.01", "0.01",
                                       "Cam", "FALSE", "7", "0", "1", "FALSE", "FALSE", "", ""});
        work.writeLines("Rtc.TXT", {"20"});
        work.writeLines("TimeLuce.TXT", {"300"});
        QStringList msgs;
        for (int i = 0; i < MessageTextCount; ++i) msgs << QString("M%1").arg(i);
        work.writeLines("ITesto.TXT", msgs);
        work.copyData("goniometro1024_BN.bmp");
    }
    void TearDown() override { FormImposta = nullptr; }
};

} // namespace

TEST_F(MainWindowOnLine, FirstShowingBringsTheStationOnLine)
{
    sim.setPositions(12500, 40000);
    TFormMain f;
    // COM1 of the port table, from settings line 9: opened, named in the caption, nothing sent yet.
    ASSERT_TRUE(f.ComPort2->Active());
    EXPECT_EQ(f.windowTitle(), Variabili.ProgramTitle + "  Usb-->ComPreset:1");
    EXPECT_TRUE(sim.received().isEmpty());
    f.show();
    // The first byte on the line is the probe, at start-up's 2400 baud.
    ASSERT_FALSE(sim.log().empty());
    EXPECT_EQ(sim.log().front().byte, 'l');
    EXPECT_EQ(sim.log().front().baud, 2400);
    ASSERT_TRUE(runUntil([&] { return f.VisMacchina->caption() == "M45" && f.QuotaX->value() != 0; }));
    const std::vector<QByteArray> handshake{"lLSW\r", "LSW\r", "SB2\r", "LSW\r", "PON\r", "SZD\r"};
    const auto c = sim.commands();
    ASSERT_GE(c.size(), handshake.size());
    EXPECT_EQ(std::vector<QByteArray>(c.begin(), c.begin() + long(handshake.size())), handshake);
    EXPECT_EQ(f.ComPort2->BaudRate(), 9600);
    EXPECT_TRUE(dialogs.script.texts().contains("M78"));
    EXPECT_TRUE(f.ListaTabella->isEnabled());
    EXPECT_TRUE(f.CmdHome->isEnabled());
    EXPECT_FALSE(f.QuotaX->isHidden());
    EXPECT_TRUE(f.CmdFissa->isDown());
    EXPECT_TRUE(f.TimerLuce->enabled());
    EXPECT_EQ(sim.lampLevel(), "7");
    // 12500 counts of 0.001 mm: D 12.5, shown as the diameter; L 40.
    EXPECT_DOUBLE_EQ(f.QuotaX->value(), 25);
    EXPECT_DOUBLE_EQ(f.QuotaXT->value(), 25);
    EXPECT_DOUBLE_EQ(f.QuotaY->value(), 40);

    // No movement: the lamp goes off after TimeLuce.TXT's delay and the pause picture shows.
    ASSERT_TRUE(runUntil([&] { return !f.TimerLuce->enabled(); }));
    EXPECT_EQ(sim.lampLevel(), "0");
    EXPECT_EQ(f.Image1->picture().cacheKey(), f.ImmaginePausa->picture().cacheKey());
    EXPECT_EQ(windowinput::controlAt(f.VisTele), f.Image1);
    // Movement brings it back: the live view lies over the still picture again.
    sim.setPositions(12600, 40000);
    ASSERT_TRUE(runUntil([&] { return f.TimerLuce->enabled(); }));
    EXPECT_EQ(sim.lampLevel(), "7");
    EXPECT_EQ(windowinput::controlAt(f.VisTele), static_cast<QWidget *>(f.VisTele));
    EXPECT_TRUE(runUntil([&] { return f.QuotaX->value() == 25.2; }));

    // Homing again hides the values until the controller is referenced again, and the frame
    // handler no longer draws in radius mode.
    f.RtCk->setEnabled(false);
    Variabili.RadiusMode = true;
    f.SyncFrameModes();
    f.CmdInvioCnc->setEnabled(true);   // as with an assembly selected
    f.CmdPrint->setEnabled(true);
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdHome->click();
    EXPECT_FALSE(f.FrameModes.Copy().RadiusMode);
    EXPECT_TRUE(f.QuotaX->isHidden());
    EXPECT_EQ(f.VisMacchina->caption(), "M61");
    EXPECT_EQ(sim.referencing(), 'N');
    EXPECT_FALSE(f.CmdInvioCnc->isEnabled() || f.CmdPrint->isEnabled()) << "the selection is gone";
    f.RtCk->setEnabled(true);
    EXPECT_TRUE(runUntil([&] { return !f.QuotaX->isHidden(); }));
    f.CloseWithoutQuery();
}

TEST_F(MainWindowOnLine, SilentControllerEndsWithoutTheShutdown)
{
    sim.setSilent(true);
    TFormMain f;
    new TFormImposta(&f);
    bool settingsShown = false;
    QTimer closer;
    closer.callOnTimeout([&] {
        if (FormImposta && FormImposta->isVisible()) {
            settingsShown = true;
            FormImposta->closeWithoutQuery();
        }
    });
    closer.start(20);
    f.show();
    EXPECT_TRUE(dialogs.script.texts().contains(MachinePoll::DisconnectedText(1)));
    EXPECT_FALSE(dialogs.script.texts().contains("M78"));
    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(f.shutdownDone());
    EXPECT_FALSE(f.RtCk->enabled());
    // The port was closed and freed; the shutdown's lamp and baud commands never went out.
    ASSERT_TRUE(f.ComPort2);
    EXPECT_FALSE(f.ComPort2->Active());
    // The last "LSW" is the settings window's version query.
    const std::vector<QByteArray> wire{"lLSW\r", "LSW\r", "SB2\r", "LSW\r", "LSW\r"};
    EXPECT_EQ(sim.commands(), wire);
    f.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.commands(), wire);
}

TEST_F(MainWindowOnLine, ProgramEndsByItselfWhenThePresetIsOff)
{
    const QString velmora = QString::fromLocal8Bit(qgetenv("STATION_BINARY_DIR")) + "/bin/Velmora";
    if (!QFile::exists(velmora)) GTEST_SKIP() << "program not built";
    sim.setPonValue(15);
    QTemporaryDir locks;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();   // with the port table
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("STATION_LOCK_DIR", locks.path());
    env.insert("STATION_DIALOG_LOG", work.file("dialogs.log"));
    QProcess program;
    program.setWorkingDirectory(work.path());
    program.setProcessEnvironment(env);
    program.start(velmora, {});
    // The exit comes from the first showing, before the message loop runs.
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(work.read("dialogs.log"), "Velmora 1.51  by Zenk System 2023\t    PRESET OFF\n");
    // No shutdown commands after the power query.
    const std::vector<QByteArray> wire{"lLSW\r", "LSW\r", "SB2\r", "LSW\r", "PON\r"};
    EXPECT_FALSE(sim.waitForCommands(wire.size() + 1, 200));
    EXPECT_EQ(sim.commands(), wire);
}

TEST_F(MainWindowOnLine, DoubleClickAfterThePortFallBackEnablesTheStation)
{
    peers::PortTableFile none{{}};   // COM1 is gone: start-up falls back to DEMO
    TFormMain f;
    ASSERT_EQ(f.VisMacchina->caption(), "DEMO");
    f.show();
    EXPECT_FALSE(f.ListaTabella->isEnabled());
    EXPECT_TRUE(f.RtCk->enabled());   // offline: the poll runs and does nothing
    EXPECT_FALSE(Variabili.AxisDReferenced);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(f.VisMacchina, &dbl);
    EXPECT_TRUE(Variabili.AxisDReferenced && Variabili.AxisLReferenced);
    EXPECT_TRUE(f.ListaTabella->isEnabled());
    EXPECT_TRUE(f.CmdHome->isEnabled());
    EXPECT_FALSE(f.QuotaX->isHidden());
    EXPECT_EQ(f.VisMacchina->caption(), "M45");
    EXPECT_TRUE(f.TimerLuce->enabled());
    EXPECT_TRUE(sim.received().isEmpty());
    f.CloseWithoutQuery();
}
