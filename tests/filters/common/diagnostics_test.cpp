/*
 * Checks the stopwatch, the log and text files and the error codes against a system whose answers
 * the tests choose. FakeClock or a test's own lambdas fill a SystemHooks, and ScopedSystemHooks
 * puts it in force for a scope, so time and the executable's path are fixed. TempFolder gives a
 * test a directory of its own, and the files written there are compared as raw bytes.
 */
#include "LogFile.h"
#include "ModuleServices.h"
#include "Stopwatch.h"

#include "win32/Error.h"
#include "win32/System.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace win32;
namespace fs = std::filesystem;

namespace {

// A counter and tick count the test moves by hand, and a recorded affinity.
struct FakeClock {
    LONGLONG frequency = 1'000'000; // counts per second
    LONGLONG count = 5'000'000;
    DWORD tick = 1000;
    DWORD_PTR processMask = 0b1111;
    std::vector<DWORD_PTR> pins;

    // The lambdas capture this, so the clock must outlive the hooks. The tests declare the clock
    // first, which makes it the last to be destroyed.
    SystemHooks Hooks()
    {
        SystemHooks h;
        h.queryPerformanceFrequency = [this](LARGE_INTEGER *f) {
            f->QuadPart = frequency;
            return TRUE;
        };
        h.queryPerformanceCounter = [this](LARGE_INTEGER *c) {
            c->QuadPart = count;
            return TRUE;
        };
        h.getTickCount = [this] { return tick; };
        h.getProcessAffinityMask = [this](DWORD_PTR *p, DWORD_PTR *s) {
            *p = processMask;
            *s = 0xFF;
            return TRUE;
        };
        // Returns 0xFF as the thread's earlier mask. The stopwatch hands that value back to
        // restore the thread, which is why it turns up in pins.
        h.setThreadAffinityMask = [this](DWORD_PTR m) {
            pins.push_back(m);
            return DWORD_PTR(0xFF);
        };
        return h;
    }
    // Moves the two time sources by separate amounts so that they can disagree. At 1,000,000
    // counts per second, 300 ms adds 300,000 counts.
    void Advance(LONGLONG counterMs, DWORD tickMs)
    {
        count += counterMs * frequency / 1000;
        tick += tickMs;
    }
};

struct DriftCase {
    LONGLONG counterMs;
    DWORD tickMs;
    LONGLONG elapsedMs; // what the stopwatch shows afterwards
};

TEST(Stopwatch, ReadingsFollowTheTickCountWhenTheCounterDrifts)
{
    // The counter is trusted until it is more than 100 ms away from the tick count, in either
    // direction. 300 - 100 = 200 and 50 - 200 = -150 are corrected; 50 - 120 = -70 and 100 - 0 =
    // 100 are not.
    const DriftCase cases[] = {
        {300, 100, 100}, // counter jumped: the tick count's 100 ms count
        {50, 200, 200},  // counter stalled: the tick count's 200 ms count
        {50, 120, 50},   // a difference of 70 ms is not corrected
        {100, 0, 100},   // exactly 100 ms apart is not corrected either
    };
    for (const auto &c : cases) {
        FakeClock clock;
        ScopedSystemHooks hooks(clock.Hooks());
        CStopwatch sw;
        sw.Start();
        clock.Advance(c.counterMs, c.tickMs);
        EXPECT_EQ(c.elapsedMs * 1'000'000, sw.GetElapsedNs()) << c.counterMs << " / " << c.tickMs;
    }
}

TEST(Stopwatch, ReadsOnTheLowestProcessorOfTheProcessAndRestoresTheThread)
{
    FakeClock clock;
    // The lowest bit set is bit 2, hence the mask 0b100 in the readings below.
    clock.processMask = 0b101100;
    ScopedSystemHooks hooks(clock.Hooks());
    CStopwatch sw;
    sw.Start();
    sw.Stop();
    // Each reading pins to processor 2 and gives the thread its mask back.
    ASSERT_EQ(4u, clock.pins.size());
    EXPECT_EQ(0b100u, clock.pins[0]);
    EXPECT_EQ(0xFFu, clock.pins[1]);
    EXPECT_EQ(0b100u, clock.pins[2]);
    EXPECT_EQ(0xFFu, clock.pins[3]);

    // With no processor in the process mask, the pin falls back to processor 0, mask 1.
    clock.processMask = 0;
    clock.pins.clear();
    sw.Start();
    EXPECT_EQ(1u, clock.pins[0]);
}

TEST(Stopwatch, WithoutCounterFrequencyEverythingIsZero)
{
    FakeClock clock;
    clock.frequency = 0;
    ScopedSystemHooks hooks(clock.Hooks());
    CStopwatch never;
    EXPECT_EQ(0, never.GetElapsedNs()); // before Reset
    CAverageStopwatch sw;
    sw.Stop(); // a stop without start must not divide by zero
    sw.Start();
    clock.Advance(10, 10);
    sw.Stop();
    EXPECT_EQ(0, sw.GetElapsedNs());
    EXPECT_EQ(0, sw.GetAverageNs());
}

TEST(Stopwatch, AverageOfTheMeasuredIntervals)
{
    FakeClock clock;
    clock.frequency = 1'000'000'000; // one count per nanosecond
    ScopedSystemHooks hooks(clock.Hooks());
    CAverageStopwatch sw;
    EXPECT_EQ(0, sw.GetAverageNs());
    sw.Start();
    clock.count += 1000;
    sw.Stop();
    sw.Start();
    // The tick count stands still here, but 3,000 ns is far below the 100 ms that would trigger a
    // correction. The mean is (1000 + 3000) / 2 = 2000.
    clock.count += 3000;
    sw.Stop();
    EXPECT_EQ(2000, sw.GetAverageNs());
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep simultaneous runs apart; the removal that follows
        // clears what an earlier run with the same id may have left.
        m_dir = fs::temp_directory_path() / ("diag_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Tools");
        fs::create_directories(m_dir / "Desktop");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::u16string W(const fs::path &p) const { return FromUtf8(p.string()); }
    static std::string Bytes(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_dir;
};

TEST_F(TempFolder, LogFileNamesFollowThePathGiven)
{
    DWORD tick = 123456789;
    std::u16string exe = W(m_dir / "Tools" / "graph.exe");
    SystemHooks h;
    h.getTickCount = [&] { return tick; };
    h.executablePath = [&] { return exe; };
    ScopedSystemHooks hooks(h);

    struct NameCase {
        std::u16string path;
        fs::path expected;
    };
    // An existing folder gets a file named from the executable without its extension and the tick
    // count, with or without a trailing slash. A null path means the executable's own folder, and
    // a path that is no folder is taken as the file itself.
    const NameCase cases[] = {
        {W(m_dir / "Desktop"), m_dir / "Desktop" / "graph_123456789.txt"},
        {W(m_dir / "Desktop") + u"/", m_dir / "Desktop" / "graph_123456789.txt"},
        {u"", m_dir / "Tools" / "graph_123456789.txt"},
        {W(m_dir / "log.txt"), m_dir / "log.txt"},
    };
    for (const auto &c : cases) {
        {
            CLogFile log(c.path.empty() ? nullptr : c.path.c_str());
            EXPECT_EQ(W(c.expected), log.FileName());
        }
        EXPECT_TRUE(fs::exists(c.expected)) << c.expected;
        // The first two cases expect the same file, so without this removal the second would find
        // the first one's file and prove nothing.
        fs::remove(c.expected);
    }
}

TEST_F(TempFolder, LogFileThatCannotBeCreatedThrowsItsResult)
{
    std::u16string path = W(m_dir / "no" / "such" / "log.txt");
    try {
        CLogFile log(path.c_str());
        FAIL() << "no exception";
    } catch (const CHResultException &e) {
        EXPECT_EQ(com::HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), e.GetResult());
    }
    std::u16string tooLong = W(m_dir) + u"/" + std::u16string(300, u'x');
    EXPECT_THROW(CLogFile log(tooLong.c_str()), CHResultException);
}

TEST_F(TempFolder, LinesAreUtf8WithLineFeedAndNoByteOrderMark)
{
    fs::path file = m_dir / "log.txt";
    {
        CLogFile log(W(file).c_str());
        log.Printf(u"%s %d", u"Grüße", 42);
        // Neither format ends in a line feed; Printf adds it.
        log.Printf(u"--------");
        // Each line is on disk as soon as it is written.
        EXPECT_EQ(std::string("Gr\xC3\xBC\xC3\x9F" "e 42\n--------\n"), Bytes(file));
    }
    EXPECT_EQ(std::string("Gr\xC3\xBC\xC3\x9F" "e 42\n--------\n"), Bytes(file));
}

// Writes a message through WriteV with the given flags.
int Write(CMessageWriter &w, DWORD flags, com::HRESULT hr, const char16_t *format, ...)
{
    va_list args;
    va_start(args, format);
    int r = w.WriteV(format, flags, hr, args);
    va_end(args);
    return r;
}

TEST_F(TempFolder, LevelsPrefixesIndentationAndErrorTexts)
{
    fs::path file = m_dir / "levels.txt";
    WCHAR error2[256];
    // The expected text comes from the same function that the log's output is compared with, so
    // the test does not depend on the wording of the system's message.
    ASSERT_TRUE(GetErrorText(com::MakeHResult(0x80070002), error2));
    {
        CLogFile log(W(file).c_str());
        Write(log, MSG_DEBUG | MSG_NEWLINE, com::S_OK, u"dropped");
        // A plain message gets no line end, so the next one continues on the same line.
        Write(log, MSG_PLAIN, com::S_OK, u"plain %d", 1);
        Write(log, MSG_PLAIN, com::S_OK, u" and more\n");
        // There is no newline flag here, yet the text of the result follows on a line of its own.
        Write(log, MSG_ERROR, com::MakeHResult(0x80070002), u"open failed");
        log.SetOptions(MSGOPT_LEVEL_PREFIX);
        log.Printf(u"info");
        // MSG_NOT_FORMAT keeps the percent sign as it is; formatting would look for an argument
        // that was not passed.
        Write(log, MSG_WARNING | MSG_NEWLINE | MSG_NOT_FORMAT, com::S_OK, u"100%d");
        log.Indent(TRUE);
        log.Printf(u"indented");
        // The prefix now comes before the indentation: "[I]   prefix first" instead of "  [I]
        // indented".
        log.SetOptions(MSGOPT_LEVEL_PREFIX | MSGOPT_PREFIX_FIRST);
        log.Printf(u"prefix first");
        log.Indent(FALSE);
        log.SetMinLevel(MSG_DEBUG);
        // Even at the lowest minimum level used here, a level the writer does not know leaves
        // nothing in the file.
        Write(log, 0x20000 | MSG_NEWLINE, com::S_OK, u"unknown level");
        Write(log, MSG_DEBUG | MSG_NEWLINE, com::S_OK, u"debug");
    }
    std::string expected = "plain 1 and more\nopen failed\n" + ToUtf8(error2) +
                           "\n[I] info\n[W] 100%d\n  [I] indented\n[I]   prefix first\n[D] debug\n";
    EXPECT_EQ(expected, Bytes(file));
    EXPECT_NE(std::string::npos, ToUtf8(error2).find(" (2)"));
}

TEST(MessageWriter, BaseWriterSeparatorsAndPrefixes)
{
    CMessageWriter w;
    EXPECT_EQ(std::u16string(u" - "), w.GetSeparator());
    EXPECT_EQ(std::u16string(u"\n"), w.GetNewLine());
    WCHAR p[16];
    EXPECT_TRUE(w.FormatLevelPrefix(MSG_WARNING, p, 16));
    EXPECT_EQ(std::u16string(u"WARNING:"), p);
    EXPECT_FALSE(w.FormatLevelPrefix(MSG_INFO, p, 16));
    EXPECT_FALSE(w.FormatLevelPrefix(MSG_PLAIN, p, 16));
    EXPECT_EQ(u'X', LevelLetter(0x40000));
}

TEST_F(TempFolder, TextFileModesEncodingsAndReads)
{
    fs::path file = m_dir / "t.txt";
    CTextFile f;
    EXPECT_EQ(com::E_HANDLE, f.Flush());
    EXPECT_EQ(com::E_POINTER, f.WriteString(u"x"));
    EXPECT_EQ(com::HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), f.Open(W(file).c_str(), textfile::kRead | textfile::kDenyNone));
    for (DWORD bad : {DWORD(3), DWORD(5), DWORD(6), DWORD(7)})
        EXPECT_EQ(com::E_INVALIDARG, f.Open(W(file).c_str(), bad | textfile::kDenyNone));
    EXPECT_EQ(com::E_INVALIDARG, f.Open(W(file).c_str(), textfile::kCreate)); // no share mode

    ASSERT_EQ(com::S_OK, f.Open(W(file).c_str(), textfile::kCreate | textfile::kUtf16 | textfile::kDenyWrite));
    EXPECT_EQ(com::S_OK, f.WriteString(u"ab\nc"));
    LONGLONG size = 0;
    EXPECT_EQ(com::E_INVALIDARG, f.GetSize(nullptr));
    EXPECT_EQ(com::S_OK, f.GetSize(&size));
    // Four characters of two bytes each: no byte order mark is written and the line feed stays a
    // single character.
    EXPECT_EQ(8, size);
    LONGLONG pos = -1;
    EXPECT_EQ(com::S_OK, f.Seek(FILE_BEGIN, &pos));
    EXPECT_EQ(0, pos);
    std::u16string line;
    EXPECT_EQ(com::S_OK, f.ReadLine(line));
    EXPECT_EQ(u"ab", line);
    // The last line has no line feed and still counts as a line; S_FALSE comes with the read after
    // it.
    EXPECT_EQ(com::S_OK, f.ReadLine(line));
    EXPECT_EQ(u"c", line);
    EXPECT_EQ(com::S_FALSE, f.ReadLine(line));
    // The position is at the end of the file by now, so the size of 0 shows that Truncate drops
    // the whole content and not just what follows the position.
    EXPECT_EQ(com::S_OK, f.Truncate());
    EXPECT_EQ(com::S_OK, f.GetSize(&size));
    EXPECT_EQ(0, size);
    f.Close();

    // ANSI text and appending to an existing file.
    ASSERT_EQ(com::S_OK, f.Open(W(file).c_str(), textfile::kAppend | textfile::kDenyNone));
    // Without an encoding flag the text is written as one byte per character; the euro sign
    // becomes 0x80, as in Windows-1252.
    EXPECT_EQ(com::S_OK, f.WriteString(u"\u00e9\u20ac"));
    f.Close();
    EXPECT_EQ(std::string("\xE9\x80"), Bytes(file));

    // A line longer than one read chunk comes back whole.
    std::u16string longLine(300, u'z');
    ASSERT_EQ(com::S_OK, f.Open(W(file).c_str(), textfile::kCreate | textfile::kUtf8 | textfile::kSecure));
    f.WriteString((longLine + u"\n").c_str());
    f.Seek(FILE_BEGIN, nullptr);
    EXPECT_EQ(com::S_OK, f.ReadLine(line));
    EXPECT_EQ(longLine, line);
}

TEST(ResultCodes, LastErrorBecomesAResult)
{
    SetLastError(0);
    EXPECT_EQ(com::S_OK, HResultFromLastError());
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(com::E_ACCESSDENIED, HResultFromLastError());
    SetLastError(0x80004005);
    EXPECT_EQ(com::E_FAIL, HResultFromLastError()); // already a failure code
    // Not a failure code, so the low 16 bits are kept and put under 0x8007: 0x12345678 gives
    // 0x80075678.
    SetLastError(0x12345678);
    EXPECT_EQ(com::MakeHResult(0x80075678), HResultFromLastError());
}

} // namespace
