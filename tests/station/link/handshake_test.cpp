/*
 * Runs the station's handshake, referencing, position polling and lamp control against a simulated
 * controller on a pseudo-terminal. A recording window stands in for the user interface and
 * scripted dialogs answer the prompts, so a test can compare three things: the commands on the
 * wire with their line speeds, what was done to the window, and the global Variabili. Tests either
 * begin with the full handshake or set up a station that is already referenced. Some call the poll
 * directly for one exact step, others let the timers run in the event loop. Cases within one test
 * may replace the simulator and the poll object, so each test stops the timer where it would carry
 * over.
 */
#include "forms/DialogService.h"
#include "link/ControllerLink.h"
#include "link/MachinePoll.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using peers::PortTableFile;
using peers::SimController;
using Gen = SimController::Generation;

namespace {

// The main window as the handshake and the poll see it, recording what was done to it.
struct RecordingWindow : MachineWindow {
    serial::Port port;
    QStringList captions;
    int stationEnabled = 0, homingResets = 0, cameraEnabled = 0, crossHairPressed = 0;
    int livePictures = 0, pausePictures = 0, settingsShown = 0, exits = 0;
    bool fixed = true, eccentric = false;
    std::vector<std::pair<double, double>> values;

    // Leaves the port alone, since start() closes and reopens it itself.
    void reset()
    {
        captions.clear();
        values.clear();
        stationEnabled = homingResets = cameraEnabled = crossHairPressed = 0;
        livePictures = pausePictures = settingsShown = exits = 0;
        // The fixed cross hair is the starting state; with it down the gauges ignore the automatic
        // edge.
        fixed = true;
        eccentric = false;
    }
    serial::Port &ControllerPort() override { return port; }
    void EnableStation() override { ++stationEnabled; }
    void ResetForHoming() override { ++homingResets; }
    void SetMachineCaption(const QString &t) override { captions << t; }
    void EnableCamera() override { ++cameraEnabled; }
    void PressFixedCrossHair() override { ++crossHairPressed; fixed = true; }
    bool FixedCrossHairDown() const override { return fixed; }
    bool EccentricDown() const override { return eccentric; }
    void ShowAxisValues(double x, double y) override { values.push_back({x, y}); }
    void ShowLivePicture() override { ++livePictures; }
    void ShowPausePicture() override { ++pausePictures; }
    void ShowSettingsModal() override { ++settingsShown; }
    // Closes the port as part of the recorded exit, so after an exit the port is no longer open.
    void ExitProgram() override { ++exits; port.SetActive(false); }
};

// Runs the event loop (the timers) until `done` or five seconds.
bool runUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more after the loop, so a condition met in the last round still counts; false
    // means that the time ran out.
    return done();
}

// A wire entry: the bytes of one command and the line speed they went at.
using Wire = std::vector<std::pair<QByteArray, int>>;

// Rebuilds commands from the logged bytes. For the newer controller each byte is an entry of its
// own. For the older one an entry ends after a CR, after the lone probe "l" or where the speed
// changes, so "l" at 2400 followed by "LSW\r" at 4800 gives two entries. The test for an empty
// list comes first because the others look at the last entry.
Wire wireOf(const SimController &sim)
{
    Wire out;
    const bool older = sim.generation() == Gen::Older;
    for (const auto &b : sim.log()) {
        // The older controller's commands end in CR; the probe "l" stands alone.
        const bool startNew = out.empty() || !older || out.back().first.endsWith('\r') ||
                              out.back().first == "l" || out.back().second != b.baud;
        if (startNew) out.push_back({QByteArray(), b.baud});
        out.back().first += b.byte;
    }
    return out;
}

// Text for failure messages, with the CR made visible, such as "l@2400 LSW\r@4800".
std::string show(const Wire &w)
{
    std::string s;
    for (const auto &[bytes, baud] : w) s += QString::fromLatin1(bytes).replace('\r', "\\r").toStdString() + "@" + std::to_string(baud) + " ";
    return s;
}

class Station : public ::testing::Test {
protected:
    stationtest::WorkFolder work;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<SimController> sim;
    std::unique_ptr<PortTableFile> table;
    RecordingWindow window;
    forms::Timer pollTimer, lampTimer;
    // Declared last and so destroyed first, because it works on the window and both timers. The
    // window's port in turn closes before the table and the simulator go.
    std::unique_ptr<MachinePoll> machine;

    void start(Gen g, int baudIndex = 2)
    {
        // The port must be closed before the simulator at its other end is replaced; tests call
        // this once per case.
        window.port.SetActive(false);
        table.reset();   // the old table restores STATION_PORTS when it goes
        sim = std::make_unique<SimController>(g);
        // A new object for each case, so that an ended handshake does not carry over: after an
        // exit the old one would no longer poll.
        machine = std::make_unique<MachinePoll>(window, pollTimer, lampTimer);
        dialogs.script.asked.clear();
        window.reset();
        table = std::make_unique<PortTableFile>(std::vector<PortTableFile::Entry>{{1, sim->slavePath(), "Adapter"}});
        // Each text names its own index, so an expected "M78" proves which message was chosen.
        for (int i = 0; i < MessageTextCount; ++i) Variabili.MessageTexts[std::size_t(i)] = QString("M%1").arg(i);
        Variabili.ComPortIndex = 1;
        Variabili.BaudIndex = baudIndex;
        Variabili.LedLevel = "5";
        Variabili.AxisScaleD = Variabili.AxisScaleL = 1;
        Variabili.UnitFactor = 1;
        window.port.SetComPortNo(1);
        window.port.SetBaudRate(2400);   // as start-up leaves it
        ASSERT_TRUE(window.port.SetActive(true));
        pollTimer.setInterval(20);
        // Far longer than the five seconds runUntil allows by default, so the lamp does not go off
        // unless a test shortens the interval.
        lampTimer.setInterval(60000);
        // The timers look up machine when they fire, so they reach the current object after it was
        // replaced.
        pollTimer.onTimer = [this] { machine->PollMeasuringMachine(); };
        lampTimer.onTimer = [this] { machine->LampOff(); };
    }
    // A station past the handshake and referencing, the poll not running.
    void ready(Gen g)
    {
        start(g);
        // No probe and no speed selection run here, so the protocol and the line speed they would
        // have settled are set by hand.
        Variabili.NewProtocol = g == Gen::Newer;
        window.port.SetBaudRate(g == Gen::Newer ? 19200 : 4800);
        Variabili.AxisDReferenced = Variabili.AxisLReferenced = true;
        lampTimer.setEnabled(true);
    }
    // The pauses of the handshake and the poll (not the link's own), each with the number of
    // commands the controller had by then and the line speed.
    struct PauseSeen {
        std::chrono::microseconds duration;
        std::size_t commands;
        int baud;
        bool operator==(const PauseSeen &) const = default;
    };
    std::vector<PauseSeen> pauses;
    void watchPauses()
    {
        // Unlike a hook that does nothing, this one still sleeps, because the simulator needs real
        // time to answer.
        SetPauseHook([this](std::chrono::microseconds d) {
            if (d != EmptyReadPause && d != std::chrono::milliseconds(AfterSendPauseMs))
                pauses.push_back({d, sim->commands().size(), window.port.BaudRate()});
            std::this_thread::sleep_for(d);
        });
    }
    // The hook captures the fixture and must be gone before its members are.
    void TearDown() override { SetPauseHook(nullptr); }

    std::size_t count(const QByteArray &command) const
    {
        const auto c = sim->commands();
        // Compares whole commands, so the CR belongs in the argument.
        return std::size_t(std::count(c.begin(), c.end(), command));
    }
};

} // namespace

TEST_F(Station, OlderControllerHandshakeOnTheWire)
{
    start(Gen::Older, 2);
    watchPauses();
    machine->Handshake();
    // 100 ms after "SB2", before the port's own speed changes.
    using std::chrono::milliseconds;
    // The count is 3 although four commands went out: the simulator splits at CR, and the probe
    // "l" is joined to the first "LSW". The speed of 4800 shows that the port had not switched
    // yet.
    EXPECT_EQ(pauses, (std::vector<PauseSeen>{{milliseconds(100), 3, 4800}}));
    // The probe goes out at 2400 and stays unanswered, which selects the older protocol and 4800.
    // "SB2" is the last command at that speed; the version is then asked again at 9600 before the
    // power query and the start of homing.
    const Wire expected{{"l", 2400},      {"LSW\r", 4800}, {"LSW\r", 4800}, {"SB2\r", 4800},
                        {"LSW\r", 9600},  {"PON\r", 9600}, {"SZD\r", 9600}};
    EXPECT_EQ(wireOf(*sim), expected) << show(wireOf(*sim));
    EXPECT_FALSE(Variabili.NewProtocol);
    // Both ends must have moved to the new speed.
    EXPECT_EQ(sim->ownBaud(), 9600);
    EXPECT_EQ(window.port.BaudRate(), 9600);
    // The homing prompt carries the version text.
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M78");
    EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle + " VelmorCNC 1.21 05/2022");
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Question);
    EXPECT_EQ(dialogs.script.asked[0].buttons, forms::MsgButtons::Ok);
    EXPECT_EQ(window.captions, QStringList{"M61"});
    EXPECT_TRUE(pollTimer.enabled());
    EXPECT_FALSE(machine->Ended());
    EXPECT_FALSE(Variabili.AxisDReferenced || Variabili.AxisLReferenced);
}

TEST_F(Station, BaudSelectionOnBothControllers)
{
    struct Case {
        Gen gen;
        int baudIndex;
        Wire wire;
        int finalBaud;
    };
    // The newer controller gets the digit for indexes 1 and 2. Index 3 moves the port to 19200
    // without sending anything, and 0 or 4 keep 2400. Its version and power queries are answered
    // locally and leave no trace; the closing "l" and "Z" come from "SZD". The older controller at
    // index 0 stays at 4800 and gets no "SB" command, yet is asked for its version three times.
    const Case cases[] = {
        {Gen::Newer, 1, {{"l", 2400}, {"1", 2400}, {"l", 4800}, {"Z", 4800}}, 4800},
        {Gen::Newer, 2, {{"l", 2400}, {"2", 2400}, {"l", 9600}, {"Z", 9600}}, 9600},
        {Gen::Newer, 3, {{"l", 2400}, {"l", 19200}, {"Z", 19200}}, 19200},
        {Gen::Newer, 0, {{"l", 2400}, {"l", 2400}, {"Z", 2400}}, 2400},
        {Gen::Newer, 4, {{"l", 2400}, {"l", 2400}, {"Z", 2400}}, 2400},
        {Gen::Older, 0, {{"l", 2400}, {"LSW\r", 4800}, {"LSW\r", 4800}, {"LSW\r", 4800}, {"PON\r", 4800}, {"SZD\r", 4800}}, 4800},
        {Gen::Older, 3, {{"l", 2400}, {"LSW\r", 4800}, {"LSW\r", 4800}, {"SB3\r", 4800}, {"LSW\r", 19200}, {"PON\r", 19200}, {"SZD\r", 19200}}, 19200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.gen == Gen::Newer ? "newer " : "older ") + std::to_string(c.baudIndex));
        start(c.gen, c.baudIndex);
        dialogs.script.asked.clear();
        machine->Handshake();
        EXPECT_EQ(wireOf(*sim), c.wire) << show(wireOf(*sim));
        EXPECT_EQ(window.port.BaudRate(), c.finalBaud);
        EXPECT_EQ(Variabili.NewProtocol, c.gen == Gen::Newer);
        EXPECT_TRUE(pollTimer.enabled());
        ASSERT_EQ(dialogs.script.asked.size(), 1u);
        if (c.gen == Gen::Newer) {
            EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle + " VelmorCNC 1.01 11/2023");
        }
        // The handshake leaves the poll running; stopped here, it cannot tick into the next case.
        pollTimer.setEnabled(false);
    }
}

TEST_F(Station, VersionDecidesThePowerQuery)
{
    struct Case {
        QByteArray version;
        QByteArray pon;     // empty: the controller answers the default 16
        bool ponSent;
        bool off;           // "    PRESET OFF" and the exit
    };
    // The number is read from index 10, so "VelmorCNC 2", with exactly 11 characters, is the
    // shortest text that has one. Version 1.10 is not asked for its power state and 1.11 is. Where
    // the query is skipped, also for a version that cannot be read, the handshake goes on as if
    // the power were on. When it is sent, 16 passes while 15 and "ON" end the program.
    const Case cases[] = {
        {"VelmorCNC 1.21 05/2022", "16", true, false},
        {"VelmorCNC 1.21 05/2022", "15", true, true},
        {"VelmorCNC 1.21 05/2022", "ON", true, true},    // not an integer: not on
        {"VelmorCNC 1.10 05/2022", "", false, false},
        {"VelmorCNC 1.11", "", true, false},
        {"VelmorCNC 2", "", true, false},
        {"Velmor", "", false, false},                   // shorter than 11 characters
        {"VelmorCNC 1,21 05/2022", "", false, false},    // not a number with a point
    };
    // The version has a point also where the operator writes decimal commas.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.toStdString() + " / " + c.pon.toStdString());
        // Index 0 keeps the speed unchanged, so the version text alone makes the cases differ.
        start(Gen::Older, 0);
        sim->setVersionText(c.version);
        if (!c.pon.isEmpty()) sim->setAnswer("PON", c.pon);
        machine->Handshake();
        EXPECT_EQ(count("PON\r"), c.ponSent ? 1u : 0u);
        EXPECT_EQ(machine->Ended(), c.off);
        EXPECT_EQ(window.exits, c.off ? 1 : 0);
        // An exit for missing power does not open the settings, unlike the exit for a missing
        // answer.
        EXPECT_EQ(window.settingsShown, 0);
        ASSERT_EQ(dialogs.script.asked.size(), 1u);
        EXPECT_EQ(dialogs.script.asked[0].text, c.off ? QString("    PRESET OFF") : QString("M78"));
        if (c.off) {
            EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle);
        }
        // Homing must not start on a controller that is off.
        EXPECT_EQ(count("SZD\r"), c.off ? 0u : 1u);
        EXPECT_EQ(pollTimer.enabled(), !c.off);
        pollTimer.setEnabled(false);
    }
    QLocale::setDefault(before);
}

TEST_F(Station, SilentControllerAtTheVersionQueryExits)
{
    // A silent controller is taken for the older one by the probe and stays silent.
    start(Gen::Older, 2);
    sim->setSilent(true);
    machine->Handshake();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "    PRESET disconnect or OFF check communication port: 1");
    EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle);
    EXPECT_EQ(dialogs.script.asked[0].buttons, forms::MsgButtons::Ok);
    EXPECT_EQ(window.settingsShown, 1);
    EXPECT_EQ(window.exits, 1);
    EXPECT_TRUE(machine->Ended());
    EXPECT_FALSE(pollTimer.enabled());
    // The missing answers to the first two version queries and to "SB2" do not stop the handshake;
    // the query at the new speed does. Neither "PON" nor "SZD" follows. The probe has no CR, so it
    // shares an entry with the first "LSW".
    const std::vector<QByteArray> wire{"lLSW\r", "LSW\r", "SB2\r", "LSW\r"};
    EXPECT_EQ(sim->commands(), wire);
    // Nothing more goes to the controller, whatever calls the poll.
    machine->PollMeasuringMachine();
    // The poll ran once more after the end and the number of commands did not grow.
    EXPECT_EQ(sim->commands().size(), wire.size());
}

TEST_F(Station, AStreamingLineEndsTheHandshakeAsASilentControllerDoes)
{
    // The wrong device on the port: every command is answered by bytes that never end.
    start(Gen::Older, 0);
    sim->setStreaming(true);
    QElapsedTimer t;
    t.start();
    machine->Handshake();
    // Four commands go out, the probe and three version queries, and together they must take less
    // than four full time limits.
    EXPECT_LT(t.elapsed(), 4 * ExchangeTimeLimit.count());
    EXPECT_TRUE(sim->streaming());
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, MachinePoll::DisconnectedText(1));
    EXPECT_EQ(window.settingsShown, 1);
    EXPECT_EQ(window.exits, 1);
    EXPECT_TRUE(machine->Ended());
    EXPECT_EQ(sim->commands(), (std::vector<QByteArray>{"lLSW\r", "LSW\r", "LSW\r"}));
}

TEST_F(Station, ReferencingThroughNDAndL)
{
    for (Gen g : {Gen::Older, Gen::Newer}) {
        SCOPED_TRACE(g == Gen::Newer ? "newer" : "older");
        start(g, 3);
        sim->setPositions(12.5, 40);
        machine->Handshake();
        // Drops the handshake's commands, so the log begins with the first state query.
        sim->clearLog();
        // Referencing: the station stays disabled until "L".
        ASSERT_TRUE(runUntil([&] { return Variabili.AxisDReferenced; }));
        EXPECT_FALSE(Variabili.AxisLReferenced);
        EXPECT_EQ(window.stationEnabled, 0);
        // No position is read while homing is under way, so the raw value is still zero.
        EXPECT_EQ(Variabili.RawD, 0);
        // The first values shown prove that a whole poll, with both axes, followed the "L".
        ASSERT_TRUE(runUntil([&] { return !window.values.empty(); }));
        pollTimer.setEnabled(false);
        // Each "D" restarts L (the older controller keeps homing it).
        EXPECT_EQ(window.captions, g == Gen::Older ? (QStringList{"M61", "M62", "M62", "Wait...", "M45"})
                                                   : (QStringList{"M61", "M62", "Wait...", "M45"}));
        EXPECT_EQ(window.stationEnabled, 1);
        EXPECT_EQ(window.cameraEnabled, 1);
        EXPECT_EQ(window.crossHairPressed, 1);
        EXPECT_TRUE(lampTimer.enabled());
        if (g == Gen::Older) {
            // TEZ answered N, D, D, L.
            const std::vector<QByteArray> head{"TEZ\r", "TEZ\r", "SZL\r", "TEZ\r", "SZL\r", "TEZ\r", "PW15\r", "TPD\r", "TPL\r"};
            const auto c = sim->commands();
            // The poll may have gone on for further rounds, so only the beginning is compared, and
            // the log must be long enough for that.
            ASSERT_GE(c.size(), head.size());
            EXPECT_EQ(std::vector<QByteArray>(c.begin(), c.begin() + long(head.size())), head);
        } else {
            EXPECT_TRUE(sim->lampOn());
            // Three state queries, answered N, D and L, then the lamp. There is one "D" fewer than
            // with the older controller, hence one "M62" fewer.
            EXPECT_EQ(sim->received().left(4), QByteArray("zzzL"));
        }
        // The newer controller reports thousandths, so 12.5 arrives as 12500; the raw value is
        // kept before any scaling.
        EXPECT_EQ(Variabili.RawD, g == Gen::Older ? 12.5 : 12500);
        EXPECT_EQ(sim->referencing(), 'L');
    }
}

TEST_F(Station, OnlyTheFirstCharacterOfTheStateCounts)
{
    start(Gen::Older);
    window.port.SetBaudRate(4800);
    // "DL" counts as "D": the first axis is referenced and "SZL" goes out, but the second axis
    // stays open.
    sim->setAnswer("TEZ", "DL");
    machine->PollMeasuringMachine();
    EXPECT_TRUE(Variabili.AxisDReferenced);
    EXPECT_FALSE(Variabili.AxisLReferenced);
    EXPECT_EQ(window.captions, QStringList{"M62"});
    sim->setAnswer("TEZ", "");   // an empty reply does nothing
    machine->PollMeasuringMachine();
    sim->setAnswer("TEZ", "Lx");
    machine->PollMeasuringMachine();
    EXPECT_TRUE(Variabili.AxisLReferenced);
    // The second "TEZ" is the one with the empty reply, and no command follows it. "Lx" then
    // counts as "L" and brings the lamp on.
    const std::vector<QByteArray> wire{"TEZ\r", "SZL\r", "TEZ\r", "TEZ\r", "PW15\r"};
    EXPECT_EQ(sim->commands(), wire);
}

TEST_F(Station, PollPausesBeforeEachAxis)
{
    ready(Gen::Older);
    sim->setPositions(1, 2);
    watchPauses();
    machine->PollMeasuringMachine();
    using std::chrono::milliseconds;
    // The first pause comes before any command, the second after "TPD" and before "TPL".
    EXPECT_EQ(pauses, (std::vector<PauseSeen>{{milliseconds(5), 0, 4800}, {milliseconds(10), 1, 4800}}));
    EXPECT_EQ(sim->commands(), (std::vector<QByteArray>{"TPD\r", "TPL\r"}));
}

TEST_F(Station, GaugesFromPositionsEdgeAndModes)
{
    struct Case {
        const char *name;
        QByteArray replyD, replyL;
        double scaleD, scaleL;
        bool fixed, settingsOpen, radius, eccentric;
        double unit, offsetD, offsetL;
        int edgeColumn, edgeRow;
        double quotaX, quotaY;
    };
    // D is doubled to a diameter unless radius mode is on: 12.5 scaled by 2 is 25 and shows as 50.
    // Offsets are added before doubling and before the unit factor: (10 + 1) * 2 = 22, and (5 + 1)
    // * 0.5 = 3. The automatic edge adds 100 pixels of 0.01 to D, so (10 + 1) * 2 = 22, and takes
    // 10 pixels from L, so 5 - 0.1 = 4.9. The eccentric height 7.25 replaces L outright, with
    // neither offset nor unit factor applied.
    const Case cases[] = {
        {"plain positions", "POS D 12.5", "POS L 40", 2, 0.5, true, false, false, false, 1, 0, 0, 600, 300, 50, 20},
        {"radius and offset", "POS D 10", "POS L 5", 1, 1, true, false, false, false, 1, 1, 0.5, 0, 0, 22, 5.5},
        {"radius mode", "POS D 10", "POS L 5", 1, 1, true, false, true, false, 1, 1, 0, 0, 0, 11, 5},
        {"inch factor", "POS D 10", "POS L 5", 1, 1, true, false, false, false, 0.5, 0, 1, 0, 0, 10, 3},
        {"automatic edge", "POS D 10", "POS L 5", 1, 1, false, false, false, false, 1, 0, 0, 612, 374, 22, 4.9},
        {"settings open: plain", "POS D 10", "POS L 5", 1, 1, false, true, false, false, 1, 0, 0, 612, 374, 20, 5},
        {"eccentric, inches", "POS D 10", "POS L 5", 1, 1, true, false, false, true, 0.5, 0, 3, 0, 0, 10, 7.25},
        {"exponent and sign", "POS D -1.5E1", "POS L 2e0", 1, 1, true, false, true, false, 1, 0, 0, 0, 0, -15, 2},
    };
    ready(Gen::Older);
    // The station is set up once for all cases, so each one writes every setting that the cases
    // vary.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim->setAnswer("TPD", c.replyD);
        sim->setAnswer("TPL", c.replyL);
        Variabili.AxisScaleD = c.scaleD;
        Variabili.AxisScaleL = c.scaleL;
        window.fixed = c.fixed;
        window.eccentric = c.eccentric;
        Variabili.SettingsOpen = c.settingsOpen;
        Variabili.RadiusMode = c.radius;
        Variabili.UnitFactor = c.unit;
        Variabili.OffsetD = c.offsetD;
        Variabili.OffsetL = c.offsetL;
        Variabili.EdgeColumn = c.edgeColumn;
        Variabili.EdgeRow = c.edgeRow;
        Variabili.MmPerPixelD = 0.01;
        Variabili.MmPerPixelL = 0.01;
        Variabili.EccentricHeight = 7.25;
        window.values.clear();
        machine->PollMeasuringMachine();
        ASSERT_EQ(window.values.size(), 1u);
        EXPECT_DOUBLE_EQ(window.values[0].first, c.quotaX);
        EXPECT_DOUBLE_EQ(window.values[0].second, c.quotaY);
        // The value handed out is the one shown, with factor, offset and edge already applied.
        EXPECT_DOUBLE_EQ(machine->QuotaX(), c.quotaX);
    }
}

TEST_F(Station, NoPositionKeepsTheLastValue)
{
    struct Case {
        const char *name;
        Gen gen;
        std::function<void(SimController &)> fault;
        std::vector<QByteArray> wire;   // what this poll sent
    };
    // The halves that are cut off look like numbers: "POS D 1" would read as 1. They must be
    // refused because the reply did not end, not because of their text.
    const Case cases[] = {
        // The reply's first half comes ("POS D 1", "X=99"), the rest never.
        {"cut off", Gen::Older, [](SimController &s) { s.setAnswer("TPD", "POS D 12345678"); s.setInPieces(true, -1); }, {"TPD\r"}},
        {"cut off, newer", Gen::Newer, [](SimController &s) { s.setInPieces(true, -1); }, {"X"}},
        {"silent", Gen::Older, [](SimController &s) { s.setSilent(true); }, {"TPD\r"}},
        {"silent, newer", Gen::Newer, [](SimController &s) { s.setSilent(true); }, {"X"}},
        {"garbled", Gen::Older, [](SimController &s) { s.setGarbled(true); }, {"TPD\r"}},
        {"garbled, newer", Gen::Newer, [](SimController &s) { s.setGarbled(true); }, {"X"}},
        {"no number after the blank", Gen::Older, [](SimController &s) { s.setAnswer("TPD", "POS D "); }, {"TPD\r"}},
        // Bytes without end: the exchange ends after its time limit and the poll step with it.
        {"streaming", Gen::Older, [](SimController &s) { s.setStreaming(true); }, {"TPD\r"}},
        {"streaming, newer", Gen::Newer, [](SimController &s) { s.setStreaming(true); }, {"X"}},
        {"garbled L", Gen::Older, [](SimController &s) { s.setAnswer("TPL", "POS L 1x"); }, {"TPD\r", "TPL\r"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ready(c.gen);
        sim->setPositions(12.5, 40);
        // A good poll first, so that there are values which the faulty one could spoil.
        machine->PollMeasuringMachine();
        ASSERT_EQ(window.values.size(), 1u);
        const double rawD = Variabili.RawD, rawL = Variabili.RawL, quotaX = machine->QuotaX();
        // Moved before the fault sets in, so a position taken by mistake would show as a change.
        sim->setPositions(99, 99);
        c.fault(*sim);
        sim->clearLog();
        machine->PollMeasuringMachine();
        EXPECT_EQ(window.values.size(), 1u);
        // A single command on the wire means that D failed and L was not asked. In the "garbled L"
        // case D was already stored as 99, while L and the gauges keep their old values.
        EXPECT_EQ(Variabili.RawD, c.wire.size() == 1 ? rawD : 99);
        EXPECT_EQ(Variabili.RawL, rawL);
        EXPECT_EQ(machine->QuotaX(), quotaX);
        EXPECT_EQ(sim->commands(), c.wire);
        EXPECT_TRUE(dialogs.script.asked.empty());
    }
}

TEST_F(Station, ALineThatAnswersSlowlyHoldsAPollTickForOneExchangesTimeAtMost)
{
    // Each reply byte 200 ms after the one before: an axis answers in 1.4 s, within an
    // exchange's limit, but both axes together would hold the window for nearly 3 s.
    ready(Gen::Older);
    sim->setPositions(5, 7);   // "POS D 5" and "POS L 7", eight bytes each with the CR
    // Each byte that arrives restarts the count of empty reads, so only a limit on time can cut
    // such a reply short.
    sim->setTrickle(200);
    QElapsedTimer t;
    t.start();
    machine->PollMeasuringMachine();
    EXPECT_LT(t.elapsed(), ExchangeTimeLimit.count() + 500);
    EXPECT_EQ(sim->commands(), (std::vector<QByteArray>{"TPD\r", "TPL\r"}));
    // The first axis came in the tick's time, the second ran out of it: the gauges keep
    // what they showed.
    EXPECT_EQ(Variabili.RawD, 5);
    // This is the state of "TPL", the last exchange of the tick.
    EXPECT_FALSE(Variabili.ReplyReceived);
    EXPECT_TRUE(window.values.empty());
}

TEST_F(Station, LampOffAfterTheDelayAndOnAtMovement)
{
    ready(Gen::Older);
    sim->setPositions(12.5, 40);
    // Short enough to run out while the poll, every 20 ms, keeps reading the same position.
    lampTimer.setInterval(150);
    lampTimer.setEnabled(true);
    pollTimer.setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return window.pausePictures > 0; }));
    EXPECT_FALSE(lampTimer.enabled());
    EXPECT_EQ(count("PW10\r"), 1u);
    EXPECT_EQ(window.livePictures, 0);

    // A change of sign is no movement.
    sim->setPositions(-12.5, -40);
    // Waits until the poll has stored the new values; only then does a lamp that stayed off prove
    // anything.
    ASSERT_TRUE(runUntil([&] { return Variabili.RawD == -12.5 && Variabili.RawL == -40; }));
    EXPECT_FALSE(lampTimer.enabled());
    EXPECT_EQ(count("PW15\r"), 0u);

    // Movement is judged by size without sign: -12.5 against 12.5 is none, but -12.6 differs by
    // 0.1 and wakes the lamp.
    sim->setPositions(-12.6, -40);
    ASSERT_TRUE(runUntil([&] { return window.livePictures > 0; }));
    pollTimer.setEnabled(false);
    EXPECT_TRUE(lampTimer.enabled());
    EXPECT_EQ(count("PW15\r"), 1u);
    EXPECT_EQ(window.livePictures, 1);
    EXPECT_EQ(sim->lampLevel(), "5");
}

TEST_F(Station, ClickWakesOnlyAPausedLamp)
{
    ready(Gen::Newer);
    // The lamp timer is running, so the lamp is not paused and the click does nothing.
    machine->WakeByClick();
    EXPECT_EQ(window.livePictures, 0);
    machine->LampOff();
    EXPECT_EQ(window.pausePictures, 1);
    EXPECT_FALSE(sim->lampOn());
    machine->WakeByClick();
    EXPECT_EQ(window.livePictures, 1);
    EXPECT_TRUE(lampTimer.enabled());
    // One letter for switching off and one for switching on; the first click left nothing on the
    // wire.
    EXPECT_EQ(sim->received(), QByteArray("lL"));
    EXPECT_TRUE(sim->lampOn());
}

TEST_F(Station, HomingAgainOnlyWhenConfirmed)
{
    ready(Gen::Older);
    // Values other than the defaults, so that the reset after "Yes" can be told from fields that
    // were empty anyway.
    Variabili.RawD = 3;
    Variabili.OffsetD = 1;
    Variabili.RadiusMode = true;
    Variabili.SelectedMachine = "M1";
    Variabili.EditPanelDirty = true;
    dialogs.script.answer(forms::MsgResult::No);
    machine->HomeAgain();
    EXPECT_TRUE(Variabili.AxisDReferenced);
    EXPECT_EQ(window.homingResets, 0);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M78");
    EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle);
    EXPECT_EQ(dialogs.script.asked[0].buttons, forms::MsgButtons::YesNo);

    dialogs.script.answer(forms::MsgResult::Yes);
    machine->HomeAgain();
    EXPECT_FALSE(Variabili.AxisDReferenced || Variabili.AxisLReferenced);
    EXPECT_EQ(window.homingResets, 1);
    EXPECT_EQ(Variabili.RawD, 0);
    EXPECT_EQ(Variabili.OffsetD, 0);
    EXPECT_FALSE(Variabili.RadiusMode);
    EXPECT_TRUE(Variabili.SelectedMachine.isEmpty());
    EXPECT_FALSE(Variabili.EditPanelDirty);
    // A single caption and a single "SZD" after two calls: the one answered "No" neither touched
    // the window nor sent anything.
    EXPECT_EQ(window.captions, QStringList{"M61"});
    EXPECT_EQ(sim->commands(), std::vector<QByteArray>{"SZD\r"});
}

TEST_F(Station, DoubleClickTakesTheAxesAsReferenced)
{
    start(Gen::Older);
    window.port.SetBaudRate(4800);
    machine->TakeAsReferenced();
    EXPECT_TRUE(Variabili.AxisDReferenced && Variabili.AxisLReferenced);
    EXPECT_EQ(window.stationEnabled, 1);
    EXPECT_TRUE(lampTimer.enabled());
    // With both axes already referenced a second call has no effect: the station is not enabled
    // again and no second "PW15" goes out.
    machine->TakeAsReferenced();
    EXPECT_EQ(window.stationEnabled, 1);
    // The simulator may log the command a little after the call returns.
    ASSERT_TRUE(sim->waitForCommands(1));
    EXPECT_EQ(sim->commands(), std::vector<QByteArray>{"PW15\r"});
}

TEST_F(Station, OfflineStartsThePollAndSendsNothing)
{
    start(Gen::Older);
    Variabili.ComPortIndex = 0;
    machine->Handshake();
    EXPECT_TRUE(pollTimer.enabled());
    machine->PollMeasuringMachine();
    // An answer is ready, yet the list of prompts stays empty: offline, homing is not even
    // offered.
    dialogs.script.answer(forms::MsgResult::Yes);
    machine->HomeAgain();
    EXPECT_TRUE(dialogs.script.asked.empty());
    EXPECT_TRUE(window.values.empty());
    // Lets timer ticks that are due run as well, so the empty log covers them too.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(sim->received().isEmpty());
}
