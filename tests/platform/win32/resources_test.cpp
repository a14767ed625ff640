/*
 * Checks that strings, version data and dialog templates can be read out of library files, and
 * that a dialog script with an error is refused with a useful message. Most tests share a fixture
 * that loads sample.dll from the build folder named by STATION_BINARY_DIR and frees it afterwards.
 * The file tests work on copies and damaged files in a temporary folder instead, and the script
 * tests need no library at all. The expected ids, texts and numbers mirror the contents of
 * sample.dll, so the two have to change together.
 */
#include "win32/Error.h"
#include "win32/Module.h"
#include "win32/Resources.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

using namespace win32;
namespace fs = std::filesystem;

namespace {

// The build folder's test libraries; a missing variable is a clear failure, not a crash.
fs::path LibraryDir()
{
    const char *dir = std::getenv("STATION_BINARY_DIR");
    if (!dir)
        throw std::runtime_error("STATION_BINARY_DIR is not set");
    return fs::path(dir) / "tests" / "win32";
}
std::u16string W(const fs::path &p) { return FromUtf8(p.string()); }

class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails the test with a readable message before LibraryDir can throw for the same reason.
        ASSERT_NE(nullptr, std::getenv("STATION_BINARY_DIR"));
        m_module = LoadLibraryExW(W(LibraryDir() / "sample.dll").c_str(), nullptr, 0);
        ASSERT_NE(nullptr, m_module);
    }
    void TearDown() override { FreeLibrary(m_module); }
    HMODULE m_module = nullptr;
};

TEST_F(Resources, StringsLoadByIdAndAreCutToTheBuffer)
{
    // A module is found by its bare name, without folder or extension, and yields the very handle
    // that loading returned.
    EXPECT_EQ(m_module, GetModuleHandleW(u"sample"));
    WCHAR buf[64];
    // The result counts characters without the terminator: "Version %s" has 10.
    EXPECT_EQ(10, LoadStringW(m_module, 27002, buf, 64));
    EXPECT_EQ(std::u16string(u"Version %s"), buf);
    EXPECT_EQ(5, LoadStringW(m_module, 900, buf, 64));
    EXPECT_EQ(std::u16string(u"Grüße"), buf);
    // Four units hold three characters and the terminator, so the 8-character text is cut and the
    // shortened length returned.
    EXPECT_EQ(3, LoadStringW(m_module, 101, buf, 4));
    EXPECT_EQ(std::u16string(u"Abo"), buf);
    EXPECT_EQ(0, LoadStringW(m_module, 27005, buf, 64));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    // A missing id also empties the buffer, so the text of the previous call does not linger.
    EXPECT_EQ(0, buf[0]);
}

TEST_F(Resources, VersionBlockReadsBackFromTheFile)
{
    std::u16string path = ModulePath(m_module);
    // Starts at 1 to show that the call really writes the zero.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(0u, handle);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    void *p = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &p, &len));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), len);
    auto *fixed = static_cast<VS_FIXEDFILEINFO *>(p);
    EXPECT_EQ(VS_FFI_SIGNATURE, fixed->dwSignature);
    // Each DWORD packs two numbers, the high word first: 0x00010000 is 1.0 and 0x00280003 is 40.3,
    // so the file version is 1.0.40.3. The product's 0x00090016 is 9.22.
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00280003u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00090016u, fixed->dwProductVersionMS);
    EXPECT_EQ(VS_FF_PRERELEASE, fixed->dwFileFlags);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &len));
    // The length is in bytes here: one pair of WORDs, language and code page. 1200 is 0x04B0, so
    // the pair spells the key 040904B0 used for the string below.
    ASSERT_EQ(4u, len);
    EXPECT_EQ(0x0409, static_cast<WORD *>(p)[0]);
    EXPECT_EQ(1200, static_cast<WORD *>(p)[1]);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\LegalCopyright", &p, &len));
    EXPECT_EQ(std::u16string(u"Part one. Part two."), static_cast<const WCHAR *>(p));
    // For strings the length counts characters including the terminator: 19 + 1.
    EXPECT_EQ(20u, len);
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Missing", &p, &len));
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\04070000\\ProductName", &p, &len));
}

TEST_F(Resources, DialogTemplatesKeepUnitsIdsAndStyles)
{
    auto dlg = LoadDialogTemplate(m_module, 103);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(238, dlg->cx);
    EXPECT_EQ(149, dlg->cy);
    EXPECT_EQ(std::u16string(u"MS Shell Dlg"), dlg->font);
    EXPECT_EQ(8, dlg->pointSize);
    // Styles are compared for equality, not by testing bits, so a default style added on loading
    // would fail here and for the controls below.
    EXPECT_EQ(WS_CHILD | DS_CONTROL, dlg->style);
    ASSERT_EQ(9u, dlg->controls.size());
    const ControlTemplate &name = dlg->controls[0];
    EXPECT_EQ(ControlKind::Static, name.kind);
    // The id must stay signed. Read as an unsigned 16-bit value it would be 65535.
    EXPECT_EQ(-1, name.id);
    EXPECT_EQ(std::u16string(u"Sample \"Filter\""), name.text);
    EXPECT_EQ(12, name.x);
    EXPECT_EQ(62, name.cx);
    const ControlTemplate &updown = dlg->controls[5];
    EXPECT_EQ(ControlKind::UpDown, updown.kind);
    EXPECT_EQ(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, updown.style);
    EXPECT_EQ(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, dlg->controls[7].style);
    EXPECT_EQ(ES_READONLY, dlg->controls[4].style);
    EXPECT_FALSE(LoadDialogTemplate(m_module, 104));
}

TEST(ResourceFiles, DataFilesRenamedCopiesAndFilesWithoutResources)
{
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("win32_res_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(LibraryDir() / "sample.dll", dir / "renamed.dll");
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The file has the right first bytes but no valid structure behind them.
    std::ofstream(dir / "garbage.dll") << "\x7f" "ELF but nothing else";

    HMODULE data = LoadLibraryExW(W(dir / "renamed.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, data);
    WCHAR buf[32];
    EXPECT_EQ(8, LoadStringW(data, 101, buf, 32)); // resources come from the file itself
    EXPECT_EQ(nullptr, GetModuleHandleW(u"renamed.dll")); // a data file is not a loaded module
    FreeLibrary(data);

    EXPECT_EQ(0u, GetFileVersionInfoSizeW(W(LibraryDir() / "bare.dll").c_str(), nullptr));
    EXPECT_EQ(ERROR_RESOURCE_DATA_NOT_FOUND, GetLastError());
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(W(dir / "garbage.dll").c_str(), nullptr));
    // Only some error is required, as a damaged file may be refused at different stages.
    EXPECT_NE(ERROR_SUCCESS, GetLastError());
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(W(dir / "missing.dll").c_str(), nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    fs::remove_all(dir);
}

TEST(ResourceScripts, BrokenDialogBlocksNameTheLine)
{
    std::string error;
    // LTEXT needs four numbers and has three. Position 0 means the message begins with the line
    // number, counted from 1 with the DIALOG line.
    EXPECT_FALSE(ParseDialogTemplate("DIALOG 100 10 10 \"MS Shell Dlg\" 8\nLTEXT -1 \"x\" 1 2 3\nEND\n", &error));
    EXPECT_EQ(0u, error.find("line 2"));
    EXPECT_FALSE(ParseDialogTemplate("DIALOG 100 10 10 \"MS Shell Dlg\" 8\nLTEXT -1 \"x\" 1 2 3 4 SHINY\nEND\n", &error));
    EXPECT_NE(std::string::npos, error.find("SHINY"));
    // The closing quote is missing here, and in the next block the END.
    EXPECT_FALSE(ParseDialogTemplate("DIALOG 100 10 10 \"MS Shell Dlg\" 8\nLTEXT -1 \"x 1 2 3 4\n", &error));
    EXPECT_FALSE(ParseDialogTemplate("DIALOG 100 10 10 \"MS Shell Dlg\" 8\n", &error));
}

} // namespace
