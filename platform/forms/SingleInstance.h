#pragma once
// A process-wide lock named after a program's file name. The system releases it when the
// process ends in any way, so a crash never blocks the next start.
#include <QString>

namespace forms {

class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;
    // True when this process holds the lock.
    bool acquired() const { return fd_ >= 0; }
    // True only when a running process holds the lock. A lock file that cannot be opened or
    // locked at all (a folder that cannot be written, a file of another user) stops nobody.
    bool heldByAnother() const { return heldElsewhere_; }
    // The lock file of a program name: in $XDG_RUNTIME_DIR (a folder of the user's own), else in
    // the folder "station-<user id>" of the temporary folder, which only the user can write
    // (made with mode 0700); when another user owns that folder or can write it, no lock is
    // taken and nobody is stopped.
    static QString lockPath(const QString &name);
private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

} // namespace forms
