#pragma once
// A full disk for the test process: while it lasts, files can grow to `bytes` and no further
// (RLIMIT_FSIZE), so a write past that fails as it fails on a full disk (EFBIG in place of
// ENOSPC). The signal the limit raises is ignored meanwhile; the old limit comes back after.
#include <csignal>
#include <sys/resource.h>

namespace testfaults {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace testfaults
