/*
 * Produces video frames from timer threads and passes them to output pins. FrameClock calls a tick
 * function at a set rate; PictureGenerator uses it to send one shared picture, and the
 * picture-file backend uses it to imitate a camera. Capture picks a backend by device name, hands
 * it the adjustments and receives its frames in deliver(), which mirrors and numbers them before
 * sending. Locks guard settings and pointers but are released before ticks, sends and joins,
 * because those can wait for code that needs the same lock.
 */
#include "video/Sources.h"

#include "video/Stages.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>

namespace video {

// ---- FrameClock ----

void FrameClock::setRate(double fps)
{
    // Zero, negative and NaN rates become 1, which keeps the period 1 / rate finite.
    rate_.store(fps > 0 ? fps : 1.0);
    cv_.notify_all();
}

void FrameClock::start()
{
    std::lock_guard g(m_);
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] {
        using clock = std::chrono::steady_clock;
        auto next = clock::now();
        std::unique_lock g(m_);
        while (!stopping_) {
            // The tick runs unlocked, so stop() can set stopping_ while a frame is still being
            // sent.
            g.unlock();
            tick_();
            g.lock();
            const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / rate_.load()));
            // Counted from the previous due time and not from now, so the tick's own duration does
            // not slow the rate. At 10 frames per second a tick of 30 ms is followed by a wait of
            // 70 ms; after one of 250 ms the next follows at once.
            next += period;
            const auto now = clock::now();
            if (next < now) next = now;   // late: no burst to catch up
            cv_.wait_until(g, next, [this] { return stopping_; });
        }
    });
}

void FrameClock::stop()
{
    // The thread is moved to a local so that the join happens without m_, which the loop must take
    // again before it can see stopping_. Not to be called from inside a tick, as the thread would
    // then join itself.
    std::thread t;
    {
        std::lock_guard g(m_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        t = std::move(thread_);
    }
    cv_.notify_all();
    t.join();
}

bool FrameClock::isRunning() const
{
    std::lock_guard g(m_);
    return thread_.joinable();
}

// ---- PictureGenerator ----

PictureGenerator::PictureGenerator() : clock_([this] { sendFrame(); }) { clock_.setRate(30); }

// The tick uses frame_ and output_, so the thread has to end before they are destroyed.
PictureGenerator::~PictureGenerator() { clock_.stop(); }

bool PictureGenerator::loadFromFile(const QString &path, QString *error)
{
    MutableFramePtr f = loadPictureFile(path, error);
    if (!f) return false;
    // Reached after a successful load, so a failure leaves the current picture playing.
    setFrame(std::move(f));
    return true;
}

void PictureGenerator::setPicture(const QImage &image) { setFrame(frameFromImage(image)); }

void PictureGenerator::setFrame(FramePtr frame)
{
    std::lock_guard g(m_);
    frame_ = std::move(frame);
}

FramePtr PictureGenerator::frame() const
{
    // Just the pointer is copied under the lock. sendFrame() can then deliver while setFrame()
    // swaps the picture; the old frame lives on until its last holder lets go.
    std::lock_guard g(m_);
    return frame_;
}

int PictureGenerator::pictureWidth() const { FramePtr f = frame(); return f ? f->width() : 0; }
int PictureGenerator::pictureHeight() const { FramePtr f = frame(); return f ? f->height() : 0; }

void PictureGenerator::sendFrame()
{
    FramePtr f = frame();
    if (f) output_.send(f);
}

// ---- Picture file played as a camera ----

namespace {

// Plays one picture file as a camera. The file is read once in open(), and each tick sends a copy
// of the stored frame.
class PictureFileBackend : public CaptureBackend {
public:
    PictureFileBackend(QString path, double fps, int w, int h) : path_(std::move(path)), w_(w), h_(h), clock_([this] { tick(); })
    {
        clock_.setRate(fps);
    }
    ~PictureFileBackend() override { close(); }

    bool open(const std::function<void(MutableFramePtr)> &deliver, QString *error) override
    {
        MutableFramePtr f = loadPictureFile(path_, error);
        if (!f) return false;
        // A camera gives its own size: the picture is fitted to the requested frame size.
        if (f->width() != w_ || f->height() != h_) {
            Resize r;
            r.setSize(w_, h_);
            FramePtr fitted = r.process(f);
            // The fitted frame is held read-only, so its pixels are copied into one that frame_
            // can own.
            f = std::make_shared<Frame>(*fitted);
        }
        // Both members must be set before the clock starts, because the first tick comes without a
        // wait and uses them.
        frame_ = std::move(f);
        deliver_ = deliver;
        clock_.start();
        return true;
    }
    void close() override { clock_.stop(); }
    // Adjustments have no effect on the pixels here; mirroring still works, since
    // Capture::deliver() does it.
    void apply(const PictureAdjustments &) override {}

private:
    // Capture::deliver() writes the sequence number into the frame it gets, so handing out frame_
    // itself would change frames that receivers still hold.
    void tick()
    {
        // Each frame is a new copy, as a camera delivers new buffers.
        deliver_(std::make_shared<Frame>(*frame_));
    }
    QString path_;
    int w_, h_;
    MutableFramePtr frame_;
    std::function<void(MutableFramePtr)> deliver_;
    FrameClock clock_;
};

} // namespace

std::unique_ptr<CaptureBackend> makePictureFileBackend(const QString &path, double fps, int w, int h)
{
    return std::make_unique<PictureFileBackend>(path, fps, w, h);
}

// ---- Capture ----

Capture::Capture() = default;

Capture::~Capture() { close(); }

void Capture::setDeviceName(const QString &name) { std::lock_guard g(m_); name_ = name; }
QString Capture::deviceName() const { std::lock_guard g(m_); return name_; }
void Capture::setFrameRate(double fps) { std::lock_guard g(m_); fps_ = fps > 0 ? fps : 10; }
double Capture::frameRate() const { std::lock_guard g(m_); return fps_; }
void Capture::setFrameSize(int w, int h) { std::lock_guard g(m_); w_ = std::max(1, w); h_ = std::max(1, h); }
QSize Capture::frameSize() const { std::lock_guard g(m_); return {w_, h_}; }
QString Capture::lastError() const { std::lock_guard g(m_); return error_; }
bool Capture::isOpen() const { std::lock_guard g(m_); return backend_ != nullptr; }

bool Capture::open()
{
    std::unique_lock g(m_);
    if (backend_) return true;
    std::unique_ptr<CaptureBackend> b;
    if (name_.startsWith(PictureFilePrefix)) {
        b = makePictureFileBackend(QDir::current().absoluteFilePath(name_.mid(PictureFilePrefix.size())), fps_, w_, h_);
    } else {
        // A matching device wins over a picture: the name "cam" falls back to cam.bmp in the
        // current folder when findV4L2Device() returns an empty path.
        const QString path = findV4L2Device(name_);
        const QString picture = QDir::current().absoluteFilePath(name_ + PictureFileSuffix);
        if (!path.isEmpty()) {
            b = makeV4L2Backend(path, fps_, w_, h_);
        } else if (!name_.isEmpty() && QFileInfo::exists(picture)) {
            b = makePictureFileBackend(picture, fps_, w_, h_);
        } else {
            error_ = QStringLiteral("No capture device \"%1\".").arg(name_);
            return false;
        }
    }
    // Adjustments first, so the first frame already has them.
    b->apply(adj_);
    applied_ = adj_;
    ++applyCount_;
    // Frames may arrive on the backend's thread before its open() returns, and deliver() needs m_.
    g.unlock();
    QString err;
    const bool ok = b->open([this](MutableFramePtr f) { deliver(std::move(f)); }, &err);
    g.lock();
    if (!ok) {
        error_ = err;
        return false;
    }
    error_.clear();
    backend_ = std::move(b);
    return true;
}

void Capture::close()
{
    // Taken out under the lock but closed without it: closing a picture backend joins its thread,
    // which may be waiting for m_ in deliver(), so holding the lock here would deadlock.
    std::unique_ptr<CaptureBackend> b;
    {
        std::lock_guard g(m_);
        b = std::move(backend_);
    }
    if (b) b->close();
}

void Capture::deliver(MutableFramePtr frame)
{
    bool mirrored;
    {
        std::lock_guard g(m_);
        mirrored = adj_.roll != 0;
    }
    if (mirrored) frame = Mirror::process(*frame, MirrorType::Horizontal);
    // Set after mirroring, because the mirrored result replaces the frame. Numbers start at 1 and
    // continue over a close and a new open.
    frame->sequence = ++sequence_;
    output_.send(frame);
}

// Common path of the adjustment setters. fn edits adj_ under m_, so it must not call back into
// Capture. An open backend gets the whole set even when one field changed; while closed, the
// values wait in adj_ for open().
template <class F> void Capture::change(F &&fn)
{
    std::lock_guard g(m_);
    fn(adj_);
    if (backend_) {
        backend_->apply(adj_);
        applied_ = adj_;
        ++applyCount_;
    }
}

// Replaces the whole set, exposureSet included, so a default-built set also withdraws an earlier
// setExposure().
void Capture::setAdjustments(const PictureAdjustments &a) { change([&](PictureAdjustments &x) { x = a; }); }
PictureAdjustments Capture::adjustments() const { std::lock_guard g(m_); return adj_; }
PictureAdjustments Capture::appliedAdjustments() const { std::lock_guard g(m_); return applied_; }
int Capture::applyCount() const { std::lock_guard g(m_); return applyCount_; }
void Capture::setBrightness(int v) { change([&](PictureAdjustments &x) { x.brightness = v; }); }
void Capture::setContrast(int v) { change([&](PictureAdjustments &x) { x.contrast = v; }); }
void Capture::setHue(int v) { change([&](PictureAdjustments &x) { x.hue = v; }); }
void Capture::setSaturation(int v) { change([&](PictureAdjustments &x) { x.saturation = v; }); }
void Capture::setSharpness(int v) { change([&](PictureAdjustments &x) { x.sharpness = v; }); }
void Capture::setGamma(int v) { change([&](PictureAdjustments &x) { x.gamma = v; }); }
void Capture::setWhiteBalance(int v) { change([&](PictureAdjustments &x) { x.whiteBalance = v; }); }
void Capture::setGain(int v) { change([&](PictureAdjustments &x) { x.gain = v; }); }
void Capture::setBacklightCompensation(bool on) { change([&](PictureAdjustments &x) { x.backlightCompensation = on; }); }
void Capture::setExposure(int v, bool automatic)
{
    change([&](PictureAdjustments &x) {
        x.exposure = v;
        x.exposureSet = true;
        x.exposureAuto = automatic;
    });
}
void Capture::setRoll(int v) { change([&](PictureAdjustments &x) { x.roll = v; }); }

} // namespace video
