// The shutdown's commands, in order, as the controller receives them.
#include "forms/DialogService.h"
#include "link/ControllerLink.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"
#include "windows/main/main.h"

#include <gtest/gtest.h>

using peers::SimController;
using stationtest::WorkFolder;

namespace {

void portOne(const WorkFolder &w)
{
    w.writeLines("TaraQv.TXT", {"0.001", "0.001", "I", "1", "1", "1", "1", "1", "1", "3"});
}

std::vector<QByteArray> bytes(std::initializer_list<const char *> l)
{
    std::vector<QByteArray> out;
    for (const char *s : l) out.emplace_back(s);
    return out;
}

} // namespace

TEST(Shutdown, OlderControllerGetsLampsOffAndItsStartBaud)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    SimController sim(SimController::Generation::Older);
    peers::PortTableFile table({{1, sim.slavePath(), "Preset"}});
    portOne(w);
    TFormMain f;
    ASSERT_TRUE(f.ComPort2->Active());
    // Drops what the form sent while it was being built, so the log compared below holds the
    // shutdown's commands alone.
    sim.clearLog();
    // Set after the form exists, because start-up also works on these values. The flag decides in
    // which form the same shutdown commands go out.
    Variabili.NewProtocol = false;
    Variabili.Orientation = 2;
    f.FormClose();
    ASSERT_TRUE(sim.waitForCommands(3));
    EXPECT_EQ(sim.commands(), bytes({"PW20\r", "PW10\r", "SB1\r"}));
    EXPECT_FALSE(f.RtCk->enabled());
    EXPECT_FALSE(f.ComPort2->Active());
    EXPECT_EQ(w.read("Orienta.TXT"), QByteArray("2\r\n"));
    // Nothing reaches a freed port afterwards.
    QString reply;
    SendMachineCommand(QStringLiteral("TPD\r"), reply);
    // The count stays at the three commands of the shutdown, so the extra one was not written to
    // the closed port.
    EXPECT_EQ(sim.commands().size(), 3u);
}

TEST(Shutdown, NewerControllerGetsItsLettersAndBaudZero)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    SimController sim(SimController::Generation::Newer);
    peers::PortTableFile table({{1, sim.slavePath(), "Preset"}});
    portOne(w);
    TFormMain f;
    sim.clearLog();
    Variabili.NewProtocol = true;
    f.FormClose();
    // "PW20" sends nothing, "PW10" the lamp-off letter, "SB0" the baud letter.
    ASSERT_TRUE(sim.waitForCommands(2));
    // Compared as raw bytes: "l" comes from "PW10" and "0" from "SB0", with no carriage return
    // after either.
    EXPECT_EQ(sim.received(), QByteArray("l0"));
}

TEST(Shutdown, OfflineSendsNothingButStillStopsAndWrites)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    SimController sim(SimController::Generation::Older);
    peers::PortTableFile table({{1, sim.slavePath(), "Preset"}});
    w.writeLines("TaraQv.TXT", {"1", "1", "I", "1", "1", "1", "1", "1", "0"});
    TFormMain f;
    // Switched on by hand, since an offline start leaves this timer off and the check after
    // closing would prove nothing.
    f.RtCk->setEnabled(true);
    f.FormClose();
    EXPECT_TRUE(sim.received().isEmpty());
    EXPECT_FALSE(f.RtCk->enabled());
    EXPECT_EQ(w.read("Orienta.TXT"), QByteArray("1\r\n"));
}

TEST(Shutdown, UnwritableFolderIsReported)
{
    WorkFolder w;
    forms::ScopedDialogs d;
    w.writeLines("TaraQv.TXT", {"1", "1", "I", "1", "1", "1", "1", "1", "0"});
    TFormMain f;
    // Start-up may have shown messages of its own, so the shutdown's message is counted from here.
    const std::size_t before = d.script.asked.size();
    // Changed once the form is built, so that the write of Orienta.TXT is what meets the missing
    // folder.
    Variabili.WorkDir = w.path() + "/no-such-folder";
    f.FormClose();
    ASSERT_EQ(d.script.asked.size(), before + 1);
    EXPECT_EQ(d.script.asked.back().icon, forms::MsgIcon::Error);
    EXPECT_FALSE(d.script.asked.back().text.isEmpty());
}
