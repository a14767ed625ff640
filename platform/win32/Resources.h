#pragma once
// Resources of a library: its version block, string table and dialog templates, built
// into the library's ".wrsrc" section by win32_add_resources() and read back from the
// library's file.
#include "win32/DialogTemplate.h"
#include "win32/Types.h"
#include "win32/VersionBlock.h"

#include <optional>
#include <string>
#include <vector>

namespace win32 {

inline constexpr DWORD RT_DIALOG = 5;
inline constexpr DWORD RT_STRING = 6;
inline constexpr DWORD RT_VERSION = 16;
inline constexpr DWORD VS_VERSION_INFO = 1;

struct ResourceEntry {
    DWORD type = 0;
    DWORD id = 0;
    std::string data;
};

// Container of the resource section.
std::string PackResources(const std::vector<ResourceEntry> &entries);
// The resources of a library file; nullopt (with the last error set) when the file cannot
// be read, is no library or has no resource section.
std::optional<std::vector<ResourceEntry>> ReadFileResources(const std::u16string &path);
// One resource of a loaded library (or one loaded as a data file; null is the program).
std::optional<std::string> FindResourceData(HMODULE module, DWORD type, DWORD id);

// A string of the library's table: returns the units copied without the terminator
// (cut to fit), 0 when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBuffer);
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, int id);

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD *handle);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, void *data);

} // namespace win32
