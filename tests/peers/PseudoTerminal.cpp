/*
 * Opens a pseudo-terminal pair with non-blocking ends, moves bytes over its master side and points
 * STATION_PORTS at a port table written to a temporary folder. The slave end opened in the
 * constructor stays open until destruction, and the line speed is read back through it. The table
 * object saves the variable's old state and restores it when destroyed, so overlapping objects
 * must end in reverse order.
 */
#include "PseudoTerminal.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace peers {

PseudoTerminal::PseudoTerminal()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname failed");
    slavePath_ = QString::fromLocal8Bit(name);
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Raw mode keeps the terminal from echoing bytes back to the master, translating CR and LF or
    // holding input until a line is complete, any of which would alter the peers' protocols.
    if (slaveKeep_ >= 0) {
        termios t{};
        tcgetattr(slaveKeep_, &t);
        cfmakeraw(&t);
        tcsetattr(slaveKeep_, TCSANOW, &t);
    }
}

PseudoTerminal::~PseudoTerminal()
{
    if (slaveKeep_ >= 0) ::close(slaveKeep_);
    if (master_ >= 0) ::close(master_);
}

int PseudoTerminal::slaveBaud() const
{
    termios t{};
    if (slaveKeep_ < 0 || tcgetattr(slaveKeep_, &t) != 0) return 0;
    // The B constants are codes on Linux, not rates, hence the mapping. A speed outside the list
    // gives 0, just as a failed query does.
    switch (cfgetospeed(&t)) {
    case B110: return 110;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray out;
    char buf[4096];
    for (;;) {
        // An idle line ends the loop through EAGAIN, so an empty result can mean silence as well
        // as an error.
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, n);
    }
    return out;
}

qsizetype PseudoTerminal::write(const QByteArray &bytes, int tries)
{
    qsizetype written = 0;
    // A partial write uses up a try too: with tries = 1 and room for 1000 of 4096 bytes, the
    // result is 1000.
    for (int t = 0; written < bytes.size() && (tries < 0 || t < tries); ++t) {
        const ssize_t n = ::write(master_, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n > 0) written += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        else std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return written;
}

PortTableFile::PortTableFile(const std::vector<Entry> &entries)
{
    path_ = dir_.filePath(QStringLiteral("ports.tsv"));
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the port table");
    for (const Entry &e : entries)
        f.write(QStringLiteral("COM%1\t%2\t%3\n").arg(e.com).arg(e.path, e.description).toUtf8());
    f.close();
    // The old value is copied before setenv, which may invalidate getenv's pointer; the flag tells
    // a variable set to nothing from one that was unset.
    const char *prev = std::getenv("STATION_PORTS");
    hadPrevious_ = prev != nullptr;
    if (prev) previous_ = prev;
    setenv("STATION_PORTS", path_.toLocal8Bit().constData(), 1);
}

PortTableFile::~PortTableFile()
{
    if (hadPrevious_) setenv("STATION_PORTS", previous_.constData(), 1);
    else unsetenv("STATION_PORTS");
}

} // namespace peers
