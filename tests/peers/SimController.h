#pragma once
// A simulated controller of the measuring machine on a pseudo-terminal, of either generation.
// Older: ASCII commands ending in CR, answered with a text and CR, only while the line runs
// at the controller's own baud rate (4800 at power-on; "SB1/2/3" change it after the answer).
// Newer: single letters ("l" probe / lamp off, "L" lamp on, "0".."2" baud, "Z" homing,
// "z" referencing state, "X"/"Y" positions). Runs on a thread of its own and logs every byte
// it receives with the line speed the program had set at that moment.
#include "peers/PseudoTerminal.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace peers {

class SimController {
public:
    enum class Generation { Older, Newer };
    struct ByteSeen {
        char byte;
        int baud;   // the program's line speed when the byte arrived
    };

    explicit SimController(Generation generation);
    ~SimController();
    SimController(const SimController &) = delete;
    SimController &operator=(const SimController &) = delete;

    QString slavePath() const { return pty_.slavePath(); }
    PseudoTerminal &pty() { return pty_; }
    Generation generation() const { return generation_; }

    // What arrived, in order.
    std::vector<ByteSeen> log() const;
    QByteArray received() const;
    // The older controller's commands (each with its CR) or the newer one's letters, in order.
    std::vector<QByteArray> commands() const;
    void clearLog();
    // Waits (up to timeoutMs) until `count` commands have been received in all.
    bool waitForCommands(std::size_t count, int timeoutMs = 5000) const;

    // State.
    void setReferencing(char state);          // 'N', 'D' or 'L'
    char referencing() const;
    // TEZ / "z" queries answered with the old state after SZD / SZL before it moves on.
    void setReferencingSteps(int queries);
    void setPositions(double d, double l);    // axis counts, as the replies give them
    void setVersionText(const QByteArray &text);   // older controller's "LSW" reply
    void setPonValue(int value);
    void setOwnBaud(int baud);                // older controller's current speed
    int ownBaud() const;
    bool lampOn() const;
    QByteArray lampLevel() const;             // argument of the last "PW1"
    // A fixed reply (without terminator) to a command text without its CR ("TPD") or to a
    // letter ("X"); replaces the built-in answer.
    void setAnswer(const QByteArray &command, const QByteArray &reply);
    void clearAnswers();
    // Terminator of the older controller's replies ("\r" by default, "\r\n" allowed).
    void setLineEnd(const QByteArray &end);

    // Faults.
    void setSilent(bool on);                  // answers nothing
    void setGarbled(bool on);                 // replies become noise (terminator kept)
    // Replies in two writes with a gap; a negative gap: the second half never comes.
    void setInPieces(bool on, int gapMs = 30);
    void setLateReply(int delayMs);           // waits this long before answering (0: at once)
    // Answers the next command with a steady stream of bytes that never holds a CR or LF (a
    // wrong device or speed on the line) and keeps streaming until the switch is turned off:
    // about 4 KB a second, or with `flood` as fast as the line takes them.
    void setStreaming(bool on, bool flood = false);
    // Replies go out one byte at a time, this many milliseconds apart (0: whole).
    void setTrickle(int msPerByte);
    bool streaming() const;                   // the stream is flowing

private:
    void run();
    void onByte(char c, int baud);
    QByteArray answerOlder(const QByteArray &command);
    QByteArray answerNewer(char letter);
    QByteArray positionText(double value, bool older, char axis) const;
    void reply(QByteArray text, const QByteArray &terminator);
    void advanceReferencing();

    PseudoTerminal pty_;
    const Generation generation_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ByteSeen> log_;
    std::vector<QByteArray> commands_;
    QByteArray pending_;
    bool pendingAtWrongBaud_ = false;
    char referencing_ = 'N';
    int referencingSteps_ = 1;
    int referencingLeft_ = -1;     // queries before the state moves on, -1: not homing
    char referencingTarget_ = 'N';
    double posD_ = 0, posL_ = 0;
    QByteArray version_ = "VelmorCNC 1.21 05/2022";
    int pon_ = 16;
    int ownBaud_ = 4800;
    bool lamp_ = false;
    QByteArray lampLevel_;
    std::map<QByteArray, QByteArray> answers_;
    QByteArray lineEnd_ = "\r";
    bool silent_ = false, garbled_ = false, pieces_ = false;
    bool streamOnAnswer_ = false;
    std::atomic<bool> streamFlowing_{false};
    std::atomic<bool> flood_{false};
    int gapMs_ = 30, lateMs_ = 0, trickleMs_ = 0;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace peers
