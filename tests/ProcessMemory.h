#pragma once
// The memory of this test process as the system counts it (/proc/self/statm): what its address
// space holds and what of it is resident.
#include <cstdio>
#include <unistd.h>

namespace testsupport {

struct ProcessMemory {
    long long size = 0;       // bytes of address space
    long long resident = 0;   // bytes in memory
};

inline ProcessMemory ProcessMemoryNow()
{
    long long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            pages = resident = 0;
        std::fclose(f);
    }
    const long long page = ::sysconf(_SC_PAGESIZE);
    return {pages * page, resident * page};
}

} // namespace testsupport
