#include "files/WholeFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// What the system follows in one path lookup.
constexpr int MaxLinks = 40;
// Hex digits of the random part of the writer's own file names.
constexpr std::size_t RandomDigits = 16;

std::string FolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The writer's own file beside a target: "." + name + "." + 16 hex digits.
std::string OwnFileName(const std::string &name)
{
    unsigned long long random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random)
        random ^= (unsigned long long)(::getpid()) << 32 ^ (unsigned long long)(std::uintptr_t(&random));
    char digits[RandomDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", random);
    return "." + name + "." + digits;
}

bool IsOwnFileName(std::string_view entry, const std::string &name)
{
    if (entry.size() != name.size() + 2 + RandomDigits || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.')
        return false;
    for (char c : entry.substr(name.size() + 2))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Removes the writer's own files beside a target whose writer is gone: a writer holds a lock
// on its file from before the file has a name until it is renamed over the target, and the
// system drops the lock when the writer's process ends.
void RemoveStaleFiles(int folder, const std::string &name)
{
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent *e = ::readdir(dir)) {
        if (!IsOwnFileName(e->d_name, name))
            continue;
        const int fd = ::openat(folder, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {}, now {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            ::unlinkat(folder, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool WriteAll(int fd, const char *p, std::size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// A named file of the writer's own in the folder, created and locked; -1 with errno set.
int CreateNamed(int folder, const std::string &name, mode_t mode, std::string &ownName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        ownName = OwnFileName(name);
        const int fd = ::openat(folder, ownName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Until the lock is held, a write of the same target could take the file for a stale
        // one: it is only ours when its name still names it.
        struct stat mine {}, named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 &&
            ::fstatat(folder, ownName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file a name of the writer's own in the folder; false with errno set
// (ENOENT where the system offers no way to name it).
bool NameUnnamed(int fd, int folder, const std::string &name, std::string &ownName)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        ownName = OwnFileName(name);
        if (::linkat(AT_FDCWD, self, folder, ownName.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

} // namespace

std::string ResolveLinks(const std::string &path)
{
    std::string current = path;
    for (int i = 0; i <= MaxLinks; ++i) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size())
            return current;
        target.resize(std::size_t(n));
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    return {};
}

int WriteWhole(const std::string &path, const char *data, std::size_t size, mode_t newFileMode)
{
    const auto failed = [](int code) { return code ? code : EIO; };
    if (path.empty())
        return failed(ENOENT);
    const std::string target = ResolveLinks(path);
    if (target.empty())
        return failed(ELOOP);
    const std::string name = NameOf(target);
    // Only named, not read: a folder the user may write but not list takes files as well.
    const std::string folderPath = FolderOf(target);
    Descriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(errno);
    RemoveStaleFiles(folder.get(), name);

    struct stat old {};
    const bool hadOld = ::fstatat(folder.get(), name.c_str(), &old, 0) == 0;
    std::string ownName;
    Descriptor file;
    bool unnamed = true;
    for (;;) {
        if (unnamed) {
            file.reset(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, newFileMode));
            if (file.get() < 0) {
                if (errno != EOPNOTSUPP && errno != EISDIR)
                    return failed(errno);
                unnamed = false;
                continue;
            }
            // Locked before it has a name: a write of the same target never takes it for stale.
            ::flock(file.get(), LOCK_EX);
        } else {
            file.reset(CreateNamed(folder.get(), name, newFileMode, ownName));
            if (file.get() < 0)
                return failed(errno);
        }
        bool ok = WriteAll(file.get(), data, size);
        if (ok && hadOld)
            ok = ::fchmod(file.get(), old.st_mode & 07777) == 0;
        if (ok)
            ok = ::fsync(file.get()) == 0;
        if (ok && unnamed && !NameUnnamed(file.get(), folder.get(), name, ownName)) {
            if (errno == ENOENT) {
                // No way to name an unnamed file here: the bytes go into a named one.
                unnamed = false;
                continue;
            }
            ok = false;
        }
        const int code = errno;
        if (!ok) {
            if (!unnamed)
                ::unlinkat(folder.get(), ownName.c_str(), 0);
            return failed(code);
        }
        break;
    }
    if (::renameat(folder.get(), ownName.c_str(), folder.get(), name.c_str()) != 0) {
        const int code = errno;
        ::unlinkat(folder.get(), ownName.c_str(), 0);
        return failed(code);
    }
    file.reset();
    // The rename itself reaches the disk with the folder.
    Descriptor flush(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (flush.get() >= 0)
        ::fsync(flush.get());
    return 0;
}

ReadResult ReadRegularFile(const std::string &path, std::vector<char> &bytes, int *error)
{
    bytes.clear();
    const auto failed = [&](int code) {
        bytes.clear();
        if (error)
            *error = code;
        return code == ENOENT || code == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    };
    // Looked at before it is opened: opening a FIFO or a device can wait or act.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return ReadResult::NotRegular;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return failed(errno);
    if (::fstat(fd.get(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return ReadResult::NotRegular;
    try {
        bytes.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        char more[4096];
        for (;;) {
            // Past the size it had when it was looked at, the file has grown meanwhile.
            const bool full = got == bytes.size();
            const ssize_t n = full ? ::read(fd.get(), more, sizeof more)
                                   : ::read(fd.get(), bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failed(errno);
            if (n == 0)
                break;
            if (full)
                bytes.insert(bytes.end(), more, more + n);
            got += std::size_t(n);
        }
        bytes.resize(got);
        if (bytes.capacity() != bytes.size())
            bytes.shrink_to_fit();
    } catch (const std::bad_alloc &) {
        return failed(ENOMEM);
    }
    return ReadResult::Ok;
}

} // namespace files
