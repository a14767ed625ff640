#pragma once
// Version blocks: the fixed file information, string tables per language and code page,
// and the translation list, laid out as a tree of nodes (length, value length, type,
// UTF-16 key, value, children; 32-bit aligned).
#include "win32/Types.h"

#include <string>
#include <utility>
#include <vector>

namespace win32 {

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VS_FF_DEBUG = 0x1;
inline constexpr DWORD VS_FF_PRERELEASE = 0x2;
inline constexpr DWORD VS_FF_PATCHED = 0x4;

struct VersionStringTable {
    std::u16string key; // e.g. u"040904b0"
    std::vector<std::pair<std::u16string, std::u16string>> values;
};

std::string BuildVersionBlock(const VS_FIXEDFILEINFO &fixed, const std::vector<VersionStringTable> &tables,
                              const std::vector<DWORD> &translations);

// "\" gives the fixed information, "\VarFileInfo\Translation" the translation list,
// "\StringFileInfo\<lang><cp>\<name>" a string (its length in characters, with the terminator).
BOOL VerQueryValueW(const void *block, LPCWSTR subBlock, void **buffer, UINT *length);

} // namespace win32
