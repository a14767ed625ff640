#pragma once
// A simulated read/write head with one tag of 130 bytes, on a pseudo-terminal. It answers
// the read command "L" and the write command "P" (letter, six-digit address, six-digit
// count, "1R", block check) with ACK; after a read command a lone STX gets the data of the
// range followed by its block check; after a write command the data telegram (STX, data,
// block check over both) is stored from the command's address and acknowledged. A bad block
// check or an unknown telegram gets NAK. Every data byte of a data telegram is stored, also
// past the command's count, as a careless head would. Runs on a thread of its own.
#include "peers/PseudoTerminal.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace peers {

class SimHead {
public:
    enum class Fault {
        None,
        Silent,          // no reply at all
        Nak,             // NAK in place of every reply
        WrongFirstByte,  // acknowledgements start with '?' instead of ACK
        BadBlockCheck,   // read data with a wrong block check
        ShortReply,      // read data of the first 100 bytes only (with their block check)
        LateReply,       // every reply comes LateReplyMs after the telegram
        SurplusData,     // read data followed by three more bytes (block check over all)
    };
    static constexpr int LateReplyMs = 1500;
    static constexpr int TagSize = 130;

    SimHead();
    ~SimHead();
    SimHead(const SimHead &) = delete;
    SimHead &operator=(const SimHead &) = delete;

    QString slavePath() const { return pty_.slavePath(); }
    PseudoTerminal &pty() { return pty_; }

    // The tag. A new head holds a formatted tag: 130 blanks with "ZENK" at 124.
    QByteArray memory() const;
    void setMemory(const QByteArray &bytes);   // cut or filled with zero bytes to 130
    void setUnformatted();                     // 130 zero bytes
    QByteArray field(int address, int length) const { return memory().mid(address, length); }

    // A fault for every telegram after the first `after` ones counted from now. Telegrams
    // that a fault hits change nothing on the tag (a late reply still does).
    void setFault(Fault fault, int after = 0);

    // Every telegram received, in order, as its bytes.
    std::vector<QByteArray> telegrams() const;
    void clearLog();
    bool waitForTelegrams(std::size_t count, int timeoutMs = 5000) const;

private:
    void run();
    bool complete(const QByteArray &bytes) const;
    void handle(const QByteArray &telegram);
    void reply(const QByteArray &bytes, bool late);

    PseudoTerminal pty_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    QByteArray memory_;
    std::vector<QByteArray> telegrams_;
    Fault fault_ = Fault::None;
    int faultAfter_ = 0;
    enum class Pending { None, Read, Write } pending_ = Pending::None;
    int pendingAddress_ = 0, pendingCount_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace peers
