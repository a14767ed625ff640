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
    void write(const QByteArray &bytes);        // to the program
    void writeSome(const QByteArray &bytes);    // what fits now; the rest is dropped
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
