#pragma once
// What the fuzz harnesses share: their registration (each harness file names one entry that
// libFuzzer's main calls in the fuzz build, and that the regression test of the ordinary suite
// replays over the kept inputs), cutting an input into parts, the application object, a
// scratch folder and a serial peer on a pseudo-terminal that answers from the input.
#include "peers/PseudoTerminal.h"
#include "serial/SerialPort.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

using Entry = int (*)(const std::uint8_t *data, std::size_t size);

struct Target {
    const char *name;   // also the folder of its seeds and regression inputs
    Entry run;
};

// Every harness linked into this program, in link order.
std::vector<Target> &Targets();

struct Registration {
    Registration(const char *name, Entry run) { Targets().push_back({name, run}); }
};

// STATION_FUZZ_TARGET(name) { ... return 0; } defines the harness `name` with the parameters
// `data` and `size`.
#define STATION_FUZZ_TARGET(name)                                                                                  \
    static int name##_entry(const std::uint8_t *data, std::size_t size);                                          \
    static const ::fuzz::Registration name##_registration(#name, name##_entry);                                   \
    static int name##_entry(const std::uint8_t *data, std::size_t size)

// The one QApplication of the process (offscreen unless a platform is set), made on first need.
void EnsureApplication();

// A folder of this process for the files a harness writes, removed when the process ends.
QString ScratchDir();
QString ScratchPath(const QString &name);
void WriteFile(const QString &path, const QByteArray &bytes);

// Reads an input front to back; past its end every read gives zeros and empty texts.
class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte();
    std::uint32_t u32();                     // four bytes, little-endian
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // The next n bytes (fewer at the end).
    QByteArray take(std::size_t n);
    // A length byte, then that many bytes.
    QByteArray chunk() { return take(byte()); }
    // The bytes up to the next "\0\0" (the separator is consumed) or the end.
    QByteArray part();
    QByteArray rest();
private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A port of the program (COM1 in the port table) on a pseudo-terminal; the harness plays the
// peer by feeding chunks from inside the program's pauses. What the program sends is dropped.
class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    serial::Port &port() { return port_; }
    // Writes the bytes to the program and waits until its side can read them all (nothing
    // for none, so that an empty read costs the program's read alone).
    void feed(const QByteArray &bytes);
    // Drops what the program sent and what it has not read.
    void drain();

private:
    peers::PseudoTerminal pty_;
    peers::PortTableFile table_;
    serial::Port port_;
};

} // namespace fuzz
