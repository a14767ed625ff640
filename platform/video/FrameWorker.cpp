/*
 * Hands frames from a sending thread to one background thread through a deque guarded by a single
 * mutex. push() appends and wakes run(), which takes the front frame and calls the handler with
 * the mutex released, so senders can queue meanwhile. Afterwards run() signals room to a blocked
 * push() and, once the queue is empty, idleness to waitIdle(). start() has to come before push(),
 * which refuses frames while there is no thread.
 */
#include "video/FrameWorker.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

namespace video {

FrameWorker::FrameWorker(Handler handler) : handler_(std::move(handler)) {}

FrameWorker::~FrameWorker() { stop(); }

void FrameWorker::setQueueSize(int frames) { queueSize_.store(frames < 1 ? 1 : frames); }

void FrameWorker::start()
{
    std::lock_guard g(m_);
    if (thread_.joinable()) return;
    stopping_ = false;
    running_.store(true);
    thread_ = std::thread([this] { run(); });
}

void FrameWorker::stop()
{
    {
        std::lock_guard g(m_);
        if (!thread_.joinable()) return;
        stopping_ = true;
    }
    cv_.notify_all();
    room_.notify_all();
    thread_.join();
    std::lock_guard g(m_);
    // run() leaves its loop as soon as it sees stopping_, without draining, so frames can still be
    // here after the join.
    queue_.clear();
    busy_ = false;
    running_.store(false);
    idle_.notify_all();
}

bool FrameWorker::push(const FramePtr &frame)
{
    std::unique_lock g(m_);
    if (!thread_.joinable() || stopping_) return false;
    pushed_.fetch_add(1);
    auto held = [this] { return int(queue_.size()) + (busy_ ? 1 : 0); };
    if (held() >= queueSize_.load()) {
        if (drop_.load()) {
            dropped_.fetch_add(1);
            return false;
        }
        room_.wait(g, [&] { return stopping_ || held() < queueSize_.load(); });
        if (stopping_) {
            dropped_.fetch_add(1);
            return false;
        }
    }
    queue_.push_back(frame);
    g.unlock();
    cv_.notify_one();
    return true;
}

bool FrameWorker::waitIdle(int timeoutMs)
{
    std::unique_lock g(m_);
    return idle_.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return queue_.empty() && !busy_; });
}

void FrameWorker::run()
{
    if (priority_ != ThreadPriority::Normal) {
        sched_param sp{};
        const int policy = SCHED_RR;
        const int top = sched_get_priority_max(policy);
        // High is the midpoint of the policy's range: limits of 1 and 99 give 50.
        sp.sched_priority = priority_ == ThreadPriority::TimeCritical ? top : (top + sched_get_priority_min(policy)) / 2;
        granted_.store(pthread_setschedparam(pthread_self(), policy, &sp) == 0);
    }
    std::unique_lock g(m_);
    for (;;) {
        cv_.wait(g, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        FramePtr f = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        g.unlock();
        handler_(f);
        // Released before busy_ clears, so the worker keeps no reference once waitIdle() reports
        // true.
        f.reset();
        handled_.fetch_add(1);
        g.lock();
        busy_ = false;
        room_.notify_one();
        if (queue_.empty()) idle_.notify_all();
    }
}

} // namespace video
