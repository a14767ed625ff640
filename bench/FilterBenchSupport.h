#pragma once
// What the filter benchmarks share: a registry of their own run with the library registered in
// it, and the median of repeated runs (BenchSupport.h).
#include "BenchSupport.h"
#include "com/Server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace filterbench {

// A registry file of this run only, with one library registered in it.
class OwnRegistry {
public:
    OwnRegistry(const char *name, const char *library)
        : library_(library),
          dir_(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
        ::setenv("STATION_REGISTRY", (dir_ / "registry.txt").c_str(), 1);
        registered_ = com::RegisterServer(library) == com::S_OK;
        if (!registered_) std::fprintf(stderr, "cannot register %s\n", library);
    }
    bool registered() const { return registered_; }
    // Unregisters the library and removes the file (after every object of the library is gone).
    void Remove()
    {
        com::UnregisterServer(library_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string library_;
    std::filesystem::path dir_;
    bool registered_ = false;
};

using benchsupport::Median;
using benchsupport::RecordRun;

} // namespace filterbench
