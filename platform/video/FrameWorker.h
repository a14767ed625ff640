#pragma once
// A worker thread that handles frames one at a time from a bounded queue. The queue size
// counts every frame the worker holds, the one being handled included: with size 1 a frame
// that arrives while one is being handled is dropped (or, without dropping, the sender
// waits for room).
#include "video/Frame.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace video {

enum class ThreadPriority { Normal, High, TimeCritical };

class FrameWorker {
public:
    using Handler = std::function<void(const FramePtr &)>;
    explicit FrameWorker(Handler handler);
    ~FrameWorker();   // stops and joins
    FrameWorker(const FrameWorker &) = delete;
    FrameWorker &operator=(const FrameWorker &) = delete;

    void setQueueSize(int frames);              // 1 or more
    int queueSize() const { return queueSize_.load(); }
    void setDropWhenFull(bool drop) { drop_.store(drop); }
    bool dropWhenFull() const { return drop_.load(); }
    // Asked of the system when the thread starts; a refusal leaves the normal priority.
    void setPriority(ThreadPriority p) { priority_ = p; }

    void start();
    // Stops and joins the thread; frames still waiting are discarded. Must not be called
    // from the worker itself.
    void stop();
    bool isRunning() const { return running_.load(); }

    // From the sending thread. False when the frame was dropped (full, or not running).
    bool push(const FramePtr &frame);

    // Waits until nothing is queued or being handled (tests, benchmarks). False on time-out.
    bool waitIdle(int timeoutMs);

    uint64_t framesPushed() const { return pushed_.load(); }
    uint64_t framesHandled() const { return handled_.load(); }
    uint64_t framesDropped() const { return dropped_.load(); }
    bool priorityGranted() const { return granted_.load(); }

private:
    void run();

    Handler handler_;
    std::atomic<int> queueSize_{1};
    std::atomic<bool> drop_{true};
    ThreadPriority priority_ = ThreadPriority::Normal;
    std::mutex m_;
    std::condition_variable cv_, room_, idle_;
    std::deque<FramePtr> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> granted_{false};
    std::atomic<uint64_t> pushed_{0}, handled_{0}, dropped_{0};
};

} // namespace video
