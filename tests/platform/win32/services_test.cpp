/*
 * Exercises the system services of the win32 layer: wide text, error messages, processor and clock
 * queries, local time, environment variables, and the loading of modules. Where a result depends
 * on the machine, ScopedSystemHooks replaces the source for the length of a scope and the real one
 * answers again afterwards. Many tests call a function twice, once with enough room and once with
 * too little, because each function reports a short buffer in its own way. The library tests
 * change the process's current directory, so their fixture saves and restores it.
 */
#include "win32/Error.h"
#include "win32/Module.h"
#include "win32/System.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace win32;
namespace fs = std::filesystem;

namespace {

// Its address also serves the last test as a place known to lie inside the test program.
std::u16string W(const std::string &s) { return FromUtf8(s); }

// The text is formatted while the table is being built, so the loop only compares.
struct FormatCase {
    const char16_t *expected;
    std::u16string text;
};

TEST(WideText, FormatsTheDirectivesTheLibrariesUse)
{
    // Widths pad with spaces, on the left for %4s and on the right for %-4s, while %03u pads with
    // zeros: 7 gives 007. %s takes wide text and %hs narrow text.
    const FormatCase cases[] = {
        {u"1.0 (Build 40)", FormatWideString(u"%hu.%hu (Build %hu)", 1, 0, 40)},
        {u"Version 1.0", FormatWideString(u"Version %s", u"1.0")},
        {u" (5)", FormatWideString(u" (%d)", 5)},
        {u" (0x80004005)", FormatWideString(u" (0x%08X)", 0x80004005u)},
        {u"\\StringFileInfo\\040904b0\\LegalCopyright",
         FormatWideString(u"\\StringFileInfo\\%04x%04x\\%s", 0x409, 0x4b0, u"LegalCopyright")},
        {u"graph_123.txt", FormatWideString(u"%s_%u.txt", u"graph", 123u)},
        {u"[I]", FormatWideString(u"[%c]", u'I')},
        {u"-7|  ab|ab  |007", FormatWideString(u"%d|%4s|%-4s|%03u", -7, u"ab", u"ab", 7u)},
        {u"100%", FormatWideString(u"%d%%", 100)},
        {u"narrow", FormatWideString(u"%hs", "narrow")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(std::u16string(c.expected), c.text);
}

TEST(WideText, BoundedFormatAndCopyReportOverflow)
{
    // Six units leave room for five characters and the terminator, the limit that every call below
    // meets or passes by one or more.
    WCHAR buf[6];
    EXPECT_EQ(5, FormatWide(buf, 6, u"%s", u"abcde"));
    EXPECT_EQ(-1, FormatWide(buf, 6, u"%s", u"abcdef"));
    EXPECT_EQ(std::u16string(u"abcde"), buf); // cut, terminated
    EXPECT_FALSE(CopyWide(buf, 6, u"toolong"));
    // The refused copy still left the first five characters, "toolo", with a terminator.
    EXPECT_EQ(5u, WideLength(buf));
    EXPECT_TRUE(CopyWide(buf, 6, u"ab"));
    EXPECT_TRUE(AppendWide(buf, 6, u"cde"));
    // "ab" and "cde" fill the buffer exactly. One more character is refused and the text stays as
    // it was.
    EXPECT_FALSE(AppendWide(buf, 6, u"f"));
    EXPECT_EQ(std::u16string(u"abcde"), buf);
    // The characters take one, two and three bytes in UTF-8, so the round trip covers several
    // lengths.
    EXPECT_EQ(std::string("Grüße €"), ToUtf8(FromUtf8("Grüße €")));
}

TEST(SystemErrors, MessagesEndWithLineBreakAndUnknownOnesFail)
{
    WCHAR buf[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, LANG_USER_DEFAULT,
                             buf, 256, nullptr);
    // More than two characters means there is text ahead of the line break, and it keeps the index
    // n - 2 in range.
    ASSERT_GT(n, 2u);
    EXPECT_EQ(u'\r', buf[n - 2]);
    EXPECT_EQ(u'\n', buf[n - 1]);
    EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, LANG_USER_DEFAULT, buf, 256, nullptr));
    EXPECT_EQ(ERROR_MR_MID_NOT_FOUND, GetLastError());
    // A message that does not fit gives 0 and an error rather than a cut text, unlike FormatWide
    // above.
    EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, LANG_USER_DEFAULT, buf, 4, nullptr));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // An HRESULT is accepted as well as a plain error number.
    EXPECT_NE(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x80004005, LANG_USER_DEFAULT, buf, 256, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ErrorFromErrno(ENOENT));
    EXPECT_EQ(ERROR_ACCESS_DENIED, ErrorFromErrno(EACCES));
}

TEST(Processor, CpuidHookStandsInForAProcessorWithoutSse2)
{
    int regs[4];
    Cpuid(regs, 1);
    // Leaf 1 reports SSE2 in bit 26 of EDX, the fourth register: 1 << 26 is 0x04000000.
    EXPECT_NE(0, regs[3] & 0x04000000); // this machine has SSE2
    {
        ScopedSystemHooks hooks({.cpuid = [](unsigned leaf, unsigned r[4]) {
            r[0] = r[1] = r[2] = 0;
            // 0x03FFFFFF sets bits 0 to 25 and leaves bit 26 clear.
            r[3] = leaf == 1 ? 0x03FFFFFFu : 0;
            return true;
        }});
        Cpuid(regs, 1);
        EXPECT_EQ(0, regs[3] & 0x04000000);
    }
    Cpuid(regs, 1);
    EXPECT_NE(0, regs[3] & 0x04000000);
}

TEST(Clocks, CounterTicksAndAffinityWork)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    // Two readings in a row may be equal, so only going backwards is an error.
    EXPECT_GE(b.QuadPart, a.QuadPart);

    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    ASSERT_NE(0u, process);
    // Isolates the lowest set bit: for a mask of 1100, the complement plus one ends in 0100, and
    // the AND leaves 0100. The process may use that processor, so the call below has a valid mask.
    DWORD_PTR lowest = process & (~process + 1);
    DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), lowest);
    EXPECT_NE(0u, previous);
    // Each call returns the mask it replaces, so this proves that the first one took effect and
    // also puts the thread back for later tests.
    EXPECT_EQ(lowest, SetThreadAffinityMask(GetCurrentThread(), previous));

    DWORD tick = 7;
    // The hook captures tick by reference. tick is declared first and so outlives it.
    ScopedSystemHooks hooks({.getTickCount = [&] { return tick; }});
    EXPECT_EQ(7u, GetTickCount());
}

TEST(LocalTime, DateAndTimeTextsHonourTheBufferSize)
{
    // The third value is the day of the week, ahead of the day: Thursday, 31 December 2026,
    // 9:05:07.
    SYSTEMTIME t{2026, 12, 4, 31, 9, 5, 7, 0};
    // A size of 0 asks for the space needed, terminator included.
    int need = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, nullptr, 0);
    ASSERT_GT(need, 1);
    // Filled with question marks so that a zero at the end can only come from the call.
    std::u16string buf(need, u'?');
    EXPECT_EQ(need, GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, buf.data(), need));
    EXPECT_EQ(0, buf.back());
    EXPECT_EQ(0, GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, buf.data(), need - 1));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    WCHAR time[64];
    ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, time, 64), 1);
    // The layout follows the locale, so only the minutes are looked for.
    EXPECT_NE(std::u16string::npos, std::u16string(time).find(u"05"));
}

TEST(Environment, ExpandsKnownNamesAndKeepsUnknownOnes)
{
    setenv("WIN32_TEST_DIR", "/opt/x", 1);
    WCHAR buf[64];
    DWORD need = ExpandEnvironmentStringsW(u"%WIN32_TEST_DIR%/a/%NO_SUCH_NAME_X%", buf, 64);
    EXPECT_EQ(std::u16string(u"/opt/x/a/%NO_SUCH_NAME_X%"), buf);
    EXPECT_EQ(WideLength(buf) + 1, need);
    // A buffer that is too small still yields the full size: 25 characters and the terminator make
    // 26, whatever the room.
    EXPECT_EQ(need, ExpandEnvironmentStringsW(u"%WIN32_TEST_DIR%/a/%NO_SUCH_NAME_X%", buf, 3));
}

// Gives each test a temporary folder. The old current directory is restored before the folder is
// removed, so the process is not left standing in a deleted one.
class Libraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("win32_lib_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_oldCwd = fs::current_path();
    }
    void TearDown() override
    {
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    fs::path m_dir, m_oldCwd;
};

TEST_F(Libraries, BareNamesLoadFromTheSystemDirectory)
{
    // A decoy in the current directory must not be taken.
    std::ofstream(m_dir / "kernel32.dll") << "not a library";
    fs::current_path(m_dir);
    HMODULE k = LoadLibraryExW(u"kernel32.dll", nullptr, 0);
    ASSERT_NE(nullptr, k);
    WCHAR dir[MAX_PATH], path[MAX_PATH];
    GetSystemDirectoryW(dir, MAX_PATH);
    ASSERT_GT(GetModuleFileNameW(k, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(dir) + u"/kernel32.dll", std::u16string(path));
    EXPECT_EQ(k, GetModuleHandleW(u"kernel32"));
    // Names match without regard to case, with or without the extension.
    EXPECT_EQ(k, GetModuleHandleW(u"KERNEL32.DLL"));

    using IsWow64Fn = BOOL (*)(HANDLE, BOOL *);
    auto fn = reinterpret_cast<IsWow64Fn>(GetProcAddress(k, "IsWow64Process"));
    ASSERT_NE(nullptr, fn);
    // Starts at TRUE so that on a 64-bit build the call has to write the FALSE that is expected.
    BOOL wow = TRUE;
    EXPECT_TRUE(fn(GetCurrentProcess(), &wow));
    EXPECT_EQ(sizeof(void *) == 4 ? TRUE : FALSE, wow);
    EXPECT_EQ(nullptr, GetProcAddress(k, "NoSuchExport"));
    EXPECT_EQ(ERROR_PROC_NOT_FOUND, GetLastError());

    WCHAR small[4];
    // A cut path is reported by returning the buffer size itself, so 4 means three characters and
    // a terminator, not a length of four.
    EXPECT_EQ(4u, GetModuleFileNameW(k, small, 4));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(3u, WideLength(small));
    EXPECT_TRUE(FreeLibrary(k));
}

TEST_F(Libraries, FailuresAndDataFiles)
{
    std::ofstream(m_dir / "text.dll") << "not a library";
    EXPECT_EQ(nullptr, LoadLibraryExW(W((m_dir / "missing.dll").string()).c_str(), nullptr, 0));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
    // Opening as a data file does not skip the format check: plain text is still refused, with a
    // different error than a missing file.
    EXPECT_EQ(nullptr, LoadLibraryExW(W((m_dir / "text.dll").string()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    EXPECT_EQ(ERROR_BAD_EXE_FORMAT, GetLastError());
    EXPECT_EQ(nullptr, GetModuleHandleW(u"no_such_module"));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());

    WCHAR dir[MAX_PATH];
    GetSystemDirectoryW(dir, MAX_PATH);
    std::u16string k32 = std::u16string(dir) + u"/kernel32.dll";
    HMODULE data = LoadLibraryExW(k32.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(k32, ModulePath(data));
    EXPECT_EQ(nullptr, GetProcAddress(data, "IsWow64Process")); // no code from a data file
    EXPECT_TRUE(FreeLibrary(data));
    // The first call gave up the only reference, so the handle is no longer known.
    EXPECT_FALSE(FreeLibrary(data));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST(Program, ExecutablePathAndHandle)
{
    EXPECT_TRUE(fs::exists(ToUtf8(ExecutablePath())));
    // A null name stands for the program itself, and an address inside one of its functions leads
    // to the same handle.
    EXPECT_EQ(GetModuleHandleW(nullptr), ModuleFromAddress(reinterpret_cast<const void *>(&W)));
    EXPECT_EQ(GetModuleHandleW(u"libplat_win32.so"), ModuleFromAddress(reinterpret_cast<const void *>(&GetModuleHandleW)));
    ScopedSystemHooks hooks({.executablePath = [] { return std::u16string(u"/tools/graph.exe"); }});
    WCHAR path[MAX_PATH];
    // The hook's path replaces the real one only for the program, which is what the null module
    // asks for.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_EQ(std::u16string(u"/tools/graph.exe"), path);
}

} // namespace
