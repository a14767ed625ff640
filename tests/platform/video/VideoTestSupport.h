/*
 * Stores the frames a video pin delivers and lets a test wait for them from another thread. Frames
 * are kept under a mutex, and each arrival wakes the waiters. For results that depend on GUI
 * events there is a second kind of wait, which keeps the event loop running.
 */
#pragma once
// Helpers of the video layer tests: a sink that keeps what it received, and waiting.
#include "video/Pins.h"

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace videotest {

class Collector : public video::FrameSink {
public:
    Collector() : input(this) {}
    // Disconnecting comes first, while the mutex and the list that receive uses still exist.
    ~Collector() override { input.disconnect(); }
    void receive(const video::FramePtr &f) override
    {
        std::lock_guard g(m);
        frames.push_back(f);
        cv.notify_all();
    }
    size_t count()
    {
        std::lock_guard g(m);
        return frames.size();
    }
    video::FramePtr last()
    {
        std::lock_guard g(m);
        return frames.empty() ? nullptr : frames.back();
    }
    bool waitFor(size_t n, int ms = 5000)
    {
        std::unique_lock g(m);
        // The lock is released while waiting, so receive can add frames. Frames that came before
        // the call count too; a time-out gives false.
        return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return frames.size() >= n; });
    }
    video::InputPin input;
    std::mutex m;
    std::condition_variable cv;
    std::vector<video::FramePtr> frames;
};

// Runs the GUI event loop until the condition holds (or the time-out passes).
inline bool processUntil(const std::function<bool()> &done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline QApplication *ensureApp()
{
    // Static, because QApplication keeps using argc and argv after this function returns.
    static int argc = 1;
    static char arg0[] = "video_test";
    static char *argv[] = {arg0, nullptr};
    if (!qApp) new QApplication(argc, argv);
    return static_cast<QApplication *>(qApp);
}

inline video::MutableFramePtr solidFrame(int w, int h, uint32_t v)
{
    auto f = std::make_shared<video::Frame>(w, h);
    f->fill(v);
    return f;
}

} // namespace videotest
