#pragma once
// System services: processor features, clocks, affinity, local date and time, directories,
// environment strings. The clocks, the affinity calls, the processor test and the
// executable path can be replaced through ScopedSystemHooks so tests can drive them.
#include "win32/Types.h"

#include <functional>
#include <string>

namespace win32 {

struct SystemHooks {
    // cpuid(leaf, {eax, ebx, ecx, edx}); return false when the leaf is not available.
    std::function<bool(unsigned leaf, unsigned regs[4])> cpuid = {};
    std::function<BOOL(LARGE_INTEGER *)> queryPerformanceCounter = {};
    std::function<BOOL(LARGE_INTEGER *)> queryPerformanceFrequency = {};
    std::function<DWORD()> getTickCount = {};
    std::function<BOOL(DWORD_PTR *processMask, DWORD_PTR *systemMask)> getProcessAffinityMask = {};
    std::function<DWORD_PTR(DWORD_PTR mask)> setThreadAffinityMask = {}; // returns the previous mask, 0 on failure
    std::function<std::u16string()> executablePath = {};
};

// Installs the non-empty hooks for its lifetime; the empty ones keep the real services.
class ScopedSystemHooks {
public:
    explicit ScopedSystemHooks(SystemHooks hooks);
    ~ScopedSystemHooks();
    ScopedSystemHooks(const ScopedSystemHooks &) = delete;
    ScopedSystemHooks &operator=(const ScopedSystemHooks &) = delete;

private:
    SystemHooks m_previous;
};

// CPUID of a leaf into {eax, ebx, ecx, edx}; all zero when the leaf is not available.
void Cpuid(int regs[4], int leaf);

HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
BOOL QueryPerformanceCounter(LARGE_INTEGER *count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency);
DWORD GetTickCount();
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR *processMask, DWORD_PTR *systemMask);
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
void GetLocalTime(SYSTEMTIME *time);
// The date or time in the locale's short form (format must be null). Returns the units
// written including the terminator, the size needed when cch is 0, and 0 on failure
// (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER).
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME *date, LPCWSTR format, LPWSTR text, int cch);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME *time, LPCWSTR format, LPWSTR text, int cch);

// Full path of the running program (the executable-path hook when set).
std::u16string ExecutablePath();
// Directory of the system libraries: STATION_SYSTEM_DIR, else the one the build made.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// %NAME% references replaced by the environment's values; returns the size needed
// including the terminator (the text is written only when it fits).
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
// Attributes of a file or directory; INVALID_FILE_ATTRIBUTES when it does not exist.
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesW(LPCWSTR path);

// Folders of the current user for SHGetSpecialFolderPathW.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
// The user's desktop folder (STATION_DESKTOP_DIR, else Desktop in the home folder) into a
// buffer of MAX_PATH units; FALSE for another folder, or when it does not exist and create
// is FALSE (or cannot be made). The window argument is not used.
BOOL SHGetSpecialFolderPathW(void *hwnd, LPWSTR path, int csidl, BOOL create);

} // namespace win32
