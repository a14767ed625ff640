/*
 * Gives the harnesses their registry, a scratch folder, a bounded reader over the input and a
 * serial peer. Reader keeps one position that only moves forward and stops at the end. PtyPeer
 * writes input bytes to a pseudo-terminal whose other end the port has open.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace fuzz {

// Registrations run during static initialisation; a local static exists by the first call,
// whatever the order of files.
std::vector<Target> &Targets()
{
    static std::vector<Target> targets;
    return targets;
}

void EnsureApplication()
{
    // QApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (qApp) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}

QString ScratchDir()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString ScratchPath(const QString &name) { return QDir(ScratchDir()).filePath(name); }

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

std::uint8_t Reader::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

std::uint32_t Reader::u32()
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(byte()) << (8 * i);
    return v;
}

QByteArray Reader::take(std::size_t n)
{
    const std::size_t start = std::min(pos_, size_);
    n = std::min(n, size_ - start);
    pos_ = start + n;
    return QByteArray(reinterpret_cast<const char *>(data_ + start), qsizetype(n));
}

QByteArray Reader::part()
{
    const std::size_t start = std::min(pos_, size_);
    std::size_t end = start;
    while (end < size_ && !(data_[end] == 0 && end + 1 < size_ && data_[end + 1] == 0)) ++end;
    // "A\0\0B" gives "A" and leaves the position at "B"; a single zero stays in the part.
    pos_ = end < size_ ? end + 2 : size_;
    return QByteArray(reinterpret_cast<const char *>(data_ + start), qsizetype(end - start));
}

QByteArray Reader::rest()
{
    const std::size_t start = std::min(pos_, size_);
    pos_ = size_;
    return QByteArray(reinterpret_cast<const char *>(data_ + start), qsizetype(size_ - start));
}

PtyPeer::PtyPeer() : table_({{1, pty_.slavePath(), QStringLiteral("Adapter")}})
{
    port_.SetComPortNo(1);
    port_.SetActive(true);
}

PtyPeer::~PtyPeer() { port_.SetActive(false); }

void PtyPeer::feed(const QByteArray &bytes)
{
    if (bytes.isEmpty()) return;
    drain();
    const int before = port_.InputCount();
    // The program's side holds a few kilobytes; what does not fit is dropped, not waited for.
    const qsizetype written = pty_.write(bytes, 100);
    // The wait is bounded: 20000 sleeps of at least 10 microseconds, about 200 ms or more, then it
    // gives up.
    for (int i = 0; i < 20000 && port_.InputCount() < before + written; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(10));
}

void PtyPeer::drain() { pty_.readAvailable(); }

} // namespace fuzz
