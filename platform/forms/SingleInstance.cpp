#include "SingleInstance.h"

#include "files/OwnFolder.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace forms {

namespace {

QString runtimeFolder()
{
    const QByteArray override_ = qgetenv("STATION_LOCK_DIR");
    if (!override_.isEmpty()) return QString::fromLocal8Bit(override_);
    const QByteArray rt = qgetenv("XDG_RUNTIME_DIR");
    if (!rt.isEmpty() && QDir(QString::fromLocal8Bit(rt)).exists()) return QString::fromLocal8Bit(rt);
    return QString();
}

} // namespace

QString SingleInstance::lockPath(const QString &name)
{
    QString safe = name;
    safe.replace('/', '_');
    QString own = runtimeFolder();
    if (own.isEmpty()) own = QString::fromLocal8Bit(files::OwnTemporaryFolder().c_str());
    return QDir(own).filePath(safe + QStringLiteral(".instance.lock"));
}

SingleInstance::SingleInstance(const QString &name)
{
    const QString file = lockPath(name);
    // The temporary folder is everybody's: the lock goes into a folder there that only this
    // user can write, and a folder that another user could change is not used.
    const std::string folder = QFileInfo(file).absolutePath().toLocal8Bit().toStdString();
    if (runtimeFolder().isEmpty() && !files::MakeOwnFolder(folder).empty()) return;
    const QByteArray path = file.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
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
