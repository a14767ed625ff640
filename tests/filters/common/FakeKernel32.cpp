// A system library for the WOW64 cases: with EXPORT_IS_WOW64_PROCESS its IsWow64Process
// says the process runs under WOW64; without it the entry is missing.
#include "win32/Types.h"

#ifdef EXPORT_IS_WOW64_PROCESS
extern "C" __attribute__((visibility("default"))) win32::BOOL IsWow64Process(win32::HANDLE, win32::BOOL *wow64)
{
    *wow64 = TRUE;
    return TRUE;
}
#endif

extern "C" __attribute__((visibility("default"))) win32::DWORD GetVersion() { return 0; }
