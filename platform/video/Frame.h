#pragma once
// Video frames: RGB24, row 0 at the top of the picture, three bytes per pixel in the order
// red, green, blue. A frame travels between components as a shared, read-only FramePtr,
// so one frame can go to several stages without a copy; a stage that changes pixels works
// on a copy of its own.
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace video {

inline constexpr int FrameWidth = 1024;
inline constexpr int FrameHeight = 768;

class Frame {
public:
    Frame() = default;
    Frame(int width, int height);   // black

    int width() const { return w_; }
    int height() const { return h_; }
    bool isEmpty() const { return w_ <= 0 || h_ <= 0; }
    int bytesPerLine() const { return w_ * 3; }
    size_t byteCount() const { return data_.size(); }

    // The pixel as the station's 24-bit value: red in bits 0-7, green 8-15, blue 16-23.
    uint32_t pixel(int x, int y) const
    {
        const uint8_t *p = data_.data() + (size_t(y) * size_t(w_) + size_t(x)) * 3;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    void setPixel(int x, int y, uint32_t v)
    {
        uint8_t *p = data_.data() + (size_t(y) * size_t(w_) + size_t(x)) * 3;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    void xorPixel(int x, int y, uint32_t v) { setPixel(x, y, pixel(x, y) ^ v); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    uint8_t *row(int y) { return data_.data() + size_t(y) * size_t(w_) * 3; }
    const uint8_t *row(int y) const { return data_.data() + size_t(y) * size_t(w_) * 3; }
    uint8_t *bits() { return data_.data(); }
    const uint8_t *bits() const { return data_.data(); }

    void fill(uint32_t v);
    // A copy of the pixels as a 24-bit picture (the "copy into a bitmap").
    QImage toImage() const;
    // The same pixels, wrapped without a copy; valid while this frame lives unchanged.
    QImage wrapImage() const;

    // Number given by the source, growing by one per frame it produced.
    uint64_t sequence = 0;

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> data_;
};

using FramePtr = std::shared_ptr<const Frame>;
using MutableFramePtr = std::shared_ptr<Frame>;

// A frame with the pixels of a picture (any format; converted to RGB24).
MutableFramePtr frameFromImage(const QImage &image);

// Loads a picture file (BMP, and the other formats Qt reads) into a frame; a file that is
// missing, that is no regular file (a FIFO, a device: never opened for reading) or that cannot
// be read as a picture gives nullptr and an error text.
MutableFramePtr loadPictureFile(const QString &path, QString *error = nullptr);

} // namespace video
