/*
 * Collects everything a sender writes to the slave side into one growing buffer, on a thread
 * started by the constructor. The mutex guards that buffer, and each arrival wakes the callers
 * waiting for a byte count. Line settings are not recorded with the bytes but read from the
 * terminal at the moment of the call.
 */
#include "SimCnc.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace peers {

SimCnc::SimCnc()
{
    thread_ = std::thread([this] { run(); });
}

SimCnc::~SimCnc()
{
    // The thread sees the flag after at most one 10 ms poll and must be joined before the members
    // it uses go away.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void SimCnc::run()
{
    while (!stop_) {
        pollfd p{pty_.masterFd(), POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        const QByteArray bytes = pty_.readAvailable();
        if (bytes.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));   // no sender on the line
            continue;
        }
        std::lock_guard lock(mutex_);
        received_ += bytes;
        changed_.notify_all();
    }
}

SimCnc::LineSettings SimCnc::lineSettings() const
{
    LineSettings s;
    s.baud = pty_.slaveBaud();
    // Settings belong to the terminal and not to a descriptor, so a second, short-lived open sees
    // what the sender set.
    const int fd = ::open(pty_.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return s;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
        s.hardwareHandshake = (t.c_cflag & CRTSCTS) != 0;
    }
    ::close(fd);
    return s;
}

QByteArray SimCnc::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void SimCnc::clear()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool SimCnc::waitForBytes(int count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // The count covers the bytes since the last clear(), not since the call; a timeout gives
    // false.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

bool SimCnc::EvenParityOk(const QByteArray &bytes)
{
    for (const char c : bytes) {
        int ones = 0;
        // Each pass clears the lowest set bit: 0xC1 goes to 0xC0, 0x80 and 0, which makes three
        // ones, so the check fails.
        for (unsigned b = static_cast<unsigned char>(c); b; b &= b - 1) ++ones;
        if (ones % 2) return false;
    }
    return true;
}

QByteArray SimCnc::StripBit7(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out) c = char(static_cast<unsigned char>(c) & 0x7F);
    return out;
}

} // namespace peers
