/*
 * Holds pixels as packed red, green, blue bytes and moves them to and from QImage. loadPictureFile
 * reads a whole file into memory, lets QImageReader decode it and passes the image to
 * frameFromImage, which copies it into a new frame. Failures give a null pointer, with a text
 * where the caller supplied one.
 */
#include "video/Frame.h"

#include "files/WholeFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cstring>

namespace video {

// A negative dimension becomes 0. The buffer size is taken from the clamped w_ and h_, so both
// must be declared before data_.
Frame::Frame(int width, int height)
    : w_(width > 0 ? width : 0), h_(height > 0 ? height : 0), data_(size_t(w_) * size_t(h_) * 3, 0)
{
}

// Red is the low byte: 0xFF8040 gives red 0x40, green 0x80, blue 0xFF. The top byte is ignored.
void Frame::fill(uint32_t v)
{
    const uint8_t r = uint8_t(v), g = uint8_t(v >> 8), b = uint8_t(v >> 16);
    if (r == g && g == b) {
        std::memset(data_.data(), r, data_.size());
        return;
    }
    for (size_t i = 0; i + 2 < data_.size(); i += 3) {
        data_[i] = r;
        data_[i + 1] = g;
        data_[i + 2] = b;
    }
}

QImage Frame::wrapImage() const
{
    if (isEmpty()) return QImage();
    // No pixels are copied, so the frame must outlive the image. The line length is passed because
    // QImage would otherwise assume lines padded to 4 bytes.
    return QImage(data_.data(), w_, h_, bytesPerLine(), QImage::Format_RGB888);
}

QImage Frame::toImage() const { return wrapImage().copy(); }

MutableFramePtr frameFromImage(const QImage &image)
{
    if (image.isNull()) return nullptr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    auto f = std::make_shared<Frame>(rgb.width(), rgb.height());
    // Copied row by row because QImage pads its lines: 5 pixels take 15 bytes here but 16 there.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(f->row(y), rgb.constScanLine(y), size_t(f->bytesPerLine()));
    return f;
}

MutableFramePtr loadPictureFile(const QString &path, QString *error)
{
    std::vector<char> bytes;
    int code = 0;
    switch (files::ReadRegularFile(QFile::encodeName(path).toStdString(), bytes, &code)) {
    case files::ReadResult::Ok: break;
    case files::ReadResult::Missing:
        if (error) *error = QStringLiteral("Cannot open file \"%1\". The file does not exist.").arg(path);
        return nullptr;
    case files::ReadResult::NotRegular:
        // A FIFO or a device would never end: only a file holds a picture.
        if (error) *error = QStringLiteral("Cannot read the picture \"%1\": not a picture file").arg(path);
        return nullptr;
    case files::ReadResult::Failed:
        if (error)
            *error = QStringLiteral("Cannot read the picture \"%1\": %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return nullptr;
    }
    // Borrows the memory of bytes, which is declared first and so outlives the array, the buffer
    // and the reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The content decides the format, so a PNG named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    if (img.isNull()) {
        if (error) *error = QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, reader.errorString());
        return nullptr;
    }
    return frameFromImage(img);
}

} // namespace video
