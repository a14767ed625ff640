/*
 * Moves shared frames through the stages: receive takes a frame on the delivering thread, the
 * picture work is done there or on a worker, and the result leaves through output_. Incoming
 * frames are not written to; a change goes into a new Frame, while a stage with nothing to change
 * may send the incoming pointer on. Picture settings can change while frames flow, so they sit
 * behind a mutex or in an atomic, and no mutex of these classes is held during a send. Destructors
 * disconnect the inputs before the parts that the frame path uses go away.
 */
#include "video/Stages.h"

#include "video/AreaResize.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace video {

// ---- Resize ----

Resize::Resize() = default;

Resize::~Resize()
{
    // The worker's function calls process and output_ on this object, so new frames are cut off
    // first and the thread is stopped while the members still exist.
    disconnectInput();
    if (worker_) worker_->stop();
}

void Resize::setWidth(int w) { std::lock_guard g(m_); w_ = std::max(1, w); }
void Resize::setHeight(int h) { std::lock_guard g(m_); h_ = std::max(1, h); }
// Both sides change under one lock, so process cannot pair a new width with an old height, as it
// can between setWidth and setHeight. Values below 1 become 1: (0, 480) gives 1 x 480.
void Resize::setSize(int w, int h) { std::lock_guard g(m_); w_ = std::max(1, w); h_ = std::max(1, h); }
int Resize::width() const { std::lock_guard g(m_); return w_; }
int Resize::height() const { std::lock_guard g(m_); return h_; }
void Resize::setWorkArea(const QRect &area) { std::lock_guard g(m_); area_ = area; }
void Resize::setWorkAreaEnabled(bool on) { std::lock_guard g(m_); areaOn_ = on; }
QRect Resize::workArea() const { std::lock_guard g(m_); return area_; }
bool Resize::workAreaEnabled() const { std::lock_guard g(m_); return areaOn_; }

void Resize::setThreaded(bool on)
{
    if (on == threaded()) return;
    if (on) {
        auto w = std::make_unique<FrameWorker>([this](const FramePtr &f) { output_.send(process(f)); });
        w->start();
        worker_ = std::move(w);
    } else {
        // Leaving threaded mode also drops the input, so connectInput has to be called again
        // before frames arrive.
        disconnectInput();
        worker_.reset();
    }
}

// Copies the settings under the lock and scales without it, so setters do not wait for a picture.
// The plan is const and shared: a call that is still scaling keeps its own plan alive when another
// call replaces plan_.
FramePtr Resize::process(const FramePtr &frame) const
{
    int w, h;
    QRect area;
    std::shared_ptr<const AreaResizePlan> plan;
    {
        std::lock_guard g(m_);
        w = w_;
        h = h_;
        area = areaOn_ ? area_ : QRect();
        plan = plan_;
    }
    const QRect whole(0, 0, frame->width(), frame->height());
    // A null area means the whole frame, also when the work area is enabled but was not set.
    // Otherwise it is clipped: in a 640 x 480 frame, an area 100 wide starting at x = 600 keeps 40
    // columns, which are still scaled to the full w x h. An area wholly outside gives nullptr.
    area = area.isNull() ? whole : area.intersected(whole);
    if (area.isEmpty()) return nullptr;
    if (area == whole && w == frame->width() && h == frame->height()) return frame;
    // The tables are made once for each geometry.
    if (!plan || !plan->fits(area, w, h)) {
        plan = std::make_shared<const AreaResizePlan>(area, w, h);
        std::lock_guard g(m_);
        plan_ = plan;
    }
    auto out = std::make_shared<Frame>(w, h);
    out->sequence = frame->sequence;
    plan->run(*frame, *out);
    return out;
}

void Resize::receive(const FramePtr &frame)
{
    if (worker_) {
        worker_->push(frame);
        return;
    }
    if (FramePtr out = process(frame)) output_.send(out);
}

// ---- Mirror ----

MutableFramePtr Mirror::process(const Frame &in, MirrorType type)
{
    auto out = std::make_shared<Frame>(in.width(), in.height());
    out->sequence = in.sequence;
    const int h = in.height(), w = in.width();
    if (type == MirrorType::Vertical) {
        for (int y = 0; y < h; ++y) std::memcpy(out->row(h - 1 - y), in.row(y), size_t(in.bytesPerLine()));
    } else {
        for (int y = 0; y < h; ++y) {
            const uint8_t *src = in.row(y);
            // Writing starts at the last pixel and steps left by whole pixels, so the three bytes
            // of each keep their order. In a row of 4 pixels, source pixel 0 goes to byte 9.
            uint8_t *dst = out->row(y) + size_t(w - 1) * 3;
            for (int x = 0; x < w; ++x, src += 3, dst -= 3) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
    }
    return out;
}

void Mirror::receive(const FramePtr &frame) { output_.send(process(*frame, type_.load())); }

// ---- Rotate ----

void Rotate::setAngle(double degrees) { std::lock_guard g(m_); angle_ = degrees; }
double Rotate::angle() const { std::lock_guard g(m_); return angle_; }
// In receive each side falls back on its own: (320, 0) with a 640 x 480 input gives 320 x 480. In
// process, one side of 0 makes both come from the input.
void Rotate::setOutputSize(int w, int h) { std::lock_guard g(m_); outW_ = std::max(0, w); outH_ = std::max(0, h); }
QSize Rotate::outputSize() const { std::lock_guard g(m_); return QSize(outW_, outH_); }

MutableFramePtr Rotate::process(const Frame &in, double degrees, int outW, int outH)
{
    if (outW <= 0 || outH <= 0) {
        outW = in.width();
        outH = in.height();
    }
    auto out = std::make_shared<Frame>(outW, outH);
    out->sequence = in.sequence;
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double icx = in.width() / 2.0, icy = in.height() / 2.0;
    const double ocx = outW / 2.0, ocy = outH / 2.0;
    const int iw = in.width(), ih = in.height();
    // Inverse mapping: for each output pixel, the input pixel that lands on it. Rows grow
    // downwards, so a counter-clockwise turn on the screen uses the angle with this sign.
    for (int y = 0; y < outH; ++y) {
        uint8_t *dst = out->row(y);
        // Offsets are measured from the centre to the middle of a pixel, hence the 0.5. For 90
        // degrees on a 4 x 4 picture, output pixel (0, 0) has dx = dy = -1.5, so sx = 3.5 and sy =
        // 0.5: it takes input pixel (3, 0), the top right corner.
        const double dy = y + 0.5 - ocy;
        for (int x = 0; x < outW; ++x, dst += 3) {
            const double dx = x + 0.5 - ocx;
            const double sx = c * dx - s * dy + icx;
            const double sy = s * dx + c * dy + icy;
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            // Skipped pixels keep what the new frame started with. The floor above matters here: a
            // plain int cast would turn -0.4 into 0 and smear the edge.
            if (ix < 0 || iy < 0 || ix >= iw || iy >= ih) continue;
            const uint8_t *p = in.row(iy) + size_t(ix) * 3;
            dst[0] = p[0];
            dst[1] = p[1];
            dst[2] = p[2];
        }
    }
    return out;
}

void Rotate::receive(const FramePtr &frame)
{
    FramePtr out;
    {
        // Held while the picture is turned, so setters wait for that, but released before sending.
        std::lock_guard g(m_);
        const int w = outW_ > 0 ? outW_ : frame->width(), h = outH_ > 0 ? outH_ : frame->height();
        // Comparing pointers is enough because lastIn_ keeps the old frame alive, so a new frame
        // cannot have its address.
        if (frame == lastIn_ && angle_ == lastAngle_ && w == lastW_ && h == lastH_) {
            out = lastOut_;
        } else if (angle_ == 0 && w == frame->width() && h == frame->height()) {
            out = frame;
        } else {
            out = process(*frame, angle_, w, h);
        }
        lastIn_ = frame;
        lastOut_ = out;
        lastAngle_ = angle_;
        lastW_ = w;
        lastH_ = h;
    }
    output_.send(out);
}

// ---- GenericFilter ----

GenericFilter::GenericFilter() : worker_([this](const FramePtr &f) { handle(f); }) {}

GenericFilter::~GenericFilter()
{
    disconnectInput();
    worker_.stop();
}

void GenericFilter::setOnProcessData(ProcessData handler)
{
    // handle holds this lock while the handler runs, so a swap waits for the running call. A
    // handler must not call setOnProcessData or stop itself, since the mutex is not recursive.
    std::lock_guard g(handlerLock_);
    handler_ = std::move(handler);
}

void GenericFilter::setThreaded(bool on)
{
    threaded_ = on;
    if (on) worker_.start();
    else worker_.stop();
}

void GenericFilter::stop()
{
    // No frame arrives once the input is gone, so none is handled on the sender's thread.
    disconnectInput();
    // With the flag cleared, a later connectInput has frames handled on the sender's thread until
    // setThreaded(true).
    threaded_ = false;
    worker_.stop();
    std::lock_guard g(handlerLock_);   // a handler running without a thread ends first
}

void GenericFilter::receive(const FramePtr &frame)
{
    if (threaded_) worker_.push(frame);
    else handle(frame);
}

void GenericFilter::handle(const FramePtr &frame)
{
    MutableFramePtr out;
    bool send = true;
    {
        std::lock_guard g(handlerLock_);
        if (handler_) {
            // The handler starts from a full copy, so it only has to write the pixels it changes.
            out = std::make_shared<Frame>(*frame);
            handler_(*frame, *out, send);
        }
    }
    // Counts every frame that gets here, including those without a handler and those the handler
    // holds back.
    handled_.fetch_add(1);
    // Without a handler the frame passes as it is.
    if (send) output_.send(out ? FramePtr(out) : frame);
}

// ---- Mixer ----

struct Mixer::Channel : FrameSink {
    Channel(Mixer *m, int i) : mixer(m), index(i), input(this) {}
    void receive(const FramePtr &f) override { mixer->receiveOn(index, f); }
    Mixer *mixer;
    int index;
    InputPin input;
    bool enabled = true;
    MixMode mode = MixMode::Replace;
    // Updated even while the channel is disabled, so enabling it shows its latest frame at once.
    // Guarded by the mixer's m_, like enabled and mode.
    FramePtr newest;
};

Mixer::Mixer()
{
    for (int i = 0; i < ChannelCount; ++i) channels_[i] = std::make_unique<Channel>(this, i);
}

Mixer::~Mixer()
{
    // All inputs are cut before any channel is destroyed, because a frame on one channel makes
    // receiveOn read all of them.
    for (auto &c : channels_) c->input.disconnect();
}

static int checkedChannel(int channel)
{
    if (channel < 0 || channel >= Mixer::ChannelCount) throw std::out_of_range("mixer channel");
    return channel;
}

InputPin &Mixer::channelInput(int channel) { return channels_[checkedChannel(channel)]->input; }

void Mixer::setChannelEnabled(int channel, bool on)
{
    std::lock_guard g(m_);
    channels_[checkedChannel(channel)]->enabled = on;
}

bool Mixer::channelEnabled(int channel) const
{
    std::lock_guard g(m_);
    return channels_[checkedChannel(channel)]->enabled;
}

void Mixer::setChannelMode(int channel, MixMode mode)
{
    std::lock_guard g(m_);
    channels_[checkedChannel(channel)]->mode = mode;
}

MixMode Mixer::channelMode(int channel) const
{
    std::lock_guard g(m_);
    return channels_[checkedChannel(channel)]->mode;
}

void Mixer::setFrameSize(int w, int h)
{
    std::lock_guard g(m_);
    w_ = std::max(1, w);
    h_ = std::max(1, h);
}

namespace {

// d ^= s for `bytes` bytes.
void xorInto(uint8_t *d, const uint8_t *s, size_t bytes)
{
    // Blocks of 16 bytes at any alignment, then single bytes for the rest: a row of 100 pixels is
    // 300 bytes, 18 blocks and 12 single bytes.
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= bytes; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + k));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + k), _mm_xor_si128(a, b));
    }
#endif
    for (; k < bytes; ++k) d[k] ^= s[k];
}

} // namespace

// Takes m_ itself, so it must be called without it. For example, with channels 0 to 2 of full size
// and modes Replace, ExclusiveOr, Replace, start ends at 2, and channels 0 and 1 are never drawn.
FramePtr Mixer::compose(const FramePtr (&frames)[ChannelCount]) const
{
    int w, h;
    MixMode modes[ChannelCount];
    {
        std::lock_guard g(m_);
        w = w_;
        h = h_;
        for (int i = 0; i < ChannelCount; ++i) modes[i] = channels_[i]->mode;
    }
    // A channel of the frame's size that replaces what lies below, or the first channel (which
    // on black gives its own pixels either way), leaves nothing of the channels before it: the
    // frame starts as a copy of the last such channel.
    int start = -1;
    // The highest sequence of all given frames, including those that end up covered.
    uint64_t sequence = 0;
    bool seen = false;
    for (int i = 0; i < ChannelCount; ++i) {
        const FramePtr &f = frames[i];
        if (!f) continue;
        sequence = std::max(sequence, f->sequence);
        if (f->width() == w && f->height() == h && (!seen || modes[i] == MixMode::Replace)) start = i;
        seen = true;
    }
    auto out = start >= 0 ? std::make_shared<Frame>(*frames[start]) : std::make_shared<Frame>(w, h);
    out->sequence = sequence;
    bool first = start < 0;
    for (int i = std::max(start + 1, 0); i < ChannelCount; ++i) {
        const FramePtr &f = frames[i];
        if (!f) continue;
        // Frames of another size are not scaled: they lie at the top left corner and are cut to
        // the output.
        const int rows = std::min(h, f->height());
        const size_t bytes = size_t(std::min(w, f->width())) * 3;
        for (int y = 0; y < rows; ++y) {
            // On the black frame either mode gives the channel's own pixels.
            if (first || modes[i] == MixMode::Replace) std::memcpy(out->row(y), f->row(y), bytes);
            else xorInto(out->row(y), f->row(y), bytes);
        }
        first = false;
    }
    return out;
}

void Mixer::receiveOn(int channel, const FramePtr &frame)
{
    FramePtr frames[ChannelCount];
    {
        std::lock_guard g(m_);
        channels_[channel]->newest = frame;
        // With channels 1 and 3 enabled, the output follows the rate of channel 1. With none
        // enabled, lead stays -1 and nothing is sent.
        int lead = -1;
        for (int i = 0; i < ChannelCount && lead < 0; ++i)
            if (channels_[i]->enabled) lead = i;
        if (lead != channel) return;
        for (int i = 0; i < ChannelCount; ++i)
            if (channels_[i]->enabled) frames[i] = channels_[i]->newest;
    }
    // Composed outside the lock; outputs of several channel threads never overlap because
    // only the lead channel's thread composes.
    output_.send(compose(frames));
}

} // namespace video
