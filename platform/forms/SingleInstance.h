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
    // True when this process holds the lock; false when another one already does.
    bool acquired() const { return fd_ >= 0; }
    static QString lockFolder();   // $XDG_RUNTIME_DIR or the temporary folder
private:
    int fd_ = -1;
};

} // namespace forms
