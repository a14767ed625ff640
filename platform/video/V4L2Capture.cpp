// Capture from a V4L2 device: memory-mapped buffers, YUYV or MJPEG converted to RGB24.
#include "video/Codecs.h"
#include "video/Sources.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace video {

namespace {

// Repeats a call that a signal interrupted, so a -1 seen by callers is a real failure with its
// reason still in errno.
int xioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do r = ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Reads errno, so it has to run before any other call can change it. As an argument of fail it is
// evaluated before fail closes the device.
QString errnoText(const char *what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }

// The card name of a capture device, empty when the node is not one.
QString captureCardName(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    v4l2_capability cap{};
    QString name;
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
        // One device can have several nodes. device_caps describes the opened node, while
        // capabilities covers the whole device, so a camera's metadata node is not mistaken for a
        // capture node.
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING))
            name = QString::fromUtf8(reinterpret_cast<const char *>(cap.card));
    }
    ::close(fd);
    return name;
}

QStringList videoNodes()
{
    QStringList nodes;
    const QDir dev(QStringLiteral("/dev"));
    // Device nodes are not regular files and are listed only with QDir::System. The order is by
    // characters, so video10 comes before video2.
    for (const QString &n : dev.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name))
        nodes << dev.absoluteFilePath(n);
    return nodes;
}

// One capture session. open sets the format, maps the buffers, starts the stream and then the
// thread, which runs deliver_ for each converted frame. The thread's fields are set before it
// starts and cleared after it is joined, and it does not read adj_, so there is no lock. The
// deliver function must not call close, as the thread would join itself.
class V4L2Backend : public CaptureBackend {
public:
    V4L2Backend(QString path, double fps, int w, int h) : path_(std::move(path)), fps_(fps), w_(w), h_(h) {}
    ~V4L2Backend() override { close(); }

    bool open(const std::function<void(MutableFramePtr)> &deliver, QString *error) override
    {
        deliver_ = deliver;
        fd_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return fail(error, errnoText("open"));
        // Either step has already filled in the error and closed the device through fail.
        if (!setFormat(error) || !mapBuffers(error)) return false;
        applyControls();
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return fail(error, errnoText("VIDIOC_STREAMON"));
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) < 0) return fail(error, errnoText("pipe"));
        streaming_ = true;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    // Undoes whatever part of open was reached and can be called again. The thread goes first,
    // since it uses the descriptor and the mapped memory.
    void close() override
    {
        if (thread_.joinable()) {
            const char c = 0;
            // The byte makes poll in run return at once instead of waiting for a frame or the
            // timeout.
            [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
            thread_.join();
        }
        if (fd_ >= 0 && streaming_) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(fd_, VIDIOC_STREAMOFF, &type);
        }
        streaming_ = false;
        // When mapping stopped halfway, the remaining entries still hold MAP_FAILED and are
        // skipped.
        for (auto &b : buffers_)
            if (b.start != MAP_FAILED) munmap(b.start, b.length);
        buffers_.clear();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        for (int &w : wake_) {
            if (w >= 0) ::close(w);
            w = -1;
        }
    }

    void apply(const PictureAdjustments &a) override
    {
        // Before open the values are only stored; open applies them.
        adj_ = a;
        if (fd_ >= 0) applyControls();
    }

private:
    struct Buffer {
        void *start = MAP_FAILED;
        size_t length = 0;
    };

    bool fail(QString *error, const QString &text)
    {
        if (error) *error = path_ + QStringLiteral(": ") + text;
        close();
        return false;
    }

    bool offers(uint32_t fourcc)
    {
        v4l2_fmtdesc d{};
        d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver ends the list by failing for the first index past the last format.
        for (d.index = 0; xioctl(fd_, VIDIOC_ENUM_FMT, &d) == 0; ++d.index)
            if (d.pixelformat == fourcc) return true;
        return false;
    }

    bool setFormat(QString *error)
    {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = uint32_t(w_);
        fmt.fmt.pix.height = uint32_t(h_);
        fmt.fmt.pix.field = V4L2_FIELD_NONE;
        // Uncompressed when the device has it, MJPEG otherwise.
        fmt.fmt.pix.pixelformat = offers(V4L2_PIX_FMT_YUYV) ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
        if (xioctl(fd_, VIDIOC_S_FMT, &fmt) < 0) return fail(error, errnoText("VIDIOC_S_FMT"));
        // The driver may change the request and writes back what it really uses, so format, size
        // and line length are read from its answer. Lines can be padded beyond the two bytes per
        // pixel of YUYV.
        format_ = fmt.fmt.pix.pixelformat;
        if (format_ != V4L2_PIX_FMT_YUYV && format_ != V4L2_PIX_FMT_MJPEG)
            return fail(error, QStringLiteral("neither YUYV nor MJPEG frames"));
        width_ = int(fmt.fmt.pix.width);
        height_ = int(fmt.fmt.pix.height);
        bytesPerLine_ = int(fmt.fmt.pix.bytesperline);
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe.numerator = 1000;
        // The interval is a fraction of a second, scaled by 1000 to keep decimals of the rate:
        // 12.5 fps gives 1000/12500, or 0.08 s.
        parm.parm.capture.timeperframe.denominator = uint32_t(fps_ * 1000);
        xioctl(fd_, VIDIOC_S_PARM, &parm);   // a device with a fixed rate keeps its own
        return true;
    }

    bool mapBuffers(QString *error)
    {
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) return fail(error, errnoText("VIDIOC_REQBUFS"));
        // req.count is now the number granted, which may differ from the number requested.
        buffers_.resize(req.count);
        for (uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (xioctl(fd_, VIDIOC_QUERYBUF, &b) < 0) return fail(error, errnoText("VIDIOC_QUERYBUF"));
            buffers_[i].length = b.length;
            buffers_[i].start = mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
            if (buffers_[i].start == MAP_FAILED) return fail(error, errnoText("mmap"));
            // Each buffer is queued before streaming starts, so the driver has somewhere to put
            // the first frames.
            if (xioctl(fd_, VIDIOC_QBUF, &b) < 0) return fail(error, errnoText("VIDIOC_QBUF"));
        }
        return true;
    }

    // Sets a control when the device has it, clamped to its range.
    void setControl(uint32_t id, int value)
    {
        v4l2_queryctrl q{};
        q.id = id;
        if (xioctl(fd_, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED)) return;
        v4l2_control c{};
        c.id = id;
        // In a range of 0 to 255, 300 is set as 255. The result of setting it is ignored, so a
        // refused control does not stop the capture.
        c.value = std::clamp(value, q.minimum, q.maximum);
        xioctl(fd_, VIDIOC_S_CTRL, &c);
    }

    void applyControls()
    {
        // Manual white balance, gain and focus, so the set values hold; pan, tilt, zoom and
        // iris stay as the device has them, and the exposure until it is set.
        setControl(V4L2_CID_AUTO_WHITE_BALANCE, 0);
        setControl(V4L2_CID_AUTOGAIN, 0);
        setControl(V4L2_CID_FOCUS_AUTO, 0);
        setControl(V4L2_CID_BRIGHTNESS, adj_.brightness);
        setControl(V4L2_CID_CONTRAST, adj_.contrast);
        setControl(V4L2_CID_HUE, adj_.hue);
        setControl(V4L2_CID_SATURATION, adj_.saturation);
        setControl(V4L2_CID_SHARPNESS, adj_.sharpness);
        setControl(V4L2_CID_GAMMA, adj_.gamma);
        setControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, adj_.whiteBalance);
        setControl(V4L2_CID_GAIN, adj_.gain);
        setControl(V4L2_CID_BACKLIGHT_COMPENSATION, adj_.backlightCompensation ? 1 : 0);
        if (adj_.exposureSet) {
            if (adj_.exposureAuto) {
                setControl(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY);
            } else {
                // The device counts 100 us units; ours is log2 of seconds.
                const double seconds = std::ldexp(1.0, std::clamp(adj_.exposure, -20, 10));
                // Manual mode comes first, because the absolute time counts only there.
                setControl(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL);
                // An exposure of -5 is 1/32 s, or 312.5 units, rounded to 313. At -15 the result
                // rounds to 0 and setControl raises it to the device's minimum if that is higher.
                setControl(V4L2_CID_EXPOSURE_ABSOLUTE, int(std::lround(seconds * 10000)));
            }
        }
    }

    void run()
    {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            const int r = ::poll(fds, 2, 1000);
            if (r < 0 && errno == EINTR) continue;
            // Checked before the device, so a stop wins over a waiting frame.
            if (r < 0 || (fds[1].revents & POLLIN)) return;
            // A second without a frame is no error; the loop just waits again.
            if (r == 0) continue;
            if (fds[0].revents & (POLLERR | POLLHUP)) return;   // device gone
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (xioctl(fd_, VIDIOC_DQBUF, &b) < 0) {
                // The descriptor does not block, so an empty queue shows up as EAGAIN. Other
                // errors end the thread, which close still joins.
                if (errno == EAGAIN) continue;
                return;
            }
            MutableFramePtr f;
            if (b.index < buffers_.size() && !(b.flags & V4L2_BUF_FLAG_ERROR)) {
                const auto *data = static_cast<const uint8_t *>(buffers_[b.index].start);
                // The byte count comes from the driver and is held to the mapped length, so the
                // converters are not told of more data than there is.
                const size_t used = std::min<size_t>(b.bytesused, buffers_[b.index].length);
                if (format_ == V4L2_PIX_FMT_YUYV) f = framefromYuyv(data, used, width_, height_, bytesPerLine_);
                else f = frameFromJpeg(data, used);   // a damaged picture is skipped
            }
            // Returned after the conversion, which reads the mapped memory, and before delivery,
            // so a slow receiver does not keep a buffer from the driver. Buffers with a damaged
            // picture go back too.
            xioctl(fd_, VIDIOC_QBUF, &b);
            if (f) deliver_(std::move(f));
        }
    }

    QString path_;
    double fps_;
    // The requested size; width_ and height_ hold what the driver granted.
    int w_, h_;
    int fd_ = -1;
    // run polls the read end [0], close writes to [1].
    int wake_[2] = {-1, -1};
    bool streaming_ = false;
    uint32_t format_ = 0;
    int width_ = 0, height_ = 0, bytesPerLine_ = 0;
    std::vector<Buffer> buffers_;
    PictureAdjustments adj_;
    std::function<void(MutableFramePtr)> deliver_;
    std::thread thread_;
};

} // namespace

QStringList Capture::deviceNames()
{
    QStringList names;
    for (const QString &node : videoNodes()) {
        const QString n = captureCardName(node);
        // Two devices with the same card name appear once.
        if (!n.isEmpty() && !names.contains(n)) names << n;
    }
    return names;
}

QString findV4L2Device(const QString &name)
{
    if (name.isEmpty()) return {};
    // A path is returned only if it is a capture node. A name gives the first match in the order
    // of videoNodes, so the second of two equal cameras can be reached only by its path.
    if (name.startsWith(QStringLiteral("/dev/"))) return captureCardName(name).isEmpty() ? QString() : name;
    for (const QString &node : videoNodes())
        if (captureCardName(node) == name) return node;
    return {};
}

std::unique_ptr<CaptureBackend> makeV4L2Backend(const QString &devicePath, double fps, int w, int h)
{
    // Nothing is opened yet; a bad path shows up as an error from open.
    return std::make_unique<V4L2Backend>(devicePath, fps, w, h);
}

} // namespace video
