#include "VersionInfo.h"

#include "BasePropertyPage.h"
#include "ModuleServices.h"

#include "win32/Error.h"
#include "win32/Module.h"
#include "win32/Resources.h"
#include "win32/Text.h"

#include <cstdlib>
#include <cstring>

using namespace win32;

CVersionInfo::CVersionInfo() { Clear(); }

CVersionInfo::~CVersionInfo() { std::free(m_pVersionBlock); }

void CVersionInfo::Clear()
{
    // Only the base part is zeroed; the block pointer stays intact, so Load can still free the old
    // block after this call.
    VS_FIXEDFILEINFO &fixed = *this;
    std::memset(&fixed, 0, sizeof fixed);
}

BOOL CVersionInfo::Load(LPCWSTR path)
{
    Clear();
    std::free(m_pVersionBlock);
    m_pVersionBlock = nullptr;
    m_pTranslations = nullptr;
    m_cTranslations = 0;

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return FALSE;
    void *block = std::malloc(size);
    if (!block) {
        SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
    void *p = nullptr;
    UINT len = 0;
    if (!GetFileVersionInfoW(path, handle, size, block) || !VerQueryValueW(block, u"\\", &p, &len) ||
        len < sizeof(VS_FIXEDFILEINFO)) {
        std::free(block);
        return FALSE;
    }
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(p);
    if (fixed->dwSignature != VS_FFI_SIGNATURE) {
        std::free(block);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The fixed fields are filled before the translation table is looked up: without a table Load
    // fails, yet the version numbers stay readable while QueryStringValue reports
    // ERROR_INVALID_DATA.
    static_cast<VS_FIXEDFILEINFO &>(*this) = *fixed;
    if (!VerQueryValueW(block, u"\\VarFileInfo\\Translation", &p, &len)) {
        std::free(block);
        return FALSE;
    }
    // The object takes ownership only here, which is why each earlier failure frees the block
    // itself.
    m_pVersionBlock = block;
    m_pTranslations = static_cast<const DWORD *>(p);
    // An entry is one DWORD, so a table of 8 bytes holds 2 translations.
    m_cTranslations = len / 4;
    return TRUE;
}

BOOL CVersionInfo::QueryStringValue(LPCWSTR name, void **ppValue, UINT *pcch)
{
    if (!m_pVersionBlock) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (m_cTranslations == 0) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    DWORD t;
    // Only the first translation is used. Its low word is the language and its high word the code
    // page: 0x04B00409 selects the string table 040904b0.
    std::memcpy(&t, m_pTranslations, sizeof t);
    std::u16string sub = FormatWideString(u"\\StringFileInfo\\%04x%04x\\%s", unsigned(t & 0xFFFF), unsigned(t >> 16),
                                          name ? name : u"");
    return VerQueryValueW(m_pVersionBlock, sub.c_str(), ppValue, pcch);
}

CAppVersionInfo::CAppVersionInfo() { Reload(); }

BOOL CAppVersionInfo::Reload()
{
    HMODULE module = GetModuleHandleW(g_LibraryIdentity.moduleName);
    if (!module)
        return FALSE;
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A result that fills the whole buffer means the path was cut, and a cut path must not be
    // loaded.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    return Load(path);
}

namespace {
std::u16string LibraryString(int id)
{
    WCHAR text[256];
    LoadStringW(OwnModuleInstance(), UINT(id), text, 256);
    return text;
}
} // namespace

BOOL CAppVersionInfo::GetVersionString(std::u16string &text)
{
    // The resource string is the format and receives three numbers; the low word of
    // dwFileVersionLS is left out. A dwFileVersionMS of 0x00020005 supplies 2 and 5.
    std::u16string number = FormatWideString(LibraryString(IDS_VERSION_NUMBER).c_str(), HIWORD(dwFileVersionMS),
                                             LOWORD(dwFileVersionMS), HIWORD(dwFileVersionLS));
    text = FormatWideString(LibraryString(IDS_VERSION).c_str(), number.c_str());
    if (dwFileFlags & VS_FF_PRERELEASE)
        text += u" [BETA]";
    if (IsWow64())
        text += FormatWideString(u", %s.", LibraryString(IDS_32BIT).c_str());
    return TRUE;
}

BOOL CAppVersionInfo::GetCopyrightString(std::u16string &text)
{
    void *p = nullptr;
    UINT cch = 0;
    if (!QueryStringValue(u"LegalCopyright", &p, &cch))
        return FALSE;
    std::u16string value(static_cast<const WCHAR *>(p));
    std::size_t stop = value.find(u'.');
    // The text ends with its first full stop: "Example. All rights reserved." becomes "Example.",
    // and a text without one is kept whole.
    text = stop == std::u16string::npos ? value : value.substr(0, stop + 1);
    return TRUE;
}
