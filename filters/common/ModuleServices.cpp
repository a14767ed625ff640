#include "ModuleServices.h"

#include "win32/Error.h"
#include "win32/Module.h"
#include "win32/System.h"
#include "win32/Text.h"

#include <string>
#include <vector>

using namespace win32;
using com::HRESULT;

bool IsSse2Supported()
{
    int regs[4];
    Cpuid(regs, 1);
    return (static_cast<unsigned>(regs[3]) & 0x04000000u) != 0;
}

HRESULT CheckSse2Support() { return IsSse2Supported() ? com::S_OK : com::E_NOTIMPL; }

namespace {

using IsWow64ProcessFn = BOOL (*)(HANDLE, BOOL *);

// Lives from the first call until the library unloads.
CModule g_kernel32;
IsWow64ProcessFn g_isWow64Process = nullptr;
bool g_wow64Looked = false;

bool HasDirectory(const std::u16string &p) { return p.find_first_of(u"/\\") != std::u16string::npos; }

// Removes "." and ".." parts of an absolute path.
std::u16string Canonical(const std::u16string &path)
{
    std::size_t rootLen = 0;
    if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/'))
        rootLen = 2;
    else if (path.size() >= 2 && path[1] == u':')
        rootLen = path.size() >= 3 && (path[2] == u'\\' || path[2] == u'/') ? 3 : 2;
    else if (!path.empty() && path[0] == u'/')
        rootLen = 1;
    std::u16string root = path.substr(0, rootLen);
    std::vector<std::u16string> parts;
    std::size_t i = rootLen;
    while (i <= path.size()) {
        std::size_t j = path.find_first_of(u"/\\", i);
        if (j == std::u16string::npos)
            j = path.size();
        std::u16string part = path.substr(i, j - i);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    char16_t sep = path.find(u'\\') != std::u16string::npos && path.find(u'/') == std::u16string::npos ? u'\\' : u'/';
    std::u16string out = root;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += sep;
        out += parts[k];
    }
    return out;
}

std::u16string Join(const std::u16string &dir, const std::u16string &name)
{
    if (dir.empty() || dir.back() == u'/' || dir.back() == u'\\')
        return dir + name;
    return dir + u"/" + name;
}

} // namespace

BOOL IsWow64()
{
    if (!g_wow64Looked) {
        g_wow64Looked = true;
        if (g_kernel32.Load(u"kernel32.dll", FALSE)) {
            g_isWow64Process = reinterpret_cast<IsWow64ProcessFn>(GetProcAddress(g_kernel32.GetHandle(), "IsWow64Process"));
            if (!g_isWow64Process)
                g_kernel32.Free();
        }
    }
    if (!g_isWow64Process)
        return FALSE;
    BOOL result = FALSE;
    g_isWow64Process(GetCurrentProcess(), &result);
    return result;
}

CModule::~CModule() { CModule::Free(); }

BOOL CModule::Load(LPCWSTR path, BOOL bAsDataFile)
{
    if (!path)
        return FALSE;
    Free();
    std::u16string name(path);
    std::u16string full;
    DWORD flags = bAsDataFile ? LOAD_LIBRARY_AS_DATAFILE : 0;
    bool bare = !HasDirectory(name) && !(name.size() >= 2 && name[1] == u':');
    if (bare) {
        WCHAR buf[MAX_PATH];
        if (!GetSystemFilePath(path, buf, MAX_PATH))
            return FALSE;
        full = buf;
        if (bAsDataFile)
            flags = LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE;
    } else {
        WCHAR expanded[MAX_PATH];
        DWORD need = ExpandEnvironmentStringsW(path, expanded, MAX_PATH);
        if (need == 0 || need > MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return FALSE;
        }
        if (IsAbsolutePath(expanded)) {
            full = Canonical(expanded);
        } else {
            WCHAR cwd[MAX_PATH];
            DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
            if (n == 0 || n >= MAX_PATH)
                return FALSE;
            full = Canonical(Join(cwd, expanded));
        }
    }
    HMODULE h = LoadLibraryExW(full.c_str(), nullptr, flags);
    if (!h && !bare)
        h = LoadLibraryExW(full.c_str(), nullptr,
                           bAsDataFile ? (LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE) : 0);
    if (!h)
        return FALSE;
    m_hModule = h;
    m_bOwned = TRUE;
    return TRUE;
}

void CModule::Free()
{
    if (m_hModule && m_bOwned) {
        DWORD saved = GetLastError();
        FreeLibrary(m_hModule);
        SetLastError(saved);
    }
    m_hModule = nullptr;
    m_bOwned = FALSE;
}

BOOL IsAbsolutePath(LPCWSTR path)
{
    if (!path)
        return FALSE;
    if ((path[0] == u'\\' && path[1] == u'\\') || path[0] == u'/')
        return TRUE;
    return ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) && path[1] == u':';
}

BOOL IsWin32ErrorCode(HRESULT hr)
{
    DWORD v = static_cast<DWORD>(hr);
    return (v & 0x1FFF0000u) == 0x00070000u || v < 0x10000u;
}

BOOL GetSystemFilePath(LPCWSTR relative, WCHAR *path, std::size_t cch)
{
    if (!relative || !path || IsAbsolutePath(relative)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR dir[MAX_PATH];
    UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    std::u16string full = Join(dir, relative);
    if (!CopyWide(path, cch, full.c_str())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

void TrimTrailingWhitespace(WCHAR *text)
{
    if (!text)
        return;
    std::size_t n = WideLength(text);
    while (n > 0 && (text[n - 1] == u'\r' || text[n - 1] == u'\n' || text[n - 1] == u'\t' || text[n - 1] == u' '))
        text[--n] = 0;
}

BOOL FormatSystemMessage(HRESULT hr, WCHAR *text, std::size_t cch)
{
    if (!text || cch == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD v = static_cast<DWORD>(hr);
    DWORD id = (v & 0x1FFF0000u) == 0x00070000u ? (v & 0xFFFFu) : v;
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, id,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, DWORD(cch), nullptr) == 0)
        return FALSE;
    TrimTrailingWhitespace(text);
    return TRUE;
}

BOOL GetErrorText(HRESULT hr, WCHAR *text) { return GetErrorText(hr, text, ERROR_TEXT_CHARS); }

BOOL GetErrorText(HRESULT hr, WCHAR *text, std::size_t cch)
{
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!FormatSystemMessage(hr, text, cch))
        return FALSE;
    DWORD v = static_cast<DWORD>(hr);
    std::u16string suffix = IsWin32ErrorCode(hr) ? FormatWideString(u" (%d)", int(v & 0xFFFFu))
                                                 : FormatWideString(u" (0x%08X)", v);
    if (suffix.size() + 1 > cch) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The code is always shown: the message gives way when both do not fit.
    std::size_t room = cch - 1 - suffix.size();
    if (WideLength(text) > room)
        text[room] = 0;
    AppendWide(text, cch, suffix.c_str());
    return TRUE;
}

int FormatDateTime(const SYSTEMTIME &time, WCHAR *text, std::size_t cch)
{
    if (!text || cch == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int date = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, int(cch));
    if (date == 0 || std::size_t(date) >= cch) {
        text[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text[date - 1] = u' ';
    int clock = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, text + date, int(cch) - date);
    if (clock == 0) {
        text[date - 1] = 0;
        return 0;
    }
    return date + clock - 1;
}

int FormatLocalDateTime(WCHAR *text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatDateTime(now, text, DATE_TIME_CHARS);
}
