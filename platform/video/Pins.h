#pragma once
// Links between video components. A component's output pin delivers each frame to every
// input pin connected to it, on the thread that sends. Inputs can be disconnected and
// connected at any time while frames flow: once disconnect() returns, no frame is being
// delivered to that input and none will be until it is connected again.
#include "video/Frame.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace video {

class InputPin;

// Receives frames from an input pin.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void receive(const FramePtr &frame) = 0;
};

class OutputPin {
public:
    OutputPin() = default;
    ~OutputPin();
    OutputPin(const OutputPin &) = delete;
    OutputPin &operator=(const OutputPin &) = delete;

    // Delivers to every connected input, one after the other. Must not be called from
    // inside a delivery of the same pin.
    void send(const FramePtr &frame);
    size_t sinkCount() const;
    uint64_t framesSent() const { return sent_.load(); }

private:
    friend class InputPin;
    mutable std::mutex deliver_;        // held while a frame is delivered and while links change
    std::vector<InputPin *> sinks_;
    std::atomic<uint64_t> sent_{0};
};

class InputPin {
public:
    explicit InputPin(FrameSink *owner) : owner_(owner) {}
    ~InputPin();
    InputPin(const InputPin &) = delete;
    InputPin &operator=(const InputPin &) = delete;

    // Connects to a source (leaving the previous one first).
    void connect(OutputPin &source);
    void disconnect();
    bool isConnected() const;
    OutputPin *source() const;
    uint64_t framesReceived() const { return received_.load(); }

private:
    friend class OutputPin;
    FrameSink *owner_;
    OutputPin *source_ = nullptr;       // guarded by the global link lock
    std::atomic<uint64_t> received_{0};
};

} // namespace video
