#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1252");
    return dec.isValid() ? dec(bytes) : QString::fromLatin1(bytes);
}

QByteArray toAnsi(const QString &text)
{
    QStringEncoder enc("windows-1252", QStringConverter::Flag::Default);
    if (!enc.isValid()) return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    // Encode character by character so an unmappable one becomes '?' instead of being lost.
    for (const QChar c : text) {
        QStringEncoder one("windows-1252", QStringConverter::Flag::Stateless);
        QByteArray b = one(QString(c));
        out += one.hasError() || b.isEmpty() ? QByteArray("?") : b;
    }
    return out;
}

std::optional<QStringList> readTextLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = f.readAll();
    QStringList lines;
    if (all.isEmpty()) return lines;
    QList<QByteArray> parts = all.split('\n');
    if (all.endsWith('\n')) parts.removeLast();
    for (QByteArray &p : parts) {
        if (p.endsWith('\r')) p.chop(1);
        lines << fromAnsi(p);
    }
    return lines;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray data;
    for (const QString &l : lines) {
        data += toAnsi(l);
        data += "\r\n";
    }
    return writeFileWhole(path, data, error);
}

namespace {

// A new file of its own beside target; -1 with errno set when none can be made.
int createBeside(const QString &target, QByteArray &name)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString unique = QString::number(QRandomGenerator::global()->generate(), 36);
        name = QFile::encodeName(QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') + unique));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto failed = [&](int code) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    if (path.isEmpty()) return failed(ENOENT);
    // A link stays a link: the file it names is replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0) return failed(errno);
    struct stat old {};
    bool ok = writeAll(fd, bytes);
    if (ok && ::stat(QFile::encodeName(target).constData(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return failed(code);
    }
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

QString fileInFolder(const QString &folder, const QString &name)
{
    // A name that Qt takes as absolute (one starting with ":" names a Qt resource) would not
    // be joined to the folder at all.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == ".." ||
        name.contains(QChar(0)) || name.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(name))
        return {};
    return QDir(folder).filePath(name);
}

} // namespace forms
