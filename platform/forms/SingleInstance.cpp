#include "SingleInstance.h"

#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace forms {

QString SingleInstance::lockFolder()
{
    const QByteArray override_ = qgetenv("STATION_LOCK_DIR");
    if (!override_.isEmpty()) return QString::fromLocal8Bit(override_);
    const QByteArray rt = qgetenv("XDG_RUNTIME_DIR");
    if (!rt.isEmpty() && QDir(QString::fromLocal8Bit(rt)).exists()) return QString::fromLocal8Bit(rt);
    return QDir::tempPath();
}

SingleInstance::SingleInstance(const QString &name)
{
    QString safe = name;
    safe.replace('/', '_');
    const QByteArray path = QDir(lockFolder()).filePath(safe + QStringLiteral(".instance.lock")).toLocal8Bit();
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0) ::close(fd_);
}

} // namespace forms
