/*
 * Plays a controller that answers commands over a pseudo-terminal, in one of two protocols fixed
 * at construction. One thread reads the line and hands each byte to onByte, which logs it, updates
 * the simulated state and picks the answer under the mutex, then sends it through reply with the
 * mutex released. The setters change the same state from the test's thread, so they act on later
 * commands, while a reply already being sent keeps the settings it started with. Homing has no
 * clock: it moves on only when its state is queried.
 */
#include "SimController.h"

#include <chrono>
#include <poll.h>

namespace peers {

namespace {

// Noise in place of a reply: high bytes only, never a CR, LF or blank.
QByteArray noise(const QByteArray &text)
{
    QByteArray out = text;
    // Setting the top bit puts each byte at 0x80 or above: 'O' (0x4F) becomes 0x6A, then 0xEA. The
    // length stays the same.
    for (char &c : out) c = char((static_cast<unsigned char>(c) ^ 0x25u) | 0x80u);
    return out;
}

} // namespace

SimController::SimController(Generation generation) : generation_(generation)
{
    // Started in the body, when all the members that run() uses have been initialised.
    thread_ = std::thread([this] { run(); });
}

SimController::~SimController()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void SimController::run()
{
    while (!stop_) {
        // About 4 KB a second while streaming, as a fast line would deliver them; a flood fills
        // whatever room the line has.
        if (streamFlowing_) pty_.writeSome(flood_ ? QByteArray(4096, 'F') : QByteArray("ABCDEFGH"));
        pollfd p{pty_.masterFd(), POLLIN, 0};
        // This wait paces the stream: 8 bytes every 2 ms make about 4000 a second. Since writeSome
        // drops what does not fit, a full line does not keep the thread from reading commands.
        if (::poll(&p, 1, 2) <= 0 || !(p.revents & POLLIN)) continue;
        const QByteArray bytes = pty_.readAvailable();
        // Read once per batch, after the bytes, so all of them are logged with the speed set at
        // this moment.
        const int baud = pty_.slaveBaud();
        for (char c : bytes) {
            if (stop_) return;
            onByte(c, baud);
        }
    }
}

void SimController::onByte(char c, int baud)
{
    QByteArray text, terminator;
    bool answer = false;
    {
        // The lock must end before reply(), which takes the same non-recursive mutex and may sleep
        // for long.
        std::lock_guard lock(mutex_);
        log_.push_back({c, baud});
        if (generation_ == Generation::Newer) {
            commands_.push_back(QByteArray(1, c));
            // Runs even when the controller is silent, so an unanswered 'L' still turns the lamp
            // on.
            text = answerNewer(c);
            terminator = (c == 'X' || c == 'Y') ? QByteArray("\r") : QByteArray();
            answer = !silent_;
        } else {
            pending_ += c;
            // One byte at another speed spoils the whole command; the mark holds until the next
            // CR.
            if (baud != ownBaud_) pendingAtWrongBaud_ = true;
            if (c == '\r') {
                const QByteArray command = pending_;
                const bool wrongBaud = pendingAtWrongBaud_;
                commands_.push_back(command);
                pending_.clear();
                pendingAtWrongBaud_ = false;
                // Taken first because answerOlder may change the speed. With "SB3" sent at 4800,
                // ownBaud_ becomes 19200, yet baud still equals the old 4800 and the "OK" goes
                // out; the next command must come at 19200.
                const int before = ownBaud_;
                // Bytes at another speed are noise: the command is not understood.
                text = wrongBaud ? QByteArray("ERR") : answerOlder(command.left(command.size() - 1));
                terminator = lineEnd_;
                // The answer goes out at the speed the command came in.
                answer = !silent_ && baud == before;
            }
        }
        // The stream takes the place of the answer, and run() sends it from its next pass. A
        // command that would get no answer, being silenced or at the wrong speed, does not start
        // it.
        if (answer && streamOnAnswer_) {
            streamFlowing_ = true;
            answer = false;
        }
        // Waiters are woken before the reply is sent, so a test may see the command counted while
        // its answer is still on the way.
        changed_.notify_all();
    }
    if (answer) reply(text, terminator);
}

QByteArray SimController::answerOlder(const QByteArray &command)
{
    // A fixed answer is looked up by the whole command and replaces only the text; the state
    // changes below still happen. The built-in answers go by the first three characters.
    const auto fixed = answers_.find(command);
    const QByteArray code = command.left(3);
    QByteArray text = "OK";
    if (code == "LSW") text = version_;
    else if (code == "PON") text = QByteArray::number(pon_);
    else if (code == "TPD") text = positionText(posD_, true, 'D');
    else if (code == "TPL") text = positionText(posL_, true, 'L');
    else if (code == "TEZ") {
        // The reply takes the state as it was before this query moves homing on.
        text = QByteArray(1, referencing_);
        advanceReferencing();
    } else if (code == "SZD") {
        referencing_ = 'N';
        referencingTarget_ = 'D';
        referencingLeft_ = referencingSteps_;
    } else if (code == "SZL") {
        // A second start while L is homing changes nothing.
        if (referencing_ == 'D' && referencingLeft_ < 0) {
            referencingTarget_ = 'L';
            referencingLeft_ = referencingSteps_;
        }
    } else if (code == "SB1" || code == "SB2" || code == "SB3") {
        // Answered at the old speed; the new one holds from the next command.
        ownBaud_ = code == "SB1" ? 4800 : code == "SB2" ? 9600 : 19200;
    } else if (code == "PW1") {
        // "PW150" stores "50" and lights the lamp; "PW10" stores "0" and turns it off, as does an
        // argument that is not a number.
        lampLevel_ = command.mid(3);
        lamp_ = lampLevel_.toInt() > 0;
    } else if (code == "PW2" || code == "CNC") {
    } else {
        text = "ERR";
    }
    return fixed != answers_.end() ? fixed->second : text;
}

QByteArray SimController::answerNewer(char letter)
{
    const auto fixed = answers_.find(QByteArray(1, letter));
    QByteArray text(1, letter);
    switch (letter) {
    case 'l': lamp_ = false; break;
    case 'L': lamp_ = true; break;
    case 'Z':
        referencing_ = 'N';
        referencingTarget_ = 'D';
        referencingLeft_ = referencingSteps_;
        break;
    case 'z':
        // Unhomed answers "n", D homed "x" and L homed "y"; as with "TEZ", the query moves homing
        // on only afterwards.
        text = referencing_ == 'L' ? "y" : referencing_ == 'D' ? "x" : "n";
        advanceReferencing();
        break;
    case 'X': text = positionText(posD_, false, 'X'); break;
    case 'Y': text = positionText(posL_, false, 'Y'); break;
    default: break;
    }
    return fixed != answers_.end() ? fixed->second : text;
}

// Older: "POS D 12.5"; newer: "X=12.500" (the station drops the first two characters and
// the points, which gives thousandths).
QByteArray SimController::positionText(double value, bool older, char axis) const
{
    // The older form keeps up to twelve significant digits, so 12.3456 stays as it is; the newer
    // one rounds it to 12.346.
    if (older) return QByteArray("POS ") + axis + ' ' + QByteArray::number(value, 'g', 12);
    return QByteArray(1, axis) + '=' + QByteArray::number(value, 'f', 3);
}

void SimController::advanceReferencing()
{
    // Called once per query, after its reply was chosen. With two steps, the first two queries
    // still report the old state and the third the new one. Zero steps act like one, since the
    // first query has already taken the old state.
    if (referencingLeft_ < 0) return;
    if (referencingLeft_ > 0) --referencingLeft_;
    if (referencingLeft_ > 0) return;
    referencing_ = referencingTarget_;
    // The newer controller homes both axes after one "Z".
    if (generation_ == Generation::Newer && referencing_ == 'D') {
        // With one step, three queries after "Z" answer "n", "x" and "y". The older controller
        // stops at D with -1, the condition under which "SZL" is accepted.
        referencingTarget_ = 'L';
        referencingLeft_ = referencingSteps_;
    } else {
        referencingLeft_ = -1;
    }
}

void SimController::reply(QByteArray text, const QByteArray &terminator)
{
    bool garbled, pieces;
    int gap, late, trickle;
    {
        // Copies the settings so that the delays below run without the lock and setters are not
        // held up.
        std::lock_guard lock(mutex_);
        garbled = garbled_;
        pieces = pieces_;
        gap = gapMs_;
        late = lateMs_;
        trickle = trickleMs_;
    }
    auto wait = [this](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Sleeps in 1 ms slices so that the destructor can cut a long delay short.
        while (!stop_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    if (late > 0) wait(late);
    if (garbled) text = noise(text);
    const QByteArray all = text + terminator;
    // Trickling wins over sending in pieces when both are set.
    if (trickle > 0) {
        for (qsizetype i = 0; i < all.size() && !stop_; ++i) {
            if (i > 0) wait(trickle);
            pty_.write(all.mid(i, 1));
        }
    } else if (pieces && all.size() >= 2) {
        // The first half is the smaller one: "OK" with CR goes out as "O", then "K" and the CR. A
        // one-byte reply is sent whole.
        pty_.write(all.left(all.size() / 2));
        if (gap < 0) return;
        wait(gap);
        pty_.write(all.mid(all.size() / 2));
    } else if (!all.isEmpty()) {
        pty_.write(all);
    }
}

std::vector<SimController::ByteSeen> SimController::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

QByteArray SimController::received() const
{
    std::lock_guard lock(mutex_);
    QByteArray out;
    for (const ByteSeen &b : log_) out += b.byte;
    return out;
}

std::vector<QByteArray> SimController::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void SimController::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
    commands_.clear();
}

bool SimController::waitForCommands(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // Counts commands since the last clearLog(), including those that came before this call.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return commands_.size() >= count; });
}

void SimController::setReferencing(char state)
{
    std::lock_guard lock(mutex_);
    referencing_ = state;
    // Cancels a homing run in progress, so later queries leave the given state alone.
    referencingLeft_ = -1;
}

char SimController::referencing() const
{
    std::lock_guard lock(mutex_);
    return referencing_;
}

void SimController::setReferencingSteps(int queries)
{
    std::lock_guard lock(mutex_);
    // Taken up at the next start of a homing stage; a count already running is not changed.
    referencingSteps_ = queries;
}

void SimController::setPositions(double d, double l)
{
    std::lock_guard lock(mutex_);
    posD_ = d;
    posL_ = l;
}

void SimController::setVersionText(const QByteArray &text)
{
    std::lock_guard lock(mutex_);
    version_ = text;
}

void SimController::setPonValue(int value)
{
    std::lock_guard lock(mutex_);
    pon_ = value;
}

void SimController::setOwnBaud(int baud)
{
    std::lock_guard lock(mutex_);
    ownBaud_ = baud;
}

int SimController::ownBaud() const
{
    std::lock_guard lock(mutex_);
    return ownBaud_;
}

bool SimController::lampOn() const
{
    std::lock_guard lock(mutex_);
    return lamp_;
}

QByteArray SimController::lampLevel() const
{
    std::lock_guard lock(mutex_);
    return lampLevel_;
}

void SimController::setAnswer(const QByteArray &command, const QByteArray &reply)
{
    std::lock_guard lock(mutex_);
    answers_[command] = reply;
}

void SimController::clearAnswers()
{
    std::lock_guard lock(mutex_);
    answers_.clear();
}

void SimController::setLineEnd(const QByteArray &end)
{
    std::lock_guard lock(mutex_);
    lineEnd_ = end;
}

void SimController::setSilent(bool on)
{
    std::lock_guard lock(mutex_);
    silent_ = on;
}

void SimController::setGarbled(bool on)
{
    std::lock_guard lock(mutex_);
    garbled_ = on;
}

void SimController::setInPieces(bool on, int gapMs)
{
    std::lock_guard lock(mutex_);
    pieces_ = on;
    gapMs_ = gapMs;
}

void SimController::setLateReply(int delayMs)
{
    std::lock_guard lock(mutex_);
    lateMs_ = delayMs;
}

void SimController::setStreaming(bool on, bool flood)
{
    std::lock_guard lock(mutex_);
    // Switching on only arms the stream for the next answer, while switching off stops it at once
    // and brings normal answers back. A change of flood_ also affects a stream already flowing.
    streamOnAnswer_ = on;
    flood_ = flood;
    if (!on) streamFlowing_ = false;
}

void SimController::setTrickle(int msPerByte)
{
    std::lock_guard lock(mutex_);
    trickleMs_ = msPerByte;
}

bool SimController::streaming() const { return streamFlowing_; }

} // namespace peers
