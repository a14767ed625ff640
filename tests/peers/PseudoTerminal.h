#pragma once
// A pseudo-terminal for tests: the program under test opens the slave path through the port
// table, the peer works on the master side.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace peers {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    int masterFd() const { return master_; }
    QString slavePath() const { return slavePath_; }
    // The line speed the program set on its side (read from the slave's settings).
    int slaveBaud() const;
    QByteArray readAvailable();                 // what the program sent, non-blocking
    // To the program; the bytes written. A full line is waited for, at most `tries` writes
    // (every one when negative); what does not fit then is dropped.
    qsizetype write(const QByteArray &bytes, int tries = -1);
    qsizetype writeSome(const QByteArray &bytes) { return write(bytes, 1); }   // what fits now
private:
    int master_ = -1;
    int slaveKeep_ = -1;   // keeps the slave side open so the line settings persist
    QString slavePath_;
};

// Writes a port table file and points STATION_PORTS at it for the object's lifetime.
class PortTableFile {
public:
    struct Entry { int com; QString path; QString description; };
    explicit PortTableFile(const std::vector<Entry> &entries);
    ~PortTableFile();
    QString path() const { return path_; }
private:
    QTemporaryDir dir_;
    QString path_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

} // namespace peers
