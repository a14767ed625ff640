/*
 * Plays a device that holds a fixed-size memory and serves it over a pseudo-terminal. A thread
 * gathers bytes into telegrams, ended by their form or by silence, and handle() logs each one,
 * updates the state under the mutex and replies after releasing it. A transfer takes two
 * telegrams: an 'L' (read) or 'P' (write) command, remembered in pending_, then one starting with
 * STX that asks for or brings the data. A fault set by the test alters the answer and may also
 * keep the state from changing.
 */
#include "SimHead.h"

#include <chrono>
#include <poll.h>

namespace peers {

namespace {

constexpr char STX = 0x02, ACK = 0x06, NAK = 0x15;
constexpr int CommandSize = 16;    // letter, 12 digits, "1R", block check
constexpr int IdleEndMs = 30;      // a telegram of unknown length ends after this much silence

// XOR of all bytes, so a block followed by its own check gives 0: 0x31 and 0x32 give 0x03, and
// adding that 0x03 gives 0. Received telegrams are tested this way.
char blockCheck(const QByteArray &bytes)
{
    unsigned char x = 0;
    for (char c : bytes) x ^= static_cast<unsigned char>(c);
    return char(x);
}

QByteArray formattedTag()
{
    QByteArray m(SimHead::TagSize, ' ');
    m.replace(124, 4, "ZENK");
    return m;
}

bool digitsOnly(const QByteArray &b)
{
    for (char c : b)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

SimHead::SimHead() : memory_(formattedTag())
{
    thread_ = std::thread([this] { run(); });
}

SimHead::~SimHead()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

QByteArray SimHead::memory() const
{
    std::lock_guard lock(mutex_);
    return memory_;
}

void SimHead::setMemory(const QByteArray &bytes)
{
    std::lock_guard lock(mutex_);
    // Cuts or pads with zero bytes to exactly TagSize, the length that the address checks in
    // handle() count on.
    memory_ = bytes.left(TagSize);
    memory_.append(QByteArray(TagSize - memory_.size(), '\0'));
}

void SimHead::setUnformatted() { setMemory(QByteArray(TagSize, '\0')); }

void SimHead::setFault(Fault fault, int after)
{
    std::lock_guard lock(mutex_);
    fault_ = fault;
    // Stored as a position in the log: with 3 telegrams logged and after = 1 it is 4, so the fifth
    // is the first one affected. The fault then stays on until it is set anew.
    faultAfter_ = int(telegrams_.size()) + after;
}

std::vector<QByteArray> SimHead::telegrams() const
{
    std::lock_guard lock(mutex_);
    return telegrams_;
}

void SimHead::clearLog()
{
    std::lock_guard lock(mutex_);
    // Moves the position along with the emptied log, so a fault still to come keeps its distance:
    // 4 becomes 1 when 3 telegrams are dropped.
    faultAfter_ -= int(telegrams_.size());
    telegrams_.clear();
}

bool SimHead::waitForTelegrams(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return telegrams_.size() >= count; });
}

// Whether the bytes so far make a whole telegram without waiting for silence.
bool SimHead::complete(const QByteArray &b) const
{
    if (b.isEmpty()) return false;
    if (b[0] == 'P' || b[0] == 'L') return b.size() >= CommandSize;
    // Takes the mutex itself, so it must not be called with the lock held; run() calls it before
    // handle() for that reason.
    std::lock_guard lock(mutex_);
    if (b[0] == STX && pending_ == Pending::Read) return true;
    // STX, the announced data and the check make count + 2 bytes. If the check is wrong, the
    // telegram does not end here but after the silence, and handle() then refuses it.
    if (b[0] == STX && pending_ == Pending::Write)
        return b.size() == pendingCount_ + 2 && blockCheck(b) == 0;
    return false;
}

void SimHead::run()
{
    QByteArray pending;
    auto last = std::chrono::steady_clock::now();
    while (!stop_) {
        pollfd p{pty_.masterFd(), POLLIN, 0};
        if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            const QByteArray bytes = pty_.readAvailable();
            if (!bytes.isEmpty()) last = std::chrono::steady_clock::now();
            // Going byte by byte splits telegrams that arrive in one read and lets each handle()
            // set pending_ before the next is judged.
            for (char c : bytes) {
                pending += c;
                if (complete(pending)) {
                    handle(pending);
                    pending.clear();
                }
            }
        } else if (!pending.isEmpty() &&
                   std::chrono::steady_clock::now() - last > std::chrono::milliseconds(IdleEndMs)) {
            // Silence closes a cut-off telegram, so a 'P' command of only 10 bytes is refused
            // instead of swallowing the start of the next one.
            handle(pending);
            pending.clear();
        }
    }
}

void SimHead::handle(const QByteArray &t)
{
    QByteArray answer;
    bool late = false, silent = false;
    {
        std::lock_guard lock(mutex_);
        telegrams_.push_back(t);
        changed_.notify_all();
        const Fault fault = int(telegrams_.size()) > faultAfter_ ? fault_ : Fault::None;
        late = fault == Fault::LateReply;
        silent = fault == Fault::Silent;
        const bool refused = silent || fault == Fault::Nak || fault == Fault::WrongFirstByte;
        const QByteArray ack = fault == Fault::Nak ? QByteArray(1, NAK)
                               : fault == Fault::WrongFirstByte ? QByteArray(1, '?') : QByteArray(1, ACK);
        const Pending before = pending_;
        // An accepted command holds for the very next telegram only; anything else in between
        // cancels it.
        pending_ = Pending::None;

        if ((t[0] == 'P' || t[0] == 'L') && t.size() == CommandSize) {
            const QByteArray address = t.mid(1, 6), count = t.mid(7, 6);
            // The fields are letter, six digits of address, six of count, "1R" and the check: 1 +
            // 6 + 6 + 2 + 1 = 16 bytes. Testing for digits matters because toInt alone would
            // accept a sign.
            const bool valid = blockCheck(t) == 0 && digitsOnly(address) && digitsOnly(count) &&
                               t.mid(13, 2) == "1R" && address.toInt() + count.toInt() <= TagSize;
            if (!valid) {
                answer = QByteArray(1, NAK);
            } else {
                // A refused command leaves nothing pending, so an STX telegram sent after it gets
                // NAK.
                if (!refused) {
                    pending_ = t[0] == 'L' ? Pending::Read : Pending::Write;
                    pendingAddress_ = address.toInt();
                    pendingCount_ = count.toInt();
                }
                answer = ack;
            }
        } else if (t[0] == STX && before == Pending::Read && t.size() == 1) {
            QByteArray data = memory_.mid(pendingAddress_, pendingCount_);
            // Length faults come before the check is computed, so a short or surplus reply still
            // carries a matching check and only its length is wrong.
            if (fault == Fault::ShortReply) data = data.left(100);
            if (fault == Fault::SurplusData) data += "XYZ";
            char check = blockCheck(data);
            if (fault == Fault::BadBlockCheck) check = char(check ^ 0x5A);
            answer = fault == Fault::Nak ? QByteArray(1, NAK) : data + check;
        } else if (t[0] == STX && before == Pending::Write && t.size() >= 2) {
            if (blockCheck(t) != 0) {
                answer = QByteArray(1, NAK);
            } else {
                if (!refused) {
                    // Drops the STX and the check, then cuts the data at the end of memory; equal
                    // lengths in replace() keep memory_ at TagSize.
                    const QByteArray data = t.mid(1, t.size() - 2);
                    memory_.replace(pendingAddress_, std::min<qsizetype>(data.size(), TagSize - pendingAddress_),
                                    data.left(TagSize - pendingAddress_));
                }
                answer = ack;
            }
        } else {
            answer = QByteArray(1, NAK);
        }
    }
    // Sent without the lock, so tests can still read the memory and log during a late reply.
    if (!silent) reply(answer, late);
}

void SimHead::reply(const QByteArray &bytes, bool late)
{
    if (late) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(LateReplyMs);
        while (!stop_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // When the object is being destroyed, the late answer is dropped.
        if (stop_) return;
    }
    pty_.write(bytes);
}

} // namespace peers
