#pragma once
// The file behind an address of this process, with its absolute path: the loader keeps a
// library's name as it was given to it, the kernel's list of mappings the file itself.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace com {

// The absolute path of the file mapped at the address; empty when none is.
inline std::string MappedFilePath(const void *address)
{
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long low = 0, high = 0;
        int consumed = 0;
        // start-end perms offset device inode path
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &low, &high, &consumed) < 2 || consumed <= 0)
            continue;
        if (at < low || at >= high)
            continue;
        std::string path = line.substr(std::size_t(consumed));
        if (path.empty() || path.front() != '/')
            return {};
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.ends_with(deleted))
            path.resize(path.size() - deleted.size());
        return path;
    }
    return {};
}

} // namespace com
