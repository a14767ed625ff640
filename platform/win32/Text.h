#pragma once
// Wide (UTF-16) text helpers: lengths, bounded copies, conversions and a printf-style formatter.
#include "com/Utf.h"
#include "win32/Types.h"
#include <cstdarg>
#include <string>
#include <string_view>

namespace win32 {

std::size_t WideLength(LPCWSTR text);
using com::FromUtf8;
using com::ToUtf8;
// The ANSI code page (Windows-1252); characters it lacks become '?'.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);

// Copies src into dst of cch units; FALSE (and an empty or cut text) when it does not fit.
BOOL CopyWide(WCHAR *dst, std::size_t cch, LPCWSTR src);
// Appends src to the text in dst; FALSE when it does not fit (dst keeps as much as fits).
BOOL AppendWide(WCHAR *dst, std::size_t cch, LPCWSTR src);

// printf-style formatting into a buffer of cch units (%s is a wide text, %hs a narrow one;
// flags - 0 + blank #, width, precision, h/l/ll/I64 sizes, d i u x X o c s p %).
// Returns the units written without the terminator, or -1 when the text does not fit
// (the buffer then holds the cut text, terminated).
int FormatWideV(WCHAR *buffer, std::size_t cch, LPCWSTR format, va_list args);
int FormatWide(WCHAR *buffer, std::size_t cch, LPCWSTR format, ...);
std::u16string FormatWideStringV(LPCWSTR format, va_list args);
std::u16string FormatWideString(LPCWSTR format, ...);

} // namespace win32
