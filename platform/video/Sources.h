#pragma once
// Frame sources: the still-picture generator and the capture component, which takes its
// frames from a V4L2 device or from a picture file played as a camera.
#include "video/Pins.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace video {

// Sends a frame at a fixed rate from a thread of its own.
class FrameClock {
public:
    explicit FrameClock(std::function<void()> tick) : tick_(std::move(tick)) {}
    ~FrameClock() { stop(); }
    void setRate(double framesPerSecond);
    double rate() const { return rate_.load(); }
    void start();
    void stop();   // joins; no tick runs after it returns
    bool isRunning() const;

private:
    std::function<void()> tick_;
    std::atomic<double> rate_{10.0};
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::thread thread_;
};

// Plays one picture as video at a set frame rate (the same frame each time).
class PictureGenerator {
public:
    PictureGenerator();
    ~PictureGenerator();

    // A missing or unreadable file gives false and an error text; the picture stays.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    void setPicture(const QImage &image);
    void setFrame(FramePtr frame);
    FramePtr frame() const;
    int pictureWidth() const;
    int pictureHeight() const;

    void setFrameRate(double fps) { clock_.setRate(fps); }
    double frameRate() const { return clock_.rate(); }
    void start() { clock_.start(); }
    void stop() { clock_.stop(); }
    bool isRunning() const { return clock_.isRunning(); }
    // Sends the picture once, on the calling thread.
    void sendFrame();

    OutputPin &output() { return output_; }

private:
    mutable std::mutex m_;
    FramePtr frame_;
    uint64_t sequence_ = 0;
    OutputPin output_;
    FrameClock clock_;
};

// Picture adjustments of a camera. Values are the device's own units.
struct PictureAdjustments {
    int brightness = 0, contrast = 0, hue = 0, saturation = 0, sharpness = 0, gamma = 0;
    int whiteBalance = 0, gain = 0;
    bool backlightCompensation = false;
    int exposure = 0;           // log2 of the exposure time in seconds (-10 = about 1 ms)
    bool exposureSet = false;   // exposure stays as the device has it until set
    bool exposureAuto = false;  // set: the device's automatic exposure, else `exposure`
    int roll = 0;               // 0 normal, otherwise the picture is mirrored left to right
};

// Where a capture component takes its frames from.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // Starts sending frames through the callback, on a thread of the backend.
    virtual bool open(const std::function<void(MutableFramePtr)> &deliver, QString *error) = 0;
    virtual void close() = 0;
    virtual void apply(const PictureAdjustments &a) = 0;
};

// The capture component. Its device is chosen by name: a V4L2 device by its card name or
// its /dev path; else a picture file played as a camera: "file:" followed by the path, or
// a name with no such device whose picture name + ".bmp" lies in the current folder (the
// offline camera). Paths are relative to the current folder. Adjustments set while it is
// closed are applied when it opens. Frames are RGB24, 1024 x 768 requested, at the set
// frame rate (10 by default).
class Capture {
public:
    static inline const QString PictureFilePrefix = QStringLiteral("file:");
    static inline const QString PictureFileSuffix = QStringLiteral(".bmp");

    Capture();
    ~Capture();

    // The names of the V4L2 capture devices present.
    static QStringList deviceNames();

    void setDeviceName(const QString &name);
    QString deviceName() const;
    void setFrameRate(double fps);
    double frameRate() const;
    void setFrameSize(int w, int h);   // requested at the next opening
    QSize frameSize() const;

    // Opens the device and starts the frames; false with lastError() when it cannot.
    bool open();
    void close();
    bool isOpen() const;
    QString lastError() const;

    void setAdjustments(const PictureAdjustments &a);
    PictureAdjustments adjustments() const;
    void setBrightness(int v);
    void setContrast(int v);
    void setHue(int v);
    void setSaturation(int v);
    void setSharpness(int v);
    void setGamma(int v);
    void setWhiteBalance(int v);
    void setGain(int v);
    void setBacklightCompensation(bool on);
    // Manual exposure at v, or automatic exposure (v kept as its value).
    void setExposure(int v, bool automatic = false);
    void setRoll(int v);
    // Adjustments that reached an open device (tests).
    PictureAdjustments appliedAdjustments() const;
    int applyCount() const;

    OutputPin &output() { return output_; }
    uint64_t framesDelivered() const { return output_.framesSent(); }

private:
    template <class F> void change(F &&f);
    void deliver(MutableFramePtr frame);
    mutable std::mutex m_;
    QString name_, error_;
    double fps_ = 10;
    int w_ = FrameWidth, h_ = FrameHeight;
    PictureAdjustments adj_, applied_;
    int applyCount_ = 0;
    std::unique_ptr<CaptureBackend> backend_;
    std::atomic<uint64_t> sequence_{0};
    OutputPin output_;
};

// Backends (V4L2Capture.cpp, in this layer).
std::unique_ptr<CaptureBackend> makePictureFileBackend(const QString &path, double fps, int w, int h);
std::unique_ptr<CaptureBackend> makeV4L2Backend(const QString &devicePath, double fps, int w, int h);
// /dev path of the capture device with this card name or path; empty when none.
QString findV4L2Device(const QString &name);

} // namespace video
