#pragma once
// A simulated CNC control receiving a program on a serial line, on a pseudo-terminal. It
// keeps every byte that arrives, in order, and reads the line settings that the sender set
// on its side. Runs on a thread of its own.
#include "peers/PseudoTerminal.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace peers {

class SimCnc {
public:
    // A Linux pseudo-terminal keeps the speed, stop bits and handshake the sender set, but
    // always reports eight data bits without parity; those two are the sender's to check.
    struct LineSettings {
        int baud = 0;
        int stopBits = 0;
        bool hardwareHandshake = false;
        bool operator==(const LineSettings &) const = default;
    };

    SimCnc();
    ~SimCnc();
    SimCnc(const SimCnc &) = delete;
    SimCnc &operator=(const SimCnc &) = delete;

    QString slavePath() const { return pty_.slavePath(); }
    LineSettings lineSettings() const;

    QByteArray received() const;
    void clear();
    // Waits until at least `count` bytes have come.
    bool waitForBytes(int count, int timeoutMs = 5000) const;
    // True when every byte has even parity over its eight bits, as a control reading seven
    // data bits and an even parity bit checks them.
    static bool EvenParityOk(const QByteArray &bytes);
    // The seven data bits of every byte.
    static QByteArray StripBit7(const QByteArray &bytes);

private:
    void run();
    PseudoTerminal pty_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    QByteArray received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace peers
