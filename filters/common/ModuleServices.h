#pragma once
// Module services shared by the filter libraries: processor test, WOW64 test, owned
// library handles, error and date texts.
#include "com/Types.h"
#include "win32/System.h"
#include "win32/Types.h"

#include <cstddef>

// SSE2 present: CPUID leaf 1, EDX bit 26.
bool IsSse2Supported();
// S_OK with SSE2, E_NOTIMPL without.
com::HRESULT CheckSse2Support();

// A filter whose pixel loops need SSE2, made by make (a nothrow new): null without SSE2
// (the check's code in *phr) or without memory (E_OUTOFMEMORY); *phr is left as it is on
// success.
template <class Make> auto NewSse2Filter(com::HRESULT *phr, Make make) -> decltype(make())
{
    com::HRESULT hr = CheckSse2Support();
    if (com::FAILED(hr)) {
        if (phr)
            *phr = hr;
        return nullptr;
    }
    auto *filter = make();
    if (!filter && phr)
        *phr = com::E_OUTOFMEMORY;
    return filter;
}

// TRUE when the process runs under WOW64.
win32::BOOL IsWow64();

// An owned library handle.
class CModule {
public:
    CModule() = default;
    CModule(const CModule &) = delete;
    CModule &operator=(const CModule &) = delete;
    virtual ~CModule();
    // A bare file name loads from the system directory; other paths are expanded and
    // made absolute first.
    virtual win32::BOOL Load(win32::LPCWSTR path, win32::BOOL bAsDataFile);
    virtual void Free();

    win32::HMODULE GetHandle() const { return m_hModule; }

protected:
    win32::HMODULE m_hModule = nullptr;
    win32::BOOL m_bOwned = FALSE;
};

inline constexpr std::size_t ERROR_TEXT_CHARS = 256;
inline constexpr std::size_t DATE_TIME_CHARS = 256;

// The system text of a result code followed by " (code)"; the buffer holds 256 characters.
win32::BOOL GetErrorText(com::HRESULT hr, win32::WCHAR *text);
// The same into a buffer of cch characters; the code suffix always fits (the message is cut).
win32::BOOL GetErrorText(com::HRESULT hr, win32::WCHAR *text, std::size_t cch);
// The system text of a code (the low word of a Win32-facility code), trailing blanks cut.
win32::BOOL FormatSystemMessage(com::HRESULT hr, win32::WCHAR *text, std::size_t cch);
// The current local date and time in a buffer of 256 characters; the characters
// written, 0 on failure.
int FormatLocalDateTime(win32::WCHAR *text);
int FormatDateTime(const win32::SYSTEMTIME &time, win32::WCHAR *text, std::size_t cch);
// Cuts the trailing run of CR, LF, tab and blank characters.
void TrimTrailingWhitespace(win32::WCHAR *text);
// A UNC path, one with a drive, or one from the root.
win32::BOOL IsAbsolutePath(win32::LPCWSTR path);
win32::BOOL IsWin32ErrorCode(com::HRESULT hr);
// The system directory joined with a relative path (ERROR_INVALID_PARAMETER for an absolute one).
win32::BOOL GetSystemFilePath(win32::LPCWSTR relative, win32::WCHAR *path, std::size_t cch);
