#include "ModuleServices.h"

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

std::u16string SystemText(DWORD id)
{
    WCHAR buf[256];
    EXPECT_NE(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, id,
                                 LANG_USER_DEFAULT, buf, 256, nullptr));
    TrimTrailingWhitespace(buf);
    return buf;
}

TEST(ErrorTexts, SystemTextFollowedByTheCode)
{
    struct Case {
        com::HRESULT hr;
        DWORD messageId;
        std::u16string suffix;
    };
    const Case cases[] = {
        {com::MakeHResult(0x80070005), 5, u" (5)"},
        {com::MakeHResult(0x80004005), 0x80004005, u" (0x80004005)"},
        {2, 2, u" (2)"},
    };
    for (const auto &c : cases) {
        WCHAR text[ERROR_TEXT_CHARS];
        ASSERT_TRUE(GetErrorText(c.hr, text)) << std::hex << c.hr;
        EXPECT_EQ(SystemText(c.messageId) + c.suffix, std::u16string(text));
    }
    WCHAR text[ERROR_TEXT_CHARS];
    EXPECT_FALSE(GetErrorText(com::MakeHResult(0x80070005), nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_FALSE(GetErrorText(0x12345, text)); // no system text for it
}

TEST(ErrorTexts, TheCodeStaysInsideTheBuffer)
{
    // "Access is denied." fills most of a 20-character buffer: the text gives way to " (5)".
    WCHAR text[24];
    std::fill(std::begin(text), std::end(text), u'#');
    ASSERT_TRUE(GetErrorText(com::MakeHResult(0x80070005), text, 20));
    EXPECT_EQ(std::u16string(u"Access is denie (5)"), std::u16string(text));
    EXPECT_EQ(u'#', text[20]);
    EXPECT_EQ(u'#', text[23]);
    EXPECT_FALSE(GetErrorText(com::MakeHResult(0x80004005), text, 12)); // the message alone does not fit
}

TEST(ErrorTexts, TrailingLineBreaksTabsAndBlanksAreCut)
{
    WCHAR text[] = u"text \t\r\n \r\n";
    TrimTrailingWhitespace(text);
    EXPECT_EQ(std::u16string(u"text"), text);
    WCHAR blanks[] = u" \t";
    TrimTrailingWhitespace(blanks);
    EXPECT_EQ(std::u16string(), blanks);
    TrimTrailingWhitespace(nullptr);
    EXPECT_TRUE(IsWin32ErrorCode(com::MakeHResult(0x80070002)));
    EXPECT_TRUE(IsWin32ErrorCode(0xFFFF));
    EXPECT_FALSE(IsWin32ErrorCode(com::MakeHResult(0x80004005)));
}

TEST(Processor, Sse2TestFollowsEdxBit26)
{
    EXPECT_TRUE(IsSse2Supported()); // every machine this runs on has it
    EXPECT_EQ(com::S_OK, CheckSse2Support());
    ScopedSystemHooks hooks({.cpuid = [](unsigned leaf, unsigned r[4]) {
        r[0] = r[1] = r[2] = 0;
        r[3] = leaf == 1 ? ~0x04000000u : 0;
        return true;
    }});
    EXPECT_FALSE(IsSse2Supported());
    EXPECT_EQ(com::E_NOTIMPL, CheckSse2Support());
}

TEST(Wow64, AnsweredForThisProcess)
{
    // A 64-bit process never runs under WOW64; the second call uses what the first found.
    const BOOL expected = sizeof(void *) == 8 ? FALSE : IsWow64();
    EXPECT_EQ(expected, IsWow64());
    EXPECT_EQ(expected, IsWow64());
}

class Modules : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("modules_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_cwd = fs::current_path();
        WCHAR dir[MAX_PATH];
        GetSystemDirectoryW(dir, MAX_PATH);
        m_kernel32 = ToUtf8(dir) + "/kernel32.dll";
    }
    void TearDown() override
    {
        fs::current_path(m_cwd);
        unsetenv("MODULES_TEST_DIR");
        fs::remove_all(m_dir);
    }
    static std::string PathOf(const CModule &m) { return ToUtf8(ModulePath(m.GetHandle())); }
    fs::path m_dir, m_cwd;
    std::string m_kernel32;
};

TEST_F(Modules, BareNameComesFromTheSystemDirectory)
{
    std::ofstream(m_dir / "kernel32.dll") << "decoy";
    fs::current_path(m_dir);
    CModule m;
    ASSERT_TRUE(m.Load(u"kernel32.dll", FALSE));
    EXPECT_EQ(m_kernel32, PathOf(m));
    EXPECT_NE(nullptr, GetProcAddress(m.GetHandle(), "IsWow64Process"));

    // As a data file: resources only, from the same place.
    CModule data;
    ASSERT_TRUE(data.Load(u"kernel32.dll", TRUE));
    EXPECT_EQ(m_kernel32, PathOf(data));
    EXPECT_EQ(nullptr, GetProcAddress(data.GetHandle(), "IsWow64Process"));
}

TEST_F(Modules, PathsAreExpandedAndMadeAbsolute)
{
    fs::copy_file(m_kernel32, m_dir / "copy.dll");
    const std::string canonical = (m_dir / "copy.dll").string();
    setenv("MODULES_TEST_DIR", m_dir.c_str(), 1);
    fs::create_directories(m_dir / "sub");
    fs::current_path(m_dir / "sub");
    const std::u16string paths[] = {
        u"%MODULES_TEST_DIR%/copy.dll",
        FromUtf8(m_dir.string()) + u"/sub/../copy.dll",
        u"../copy.dll",
        u"./../sub/../copy.dll",
    };
    for (const auto &p : paths) {
        CModule m;
        ASSERT_TRUE(m.Load(p.c_str(), FALSE)) << ToUtf8(p);
        EXPECT_EQ(canonical, PathOf(m)) << ToUtf8(p);
    }
}

TEST_F(Modules, FailuresKeepNothingAndFreeKeepsTheLastError)
{
    CModule m;
    EXPECT_FALSE(m.Load(nullptr, FALSE));
    EXPECT_FALSE(m.Load(FromUtf8((m_dir / "missing.dll").string()).c_str(), FALSE));
    EXPECT_EQ(nullptr, m.GetHandle());
    EXPECT_FALSE(m.Load(u"no_such_library.dll", FALSE));

    ASSERT_TRUE(m.Load(u"kernel32.dll", FALSE));
    SetLastError(ERROR_ACCESS_DENIED);
    m.Free();
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_EQ(nullptr, m.GetHandle());
    m.Free();                    // nothing held: nothing happens
}

TEST(DateTime, LocalDateAndTimeInOneText)
{
    WCHAR text[DATE_TIME_CHARS];
    int n = FormatLocalDateTime(text);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::size_t(n), WideLength(text));

    SYSTEMTIME t{2026, 12, 4, 31, 9, 5, 7, 0};
    WCHAR date[64], clock[64];
    int d = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, date, 64);
    int c = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, clock, 64);
    ASSERT_GT(d, 0);
    ASSERT_GT(c, 0);
    EXPECT_EQ(d + c - 1, FormatDateTime(t, text, DATE_TIME_CHARS));
    EXPECT_EQ(std::u16string(date) + u" " + clock, std::u16string(text));
    // No room after the date: nothing written.
    EXPECT_EQ(0, FormatDateTime(t, text, std::size_t(d)));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

TEST(Paths, AbsoluteAndSystemPaths)
{
    EXPECT_TRUE(IsAbsolutePath(u"C:\\Temp"));
    EXPECT_TRUE(IsAbsolutePath(u"\\\\server\\share"));
    EXPECT_TRUE(IsAbsolutePath(u"/tmp"));
    EXPECT_FALSE(IsAbsolutePath(u"Temp\\x"));
    EXPECT_FALSE(IsAbsolutePath(nullptr));
    WCHAR path[MAX_PATH], dir[MAX_PATH];
    GetSystemDirectoryW(dir, MAX_PATH);
    ASSERT_TRUE(GetSystemFilePath(u"kernel32.dll", path, MAX_PATH));
    EXPECT_EQ(std::u16string(dir) + u"/kernel32.dll", std::u16string(path));
    EXPECT_FALSE(GetSystemFilePath(u"/etc/passwd", path, MAX_PATH));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

} // namespace
