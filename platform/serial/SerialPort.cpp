/*
 * Drives a serial line through termios on a non-blocking descriptor. SetActive looks up the device
 * path, opens it and applies the stored settings; the setters store a value and apply the whole
 * set again, which does nothing while the port is closed. fd_ is the one sign of an open port, and
 * the input and output methods do nothing without it. Failures in opening, setting up and sending
 * leave their reason in lastError_.
 */
#include "SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

speed_t toSpeed(int baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 marks a rate that is not in the table. It must not reach the device, where it means hang
    // up.
    default: return B0;
    }
}

} // namespace

Port::~Port() { SetActive(false); }

bool Port::SetActive(bool on)
{
    if (!on) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return true;
    }
    if (fd_ >= 0) return true;
    const QString path = PortTable::devicePath(portNo_);
    if (path.isEmpty()) {
        lastError_ = QStringLiteral("COM%1 is not present").arg(portNo_);
        return false;
    }
    // O_NONBLOCK keeps open from waiting for a carrier and read from waiting for data; O_NOCTTY
    // keeps the line from becoming the controlling terminal of the process.
    int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Must be set before applySettings, which takes a negative fd_ for a closed port and would
    // report success without doing anything.
    fd_ = fd;
    if (!applySettings()) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // Drops bytes that were queued before these settings took effect.
    tcflush(fd_, TCIOFLUSH);
    return true;
}

bool Port::applySettings()
{
    if (fd_ < 0) return true;
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
        lastError_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // The device keeps flags from its earlier use, and the code below only adds some, so all of
    // them are cleared first. The size is a field of several bits: without clearing CSIZE, or-ing
    // in CS7 could leave CS8 standing.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    t.c_cflag &= ~CMSPAR;
#endif
    switch (byteSize_) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (parity_) {
    case Parity::None: break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
    // CMSPAR makes the parity bit constant; PARODD then selects 1 for mark, and its absence 0 for
    // space.
    case Parity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
#else
    default: t.c_cflag |= PARENB; break;
#endif
    }
    if (stopBits_ != StopBits::One) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (handshake_ == Handshake::RtsCts) t.c_cflag |= CRTSCTS;
    if (handshake_ == Handshake::XonXoff) t.c_iflag |= IXON | IXOFF;
    // With both at zero a read returns at once with whatever is there, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t sp = toSpeed(baud_);
    // An unlisted rate leaves the device at the speed it already had.
    if (sp != B0) {
        cfsetispeed(&t, sp);
        cfsetospeed(&t, sp);
    }
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        lastError_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void Port::SetComPortNo(int n)
{
    // Choosing the same number keeps an open port open; another one closes it, and the caller has
    // to activate it again.
    if (n == portNo_) return;
    SetActive(false);
    portNo_ = n;
}

// Like the setters below, returns nothing: if the device refuses, only lastError_ tells.
void Port::SetBaudRate(int baud) { baud_ = baud; applySettings(); }
void Port::SetParity(Parity p) { parity_ = p; applySettings(); }
void Port::SetByteSize(int bits) { byteSize_ = bits; applySettings(); }
void Port::SetStopBits(StopBits s) { stopBits_ = s; applySettings(); }
void Port::SetHandshake(Handshake h) { handshake_ = h; applySettings(); }

void Port::ClearDeviceInput()
{
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

void Port::ClearDeviceOutput()
{
    if (fd_ < 0) return;
    // Only what still waits in the device's output queue is discarded. With nothing waiting
    // there is nothing to flush; on a pseudo-terminal a flush would also drop what the other
    // end has been sent but not read yet.
    int waiting = 0;
    if (ioctl(fd_, TIOCOUTQ, &waiting) == 0 && waiting == 0) return;
    tcflush(fd_, TCOFLUSH);
}

void Port::SendChar(int c)
{
    // Only the low eight bits are sent: 0x141 goes out as 0x41.
    const unsigned char b = static_cast<unsigned char>(c & 0xFF);
    SendString(QByteArray(reinterpret_cast<const char *>(&b), 1));
}

void Port::SendString(const QByteArray &bytes)
{
    if (fd_ < 0) return;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The device may take only a part: of 10 bytes with 6 taken, the loop goes on with the
        // last 4.
        ssize_t n = ::write(fd_, p, std::size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full queue is waited out here instead of retrying in a tight loop, so the call can
            // block while the other end holds output back.
            tcdrain(fd_);
        } else {
            lastError_ = QString::fromLocal8Bit(std::strerror(errno));
            // The bytes not yet written are given up.
            return;
        }
    }
}

void Port::FlushOutputBuffer()
{
    if (fd_ >= 0) tcdrain(fd_);
}

int Port::InputCount() const
{
    if (fd_ < 0) return 0;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0) return 0;
    return n;
}

QByteArray Port::ReadString()
{
    QByteArray out;
    if (fd_ < 0) return out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            // A block that is not full is taken as the end of the waiting input; a full one may
            // have more behind it, so the loop reads again.
            if (std::size_t(n) < sizeof buf) break;
        } else {
            break;
        }
    }
    return out;
}

bool Port::Update()
{
    // Refreshes the stored list only; SetActive makes its own look-up and does not depend on it.
    devices_ = PortTable::devices();
    return true;
}

} // namespace serial
