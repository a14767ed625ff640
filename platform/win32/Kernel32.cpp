// The system library that answers the WOW64 question for this platform: a 32-bit
// process on a 64-bit kernel runs "under WOW64".
#include "win32/Types.h"

#include <cstring>
#include <sys/utsname.h>

extern "C" __attribute__((visibility("default"))) win32::BOOL IsWow64Process(win32::HANDLE, win32::BOOL *wow64)
{
    if (!wow64)
        return FALSE;
    utsname u{};
    bool kernel64 = uname(&u) == 0 && (std::strstr(u.machine, "64") != nullptr);
    *wow64 = (sizeof(void *) == 4 && kernel64) ? TRUE : FALSE;
    return TRUE;
}
