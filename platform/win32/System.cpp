#include "win32/System.h"

#include "win32/Error.h"
#include "win32/Text.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cerrno>
#include <cpuid.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef WIN32_DEFAULT_SYSTEM_DIR
#define WIN32_DEFAULT_SYSTEM_DIR "/usr/lib/station/system"
#endif

namespace win32 {

namespace {
SystemHooks g_hooks;

constexpr LONGLONG kCounterFrequency = 10'000'000; // 100 ns units

LONGLONG MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return LONGLONG(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

template <typename F>
void Replace(F &slot, const F &with)
{
    if (with)
        slot = with;
}

int CopyOut(const std::u16string &s, LPWSTR text, int cch)
{
    int need = static_cast<int>(s.size()) + 1;
    if (cch == 0)
        return need;
    if (!text || cch < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(text, s.c_str(), need * sizeof(WCHAR));
    return need;
}
} // namespace

ScopedSystemHooks::ScopedSystemHooks(SystemHooks hooks) : m_previous(g_hooks)
{
    Replace(g_hooks.cpuid, hooks.cpuid);
    Replace(g_hooks.queryPerformanceCounter, hooks.queryPerformanceCounter);
    Replace(g_hooks.queryPerformanceFrequency, hooks.queryPerformanceFrequency);
    Replace(g_hooks.getTickCount, hooks.getTickCount);
    Replace(g_hooks.getProcessAffinityMask, hooks.getProcessAffinityMask);
    Replace(g_hooks.setThreadAffinityMask, hooks.setThreadAffinityMask);
    Replace(g_hooks.executablePath, hooks.executablePath);
}

ScopedSystemHooks::~ScopedSystemHooks() { g_hooks = m_previous; }

void Cpuid(int regs[4], int leaf)
{
    unsigned r[4] = {0, 0, 0, 0};
    bool ok = g_hooks.cpuid ? g_hooks.cpuid(unsigned(leaf), r)
                            : __get_cpuid(unsigned(leaf), &r[0], &r[1], &r[2], &r[3]) != 0;
    for (int i = 0; i < 4; ++i)
        regs[i] = ok ? static_cast<int>(r[i]) : 0;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)); }

BOOL QueryPerformanceCounter(LARGE_INTEGER *count)
{
    if (!count)
        return FALSE;
    if (g_hooks.queryPerformanceCounter)
        return g_hooks.queryPerformanceCounter(count);
    count->QuadPart = MonotonicNs() / (1'000'000'000 / kCounterFrequency);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency)
{
    if (!frequency)
        return FALSE;
    if (g_hooks.queryPerformanceFrequency)
        return g_hooks.queryPerformanceFrequency(frequency);
    frequency->QuadPart = kCounterFrequency;
    return TRUE;
}

DWORD GetTickCount()
{
    if (g_hooks.getTickCount)
        return g_hooks.getTickCount();
    return static_cast<DWORD>(MonotonicNs() / 1'000'000);
}

BOOL GetProcessAffinityMask(HANDLE, DWORD_PTR *processMask, DWORD_PTR *systemMask)
{
    if (!processMask || !systemMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_hooks.getProcessAffinityMask)
        return g_hooks.getProcessAffinityMask(processMask, systemMask);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    DWORD_PTR mask = 0;
    for (unsigned i = 0; i < sizeof(DWORD_PTR) * 8; ++i)
        if (CPU_ISSET(i, &set))
            mask |= DWORD_PTR(1) << i;
    long online = sysconf(_SC_NPROCESSORS_CONF);
    DWORD_PTR system = 0;
    for (long i = 0; i < online && i < long(sizeof(DWORD_PTR) * 8); ++i)
        system |= DWORD_PTR(1) << i;
    *processMask = mask;
    *systemMask = system | mask;
    return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE, DWORD_PTR mask)
{
    if (g_hooks.setThreadAffinityMask)
        return g_hooks.setThreadAffinityMask(mask);
    if (mask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    cpu_set_t old;
    CPU_ZERO(&old);
    if (pthread_getaffinity_np(pthread_self(), sizeof old, &old) != 0)
        return 0;
    DWORD_PTR previous = 0;
    for (unsigned i = 0; i < sizeof(DWORD_PTR) * 8; ++i)
        if (CPU_ISSET(i, &old))
            previous |= DWORD_PTR(1) << i;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned i = 0; i < sizeof(DWORD_PTR) * 8; ++i)
        if (mask & (DWORD_PTR(1) << i))
            CPU_SET(i, &set);
    int rc = pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    if (rc != 0) {
        SetLastError(ErrorFromErrno(rc));
        return 0;
    }
    return previous;
}

void GetLocalTime(SYSTEMTIME *time)
{
    if (!time)
        return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    time->wYear = WORD(tm.tm_year + 1900);
    time->wMonth = WORD(tm.tm_mon + 1);
    time->wDayOfWeek = WORD(tm.tm_wday);
    time->wDay = WORD(tm.tm_mday);
    time->wHour = WORD(tm.tm_hour);
    time->wMinute = WORD(tm.tm_min);
    time->wSecond = WORD(tm.tm_sec);
    time->wMilliseconds = WORD(ts.tv_nsec / 1'000'000);
}

int GetDateFormatW(LCID, DWORD, const SYSTEMTIME *date, LPCWSTR format, LPWSTR text, int cch)
{
    if (format || cch < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME now;
    if (!date) {
        GetLocalTime(&now);
        date = &now;
    }
    QDate d(date->wYear, date->wMonth, date->wDay);
    if (!d.isValid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(QLocale::system().toString(d, QLocale::ShortFormat).toStdU16String(), text, cch);
}

int GetTimeFormatW(LCID, DWORD, const SYSTEMTIME *time, LPCWSTR format, LPWSTR text, int cch)
{
    if (format || cch < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    QTime t(time->wHour, time->wMinute, time->wSecond);
    if (!t.isValid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The locale's time with seconds.
    return CopyOut(QLocale::system().toString(t, QLocale::LongFormat).toStdU16String(), text, cch);
}

std::u16string ExecutablePath()
{
    if (g_hooks.executablePath)
        return g_hooks.executablePath();
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return FromUtf8(std::string_view(buf, std::size_t(n)));
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    const char *env = std::getenv("STATION_SYSTEM_DIR");
    std::u16string dir = FromUtf8(env && *env ? env : WIN32_DEFAULT_SYSTEM_DIR);
    if (!buffer || size < dir.size() + 1)
        return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), (dir.size() + 1) * sizeof(WCHAR));
    return static_cast<UINT>(dir.size());
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    std::u16string dir = FromUtf8(buf);
    if (!buffer || size < dir.size() + 1)
        return static_cast<DWORD>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), (dir.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(dir.size());
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string in(source), out;
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] == u'%') {
            std::size_t end = in.find(u'%', i + 1);
            if (end != std::u16string::npos && end > i + 1) {
                std::string name = ToUtf8(in.substr(i + 1, end - i - 1));
                if (const char *value = std::getenv(name.c_str())) {
                    out += FromUtf8(value);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += in[i++];
    }
    DWORD need = static_cast<DWORD>(out.size() + 1);
    if (destination && size >= need)
        std::memcpy(destination, out.c_str(), need * sizeof(WCHAR));
    return need;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st{};
    if (stat(ToUtf8(path).c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL SHGetSpecialFolderPathW(void *, LPWSTR path, int csidl, BOOL create)
{
    if (!path || (csidl != CSIDL_DESKTOP && csidl != CSIDL_DESKTOPDIRECTORY))
        return FALSE;
    std::string dir;
    if (const char *env = std::getenv("STATION_DESKTOP_DIR"); env && *env) {
        dir = env;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home)
            return FALSE;
        dir = std::string(home) + "/Desktop";
    }
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0) {
        if (!create || ::mkdir(dir.c_str(), 0755) != 0)
            return FALSE;
    } else if (!S_ISDIR(st.st_mode)) {
        return FALSE;
    }
    const std::u16string wide = FromUtf8(dir);
    if (wide.size() + 1 > MAX_PATH)
        return FALSE;
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

} // namespace win32
