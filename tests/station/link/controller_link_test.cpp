/*
 * Drives the link's exchange code over real pseudo-terminals and checks the bytes sent, the reply
 * returned and the flag that tells whether an answer came. The first tests script a peer by hand
 * from inside the link's pauses, which makes chunk borders and empty reads countable; later ones
 * talk to a simulated controller of the older or newer generation. Results travel through the
 * global Variabili as well as the reply string, so the fixtures reset it before use. The pause
 * hook is global too, and a guard clears it when a fixture goes. The last tests look up a port by
 * its device description.
 */
#include "link/ControllerLink.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using peers::PortTableFile;
using peers::PseudoTerminal;
using peers::SimController;
using namespace std::chrono_literals;

namespace {

// Waits until the program's side has `n` bytes to read.
void waitReadable(serial::Port &port, int n)
{
    // Gives up without an error after 2000 rounds, about two seconds; a chunk that did not arrive
    // then shows as a failed expectation on the reply.
    for (int i = 0; i < 2000 && port.InputCount() < n; ++i) std::this_thread::sleep_for(1ms);
}

// Restores the real pauses when a test ends.
struct PauseHookGuard {
    // In ReplyLoop the hook captures the fixture, so one left installed would reach into a
    // destroyed object during a later test.
    ~PauseHookGuard() { SetPauseHook(nullptr); }
};

// A port on a pseudo-terminal with a peer that the test scripts by hand, chunk by chunk,
// from inside the link's pauses: the chunks the link reads are exactly the ones written.
class ReplyLoop : public ::testing::Test {
protected:
    PseudoTerminal pty;
    // Takes its path from pty, which must therefore be declared first. COM1 then leads to the
    // slave side while the test holds the other end.
    PortTableFile table{{{1, pty.slavePath(), "Adapter"}}};
    serial::Port port;
    PauseHookGuard guard;
    int emptyReads = 0;
    // Chunks written after the send pause (key 0) or after the n-th empty read (key n).
    std::map<int, QByteArray> script;

    void SetUp() override
    {
        ResetVariabili();
        port.SetComPortNo(1);
        ASSERT_TRUE(port.SetActive(true));
        // The hook replaces the sleeping altogether, so even an exchange of 5000 empty reads
        // passes without real waiting.
        SetPauseHook([this](std::chrono::microseconds d) {
            if (d == EmptyReadPause) ++emptyReads;
            // An empty read looks up its own running number, any other pause key 0. The condition
            // that follows drops pauses of other lengths, so they cannot use up the chunk meant
            // for the send pause.
            const auto it = script.find(d == EmptyReadPause ? emptyReads : 0);
            if (it == script.end() || (d != EmptyReadPause && d != std::chrono::milliseconds(AfterSendPauseMs)))
                return;
            pty.write(it->second);
            // Returning only when the whole chunk is readable keeps the link's next read from
            // catching just a part of it.
            waitReadable(port, int(it->second.size()));
            script.erase(it);
        });
    }
    QString exchange(int mode, const QString &command = QStringLiteral("TPD\r"))
    {
        // The marker tells a reply that was set to empty from one that was not written at all: the
        // silent case expects "", not "untouched".
        QString reply = QStringLiteral("untouched");
        Transceive(port, command, reply, mode);
        return reply;
    }
};

} // namespace

TEST_F(ReplyLoop, ChunksAreJoinedUpToTheTerminator)
{
    struct Case {
        const char *name;
        std::map<int, QByteArray> chunks;
        QString reply;
        int emptyReads;
    };
    // Trace of the LF case: "ab" is read at once, empty reads 1 and 2 follow, and the second pause
    // delivers the LF. Reading it counts as empty read 3, then 4 and 5 pass, and the fifth pause
    // delivers "c" with the CR. The reply is "abc" after five empty reads.
    const Case cases[] = {
        {"one chunk", {{0, "POS D 12.5\r"}}, "POS D 12.5", 0},
        {"LF after CR dropped", {{0, "POS D 12.5\r\n"}}, "POS D 12.5", 0},
        {"in pieces", {{0, "12"}, {3, "3\r\n"}}, "123", 3},
        {"CR inside a chunk stays", {{0, "a\rb\r"}}, "a\rb", 0},
        {"terminator alone", {{0, "ab"}, {1, "\r"}}, "ab", 1},
        {"LF alone is an empty read", {{0, "ab"}, {2, "\n"}, {5, "c\r"}}, "abc", 5},
        {"empty reply", {{0, "\r"}}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script = c.chunks;
        // The script's keys count from the start of an exchange, so the counter must be zero again
        // before each one.
        emptyReads = 0;
        EXPECT_EQ(exchange(0), c.reply);
        EXPECT_TRUE(Variabili.ReplyReceived);
        EXPECT_EQ(emptyReads, c.emptyReads);
        // Reading also drains the terminal, so the next case sees its own command alone.
        EXPECT_EQ(pty.readAvailable(), QByteArray("TPD\r"));
    }
}

TEST_F(ReplyLoop, TimeOutAfterFiveThousandReadsWithoutData)
{
    struct Case {
        const char *name;
        std::map<int, QByteArray> chunks;
        QString reply;
        int pauses;   // empty reads that waited: the last read ends the exchange
    };
    const Case cases[] = {
        {"silent", {}, "", 4999},
        // The data chunk is read 1 of the count, so 4999 empty reads follow it.
        {"cut off", {{0, "POS D 1"}}, "POS D 1", 4998},
        // An LF alone does not restart the count.
        {"LF does not count as data", {{0, "12"}, {100, "\n"}}, "12", 4998},
        // A data chunk late in the count restarts it.
        {"late data restarts the count", {{0, "12"}, {4000, "3"}}, "123", 4000 + 4998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script = c.chunks;
        emptyReads = 0;
        EXPECT_EQ(exchange(0), c.reply);
        EXPECT_FALSE(Variabili.ReplyReceived);
        EXPECT_EQ(emptyReads, c.pauses);
    }
}

TEST_F(ReplyLoop, SingleReplyModeEndsAtTheFirstChunk)
{
    // The first chunk ends the exchange before any empty read, so the chunk under key 1 is not
    // written and the reply is "abc" without waiting for a terminator.
    script = {{0, "abc"}, {1, "def\r"}};
    EXPECT_EQ(exchange(1, "z"), "abc");
    EXPECT_EQ(emptyReads, 0);
    script = {{0, "abc\r"}};
    // In this mode the CR is part of the reply and is not stripped.
    EXPECT_EQ(exchange(1, "z"), "abc\r");
    // The counter is not reset in this test. Key 2 still means the second empty read, because the
    // two exchanges before it had none.
    script = {{2, "x"}};
    EXPECT_EQ(exchange(1, "z"), "x");
    EXPECT_TRUE(Variabili.ReplyReceived);
    EXPECT_EQ(pty.readAvailable(), QByteArray("zzz"));
}

TEST_F(ReplyLoop, InputWaitingBeforeTheCommandIsDiscarded)
{
    pty.write("stale\r");
    // All six bytes must be in the input before the command goes out; arriving later, they would
    // be taken for the answer and end the exchange with "stale".
    waitReadable(port, 6);
    script = {{0, "fresh\r"}};
    EXPECT_EQ(exchange(0), "fresh");
}

namespace {

// The link against the simulated controller, on COM1.
class LinkTest : public ::testing::Test {
protected:
    void start(SimController::Generation g)
    {
        ResetVariabili();
        port.SetActive(false);
        // Assigning over the old table would build the new one first, and the old one's restore
        // would then undo the new setting.
        table.reset();   // the old table restores STATION_PORTS when it goes
        sim = std::make_unique<SimController>(g);
        table = std::make_unique<PortTableFile>(std::vector<PortTableFile::Entry>{{1, sim->slavePath(), "Adapter"}});
        port.SetComPortNo(1);
        port.SetBaudRate(4800);
        ASSERT_TRUE(port.SetActive(true));
        Variabili.ComPortIndex = 1;
        // Set by hand because these tests do not start with the probe; the probe test sets it
        // wrong on purpose.
        Variabili.NewProtocol = g == SimController::Generation::Newer;
    }
    QString send(const QString &command, const QString &before = QStringLiteral("untouched"))
    {
        QString reply = before;
        SendMachineCommand(port, command, reply);
        return reply;
    }
    // Members go in reverse order: the hook is cleared and the port closed before the table and
    // the simulator disappear.
    std::unique_ptr<SimController> sim;
    std::unique_ptr<PortTableFile> table;
    serial::Port port;
    PauseHookGuard guard;
};

// Lets the link wait for nothing but the reply (no sleeping): for silent peers.
void noPauses()
{
    SetPauseHook([](std::chrono::microseconds) {});
}

} // namespace

TEST_F(LinkTest, OfflineSendsNothingAndKeepsTheReply)
{
    start(SimController::Generation::Older);
    Variabili.ComPortIndex = 0;
    EXPECT_EQ(send("TPD\r", "kept"), "kept");
    EXPECT_EQ(send("CNC\r", "kept"), "kept");
    // The overload without a port argument uses the one registered here. It is unregistered again
    // before the fixture destroys the port.
    SetMachinePort(&port);
    QString reply = "kept";
    SendMachineCommand(QStringLiteral("PW10\r"), reply);
    SetMachinePort(nullptr);
    EXPECT_EQ(reply, "kept");
    // Gives a byte sent by mistake time to reach the simulator before its log is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(sim->received().isEmpty());
}

TEST_F(LinkTest, ProbeDecidesTheGeneration)
{
    for (auto g : {SimController::Generation::Newer, SimController::Generation::Older}) {
        const bool newer = g == SimController::Generation::Newer;
        SCOPED_TRACE(newer ? "newer" : "older");
        start(g);
        // Starting from the wrong generation proves that the probe sets the flag in both
        // directions.
        Variabili.NewProtocol = !newer;
        EXPECT_EQ(send("CNC\r", "kept"), "kept");
        EXPECT_EQ(Variabili.NewProtocol, newer);
        EXPECT_TRUE(Variabili.ReplyReceived);   // the older controller's silence is not reported
        EXPECT_EQ(sim->received(), QByteArray("l"));
    }
}

TEST_F(LinkTest, OlderControllerGetsTheCommandAsItIs)
{
    start(SimController::Generation::Older);
    sim->setPositions(12.5, -3.25);
    EXPECT_EQ(send("TPD\r"), "POS D 12.5");
    EXPECT_EQ(send("TPL\r"), "POS L -3.25");
    sim->setLineEnd("\r\n");
    EXPECT_EQ(send("LSW\r"), "VelmorCNC 1.21 05/2022");
    sim->setInPieces(true, 20);
    EXPECT_EQ(send("PON\r"), "16");
    sim->setInPieces(false);
    sim->setLateReply(100);
    EXPECT_EQ(send("TEZ\r"), "N");
    EXPECT_TRUE(Variabili.ReplyReceived);
    sim->setLateReply(0);
    EXPECT_EQ(send("PW12\r"), "OK");
    const std::vector<QByteArray> wire{"TPD\r", "TPL\r", "LSW\r", "PON\r", "TEZ\r", "PW12\r"};
    EXPECT_EQ(sim->commands(), wire);
    // The level is what follows "PW1" in the command, so "PW12" gives "2".
    EXPECT_EQ(sim->lampLevel(), "2");
}

TEST_F(LinkTest, SilentControllerCostsOneTimeOut)
{
    start(SimController::Generation::Older);
    sim->setSilent(true);
    EXPECT_EQ(send("TPD\r"), "");
    EXPECT_FALSE(Variabili.ReplyReceived);
    // The next exchange starts afresh.
    sim->setSilent(false);
    sim->setPositions(1, 2);
    EXPECT_EQ(send("TPD\r"), "POS D 1");
    EXPECT_TRUE(Variabili.ReplyReceived);
}

TEST_F(LinkTest, ALineThatStreamsWithoutATerminatorEndsAsAMissingAnswer)
{
    start(SimController::Generation::Older);
    // Arriving data restarts the count of empty reads, so that count cannot end this exchange; the
    // elapsed time does.
    sim->setStreaming(true);
    QElapsedTimer t;
    t.start();
    const QString reply = send("TPD\r");
    const qint64 took = t.elapsed();
    // The peer is still sending, so it was the link that ended the exchange.
    EXPECT_TRUE(sim->streaming());
    EXPECT_FALSE(Variabili.ReplyReceived);
    EXPECT_TRUE(reply.startsWith("ABCDEFGH")) << "what arrived is kept, as after any time-out";
    EXPECT_GE(took, ExchangeTimeLimit.count() - 50);
    EXPECT_LT(took, ExchangeTimeLimit.count() + 1000);
    // The line quiet again: the next exchange starts afresh.
    sim->setStreaming(false);
    sim->setPositions(1, 2);
    EXPECT_EQ(send("TPD\r"), "POS D 1");
    EXPECT_TRUE(Variabili.ReplyReceived);
}

TEST_F(LinkTest, AFloodWithoutATerminatorEndsAtTheLengthThatNoReplyReaches)
{
    start(SimController::Generation::Older);
    sim->setStreaming(true, true);
    const QString reply = send("TPD\r");
    EXPECT_TRUE(sim->streaming());
    EXPECT_FALSE(Variabili.ReplyReceived);
    // Here the length ends the exchange, and the reply holds exactly the limit, not a chunk more.
    EXPECT_EQ(reply.size(), ReplyLengthLimit);
    EXPECT_EQ(reply.count(QLatin1Char('F')), ReplyLengthLimit);
    sim->setStreaming(false);
    sim->setPositions(1, 2);
    EXPECT_EQ(send("TPD\r"), "POS D 1");
    EXPECT_TRUE(Variabili.ReplyReceived);
}

TEST_F(LinkTest, NewerControllerTranslations)
{
    struct Case {
        QString command;
        QByteArray wire;     // letters the controller receives
        QString reply;
    };
    // Commands are translated to single letters or answered locally: "SB3" returns "3" with
    // nothing on the wire, and an unknown "ABC" comes back without its CR. Positions are in
    // thousandths, so 12.345 reads "12345" and -2 reads "-2000".
    const Case cases[] = {
        {"PW20\r", "", ""},
        {"PW10\r", "l", ""},
        {"PW1-3\r", "l", ""},
        {"PW15\r", "L", ""},
        {"PW1\r", "", ""},          // no level: nothing is sent
        {"PW1x\r", "", ""},
        {"SB0\r", "0", "0"},
        {"SB1\r", "1", "1"},
        {"SB2\r", "2", "2"},
        {"SB3\r", "", "3"},
        {"LSW\r", "", "VelmorCNC 1.01 11/2023"},
        {"PON\r", "", "16\r"},
        {"SZD\r", "lZ", ""},
        {"SZL\r", "", ""},
        {"TPD\r", "X", "12345"},
        {"TPL\r", "Y", "-2000"},
        {"ABC\r", "", "ABC"},
    };
    start(SimController::Generation::Newer);
    sim->setPositions(12.345, -2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        sim->clearLog();
        EXPECT_EQ(send(c.command), c.reply);
        EXPECT_EQ(sim->received(), c.wire);
    }
    // "VelmorCNC " takes the first ten characters, so the number starts at index 10.
    EXPECT_EQ(QString(NewControllerVersionText).mid(10, 4), "1.01");
}

TEST_F(LinkTest, NewerControllerReferencingState)
{
    struct Case {
        QByteArray answer;
        QString reply;
    };
    // Only an answer of exactly one known letter counts; "yy" and "x" with a CR both fall back to
    // "N".
    const Case cases[] = {{"y", "L"}, {"x", "D"}, {"n", "N"}, {"yy", "N"}, {"x\r", "N"}};
    start(SimController::Generation::Newer);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        sim->setAnswer("z", c.answer);
        EXPECT_EQ(send("TEZ\r"), c.reply);
        EXPECT_TRUE(Variabili.ReplyReceived);
    }
    // Installed only for the silent part: without sleeping, the reads could run out before a real
    // answer arrives.
    noPauses();
    sim->setSilent(true);
    sim->clearLog();
    EXPECT_EQ(send("TEZ\r"), "N");
    EXPECT_FALSE(Variabili.ReplyReceived);
    // With no pauses the exchange may return before the simulator has logged the letter.
    ASSERT_TRUE(sim->waitForCommands(1));
    EXPECT_EQ(sim->received(), QByteArray("z"));
}

TEST_F(LinkTest, NewerPositionReplyDropsTwoCharactersAndPoints)
{
    start(SimController::Generation::Newer);
    // "ab12.345" loses "ab" and then the point, which leaves "12345".
    sim->setAnswer("X", "ab12.345");
    EXPECT_EQ(send("TPD\r"), "12345");
    sim->setAnswer("Y", "Y:1.234.5");
    EXPECT_EQ(send("TPL\r"), "12345");
}

namespace {

class FindPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        stationtest::EnsureApplication();
        ResetVariabili();
        noPauses();
    }
    PauseHookGuard guard;
};

} // namespace

TEST_F(FindPort, LastDeviceWithTheExactDescriptionWins)
{
    PseudoTerminal a, b, c, d;
    PortTableFile table{{{3, a.slavePath(), "USB Serial Port"},
                         {12, b.slavePath(), "USB Serial Port"},
                         {4, c.slavePath(), "usb serial port"},
                         {0, d.slavePath(), "Other"}}};
    serial::Port port;
    port.SetComPortNo(3);
    // Opened beforehand so that the first case shows the search closing the port.
    ASSERT_TRUE(port.SetActive(true));

    struct Case {
        QString description;
        int com;
    };
    // COM12 follows COM3 under the same description and wins, and letter case matters. A result of
    // 0 means no match but is also what the entry numbered 0 gives.
    const Case cases[] = {{"USB Serial Port", 12}, {"usb serial port", 4}, {"Other", 0}, {"Missing", 0}, {"", 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.description.toStdString());
        Variabili.HwDeviceDescription = k.description;
        EXPECT_EQ(FindComPortByDescription(port), k.com);
        EXPECT_FALSE(port.Active());
        EXPECT_EQ(port.EnumPorts(), serial::EnumMode::FullPresent);
    }
}

TEST_F(FindPort, PortNameWithoutNumberIsNoMatch)
{
    PseudoTerminal a, b;
    PortTableFile table{{{6, a.slavePath(), "Adapter"}}};
    // A hand-written table may hold a name such as "COMX".
    QFile f(table.path());
    // Appended after COM6 with the same description, this row would win as the last match if its
    // name were accepted.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QStringLiteral("COMX\t%1\tAdapter\n").arg(b.slavePath()).toUtf8());
    f.close();
    Variabili.HwDeviceDescription = "Adapter";
    serial::Port port;
    EXPECT_EQ(FindComPortByDescription(port), 6);
}
