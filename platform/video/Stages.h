#pragma once
// The processing stages of a video chain. Each has one input (except the mixer, which has
// one per channel) and one output. A stage without a thread of its own works on the thread
// that delivers to it; a threaded stage hands the frame to its worker (queue of one frame,
// dropped when full) and sends from there.
#include "video/FrameWorker.h"
#include "video/Pins.h"

#include <QRect>
#include <functional>
#include <memory>
#include <mutex>

namespace video {

class AreaResizePlan;

// A component with one input and one output.
class Stage : public FrameSink {
public:
    Stage() : input_(this) {}
    ~Stage() override = default;
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    void connectInput(OutputPin &source) { input_.connect(source); }
    void disconnectInput() { input_.disconnect(); }
    InputPin &input() { return input_; }
    OutputPin &output() { return output_; }

protected:
    InputPin input_;
    OutputPin output_;
};

// Scales the frame to a set size, each output pixel the mean of the source area it covers. With the work area enabled, only that
// rectangle of the incoming frame is scaled. A frame that needs no change passes as it is.
class Resize : public Stage {
public:
    Resize();
    ~Resize() override;

    void setWidth(int w);
    void setHeight(int h);
    void setSize(int w, int h);
    int width() const;
    int height() const;
    void setWorkArea(const QRect &area);   // in incoming-frame pixels
    void setWorkAreaEnabled(bool on);
    QRect workArea() const;
    bool workAreaEnabled() const;
    // Own worker thread (queue of one frame, dropped when full).
    void setThreaded(bool on);
    bool threaded() const { return worker_ != nullptr; }
    FrameWorker *worker() { return worker_.get(); }

    void receive(const FramePtr &frame) override;
    // The scaled frame for the current settings (used by receive, and by tests).
    FramePtr process(const FramePtr &frame) const;

private:
    mutable std::mutex m_;
    int w_ = FrameWidth, h_ = FrameHeight;
    QRect area_;
    bool areaOn_ = false;
    mutable std::shared_ptr<const AreaResizePlan> plan_;   // the tables of the last geometry
    std::unique_ptr<FrameWorker> worker_;
};

enum class MirrorType {
    Vertical,     // rows reversed: the top row becomes the bottom row (upside down)
    Horizontal,   // columns reversed: the left column becomes the right column
};

class Mirror : public Stage {
public:
    ~Mirror() override { disconnectInput(); }
    void setMirrorType(MirrorType t) { type_.store(t); }
    MirrorType mirrorType() const { return type_.load(); }
    void receive(const FramePtr &frame) override;
    static MutableFramePtr process(const Frame &in, MirrorType type);

private:
    std::atomic<MirrorType> type_{MirrorType::Vertical};
};

// Turns the picture by an angle about its centre into an output of a set size (by default
// the input's); what falls outside the picture is black. Positive angles turn the picture
// counter-clockwise as seen on the screen.
class Rotate : public Stage {
public:
    ~Rotate() override { disconnectInput(); }
    void setAngle(double degrees);
    double angle() const;
    void setOutputSize(int w, int h);   // 0 x 0: the input's size
    QSize outputSize() const;
    void receive(const FramePtr &frame) override;
    static MutableFramePtr process(const Frame &in, double degrees, int outW, int outH);

private:
    mutable std::mutex m_;
    double angle_ = 0;
    int outW_ = 0, outH_ = 0;
    // The last result, reused while the input frame and the settings stay the same.
    FramePtr lastIn_, lastOut_;
    double lastAngle_ = 0;
    int lastW_ = -1, lastH_ = -1;
};

// Calls a per-frame handler with the incoming frame and an outgoing copy of it; the copy is
// passed on when the handler leaves sendOutput true. Threaded: on its own worker, with a
// queue of one frame that drops frames arriving while one is handled. Destroying it
// disconnects the input and stops and joins the worker first.
class GenericFilter : public Stage {
public:
    using ProcessData = std::function<void(const Frame &in, Frame &out, bool &sendOutput)>;
    GenericFilter();
    ~GenericFilter() override;

    void setOnProcessData(ProcessData handler);
    // Takes effect at the next start(); a threaded filter starts at once when set.
    void setThreaded(bool on);
    bool threaded() const { return threaded_.load(); }
    void setQueueSize(int frames) { worker_.setQueueSize(frames); }
    void setDropFrames(bool drop) { worker_.setDropWhenFull(drop); }
    void setPriority(ThreadPriority p) { worker_.setPriority(p); }
    // Stops the worker: no handler runs after this returns.
    void stop();
    FrameWorker &worker() { return worker_; }
    uint64_t framesHandled() const { return handled_.load(); }

    void receive(const FramePtr &frame) override;

private:
    void handle(const FramePtr &frame);
    std::mutex handlerLock_;
    ProcessData handler_;
    std::atomic<bool> threaded_{false};   // read by the sending thread
    FrameWorker worker_;
    std::atomic<uint64_t> handled_{0};
};

enum class MixMode {
    Replace,       // the channel's pixels replace what lies below (the mixer's default)
    ExclusiveOr,   // the channel's pixels are exclusive-ored with what lies below
};

// Composes up to five channels into one frame of a set size, starting from black. Each
// frame arriving on the lowest enabled channel produces an output frame from the newest
// frame of every enabled channel, in channel order; the other channels only update their
// newest frame. Channels are enabled and disabled at run time.
class Mixer {
public:
    static constexpr int ChannelCount = 5;
    Mixer();
    ~Mixer();
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    InputPin &channelInput(int channel);
    void connectChannel(int channel, OutputPin &source) { channelInput(channel).connect(source); }
    void setChannelEnabled(int channel, bool on);
    bool channelEnabled(int channel) const;
    void setChannelMode(int channel, MixMode mode);
    MixMode channelMode(int channel) const;
    void setFrameSize(int w, int h);
    OutputPin &output() { return output_; }

    // The composition of the given channel frames (nullptr: channel without a frame).
    FramePtr compose(const FramePtr (&frames)[ChannelCount]) const;

private:
    struct Channel;
    void receiveOn(int channel, const FramePtr &frame);
    std::unique_ptr<Channel> channels_[ChannelCount];
    mutable std::mutex m_;
    int w_ = FrameWidth, h_ = FrameHeight;
    OutputPin output_;
};

} // namespace video
