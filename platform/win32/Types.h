/*
 * Defines fixed-width integer names, opaque handles and small packing helpers, so that code
 * written against the Windows types compiles without the Windows headers. LONG and DWORD are 32
 * bits wide whatever the compiler's long is, and wide text is char16_t rather than wchar_t.
 */
#pragma once
// Scalar types, handles and helpers in the vocabulary the filter libraries are written in.
#include <cstddef>
#include <cstdint>

namespace win32 {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;
using LCID = DWORD;

// Wide characters are 16-bit UTF-16 units, as in the files and resources we read.
using WCHAR = char16_t;
using LPWSTR = WCHAR *;
using LPCWSTR = const WCHAR *;
using LPCSTR = const char *;

using HANDLE = void *;
// Only declared here; it gives HMODULE a pointer type of its own, so a plain HANDLE does not
// convert to it silently.
struct ModuleTag;
using HMODULE = ModuleTag *;
using HINSTANCE = HMODULE;

// Both views share the same eight bytes; LowPart comes first, which matches QuadPart on
// little-endian machines.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

inline constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// The low word comes first: MAKELONG(0x0409, 0x04B0) is 0x04B00409.
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201.
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// Not constexpr, because a reinterpret_cast is not allowed in a constant expression.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
inline constexpr DWORD MAX_PATH = 260;

} // namespace win32

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
