#pragma once
// A video display: shows the newest frame that reached its input, on the GUI thread,
// scaled into the widget (keeping 4:3 unless told otherwise), with mouse events in widget
// pixels. Frames arriving faster than the GUI thread shows them replace each other.
#include "video/Pins.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>

namespace video {

class VideoView : public QWidget, public FrameSink {
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);
    ~VideoView() override;

    void connectInput(OutputPin &source) { input_.connect(source); }
    void disconnectInput() { input_.disconnect(); }
    InputPin &input() { return input_; }
    void setKeepAspect(bool on) { keepAspect_ = on; update(); }

    void receive(const FramePtr &frame) override;   // any thread

    // The frame shown now (taken on the GUI thread); nullptr before the first.
    FramePtr currentFrame() const;
    uint64_t framesReceived() const { return received_.load(); }
    // Frames that the GUI thread took for showing.
    uint64_t framesShown() const { return shown_.load(); }

    std::function<void(Qt::MouseButton button, int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseMove;
    // A left-button press and release inside the view, after onMouseDown.
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void takeNewest();
    InputPin input_;
    mutable std::mutex m_;
    FramePtr pending_, current_;
    bool posted_ = false;
    bool keepAspect_ = true;
    bool leftPressed_ = false;
    std::atomic<uint64_t> received_{0}, shown_{0};
};

} // namespace video
