/*
 * Judges a path by its owner and write bits and creates a private folder that has to pass the same
 * test; both functions answer with an empty string for yes and a reason for no.
 */
#include "files/OwnFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

std::string WhyOthersCanChange(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return path + ": " + std::strerror(errno);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return path + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return path + " can be written by other users";
    return {};
}

std::string MakeOwnFolder(const std::string &folder)
{
    const std::filesystem::path p(folder);
    std::error_code ec;
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    // EEXIST goes on to the check below, because mode 0700 reaches only a folder that mkdir makes
    // itself. A parent that could not be made shows up here as mkdir's error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder + ": " + std::strerror(errno);
    return WhyOthersCanChange(folder);
}

std::string TemporaryFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::string OwnTemporaryFolder()
{
    return (std::filesystem::path(TemporaryFolder()) / ("station-" + std::to_string(::geteuid()))).string();
}

} // namespace files
