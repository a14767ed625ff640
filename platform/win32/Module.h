#pragma once
// Library loading on the dynamic loader: handles are the address of the loaded image;
// a library loaded as a data file is only opened for its resources.
#include "win32/Types.h"

#include <string>

namespace win32 {

inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;

using FARPROC = void (*)();

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE reserved, DWORD flags);
HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// A loaded library by file name ("alpha" is taken as "alpha.dll"), or by full path;
// null is the program itself. Libraries loaded as data files are not found.
HMODULE GetModuleHandleW(LPCWSTR name);
// The library's full path; returns the units copied (the size, cut, with
// ERROR_INSUFFICIENT_BUFFER, when it does not fit); 0 for an unknown handle.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The library that holds an address of its code or data (null when none).
HMODULE ModuleFromAddress(const void *address);
// Path of a handle as text; empty for an unknown one.
std::u16string ModulePath(HMODULE module);

} // namespace win32
