#include "video/Pins.h"

#include <algorithm>

namespace video {

namespace {
// Serialises every change of a link, so a pin that is destroyed and an input that
// disconnects at the same time cannot race. Never taken during a delivery.
std::mutex &linkLock()
{
    static std::mutex m;
    return m;
}
} // namespace

OutputPin::~OutputPin()
{
    std::lock_guard links(linkLock());
    std::lock_guard g(deliver_);
    for (InputPin *in : sinks_) in->source_ = nullptr;
    sinks_.clear();
}

void OutputPin::send(const FramePtr &frame)
{
    if (!frame) return;
    std::lock_guard g(deliver_);
    sent_.fetch_add(1);
    for (InputPin *in : sinks_) {
        in->received_.fetch_add(1);
        in->owner_->receive(frame);
    }
}

size_t OutputPin::sinkCount() const
{
    std::lock_guard g(deliver_);
    return sinks_.size();
}

InputPin::~InputPin() { disconnect(); }

void InputPin::connect(OutputPin &source)
{
    std::lock_guard links(linkLock());
    if (source_ == &source) return;
    if (source_) {
        std::lock_guard g(source_->deliver_);
        auto &v = source_->sinks_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    std::lock_guard g(source.deliver_);
    source.sinks_.push_back(this);
    source_ = &source;
}

void InputPin::disconnect()
{
    std::lock_guard links(linkLock());
    if (!source_) return;
    std::lock_guard g(source_->deliver_);
    auto &v = source_->sinks_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    source_ = nullptr;
}

bool InputPin::isConnected() const { return source() != nullptr; }

OutputPin *InputPin::source() const
{
    std::lock_guard links(linkLock());
    return source_;
}

} // namespace video
