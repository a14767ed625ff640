/*
 * Converts camera buffers to packed RGB frames and frames to JPEG bytes. The YUYV path is plain
 * integer arithmetic on pixel pairs. Both JPEG paths drive libjpeg one row at a time, directly on
 * the frame's memory, and share one error scheme: JpegError sits behind cinfo.err, and a fatal
 * error jumps back to the setjmp in the calling function, which cleans up and returns an empty
 * result.
 */
#include "video/Codecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace video {

namespace {

inline uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Fixed point with 8 fraction bits: 298 / 256 stretches luma 16..235 to 0..255, and the 128
// rounds. White, y = 235 with u = v = 128, gives (219 * 298 + 128) >> 8 = 255. Extreme inputs
// leave the byte range, y = 255 gives 278, hence the clamp.
inline void yuvToRgb(int y, int u, int v, uint8_t *out)
{
    const int c = (y - 16) * 298, d = u - 128, e = v - 128;
    out[0] = clampByte((c + 409 * e + 128) >> 8);
    out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clampByte((c + 516 * d + 128) >> 8);
}

// libjpeg reports errors through error_exit, which must not return: jump back instead.
struct JpegError {
    // Must stay the first member: the handlers get a pointer to mgr and cast it to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings are not printed; a picture that ends early is remembered.
void jpegQuiet(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError *>(cinfo->err)->truncated = true;
}

} // namespace

MutableFramePtr framefromYuyv(const uint8_t *data, size_t size, int width, int height, int bytesPerLine)
{
    // Two neighbouring pixels share one U and one V, so an odd width has no complete last group.
    if (width <= 0 || height <= 0 || (width & 1)) return nullptr;
    if (bytesPerLine <= 0) bytesPerLine = width * 2;
    // The last row needs only its pixels, not the padding after them: 640 x 480 with 1344 bytes
    // per line needs 1344 * 479 + 1280 = 645056 bytes.
    if (size < size_t(bytesPerLine) * size_t(height - 1) + size_t(width) * 2) return nullptr;
    auto f = std::make_shared<Frame>(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t *s = data + size_t(y) * size_t(bytesPerLine);
        uint8_t *d = f->row(y);
        for (int x = 0; x < width; x += 2, s += 4, d += 6) {
            yuvToRgb(s[0], s[1], s[3], d);
            yuvToRgb(s[2], s[1], s[3], d + 3);
        }
    }
    return f;
}

MutableFramePtr frameFromJpeg(const uint8_t *data, size_t size, QString *error)
{
    if (!data || size < 4) {
        if (error) *error = QStringLiteral("JPEG picture too short");
        return nullptr;
    }
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegQuiet;
    MutableFramePtr frame;   // declared before setjmp so a jump leaves it well defined
    // Returns 0 when first called; a later fatal error comes back here with 1. It has to stand
    // before the first libjpeg call that can fail.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (error) *error = QString::fromLatin1(err.message);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Set between these two calls because jpeg_read_header chooses a default output space and
    // jpeg_start_decompress fixes it. Greyscale pictures are expanded to three components.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        if (error) *error = QStringLiteral("JPEG picture without three colour components");
        return nullptr;
    }
    frame = std::make_shared<Frame>(int(cinfo.output_width), int(cinfo.output_height));
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the frame
    // row to decode into.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = frame->row(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // A picture cut short is padded by libjpeg with a warning; count it as an error.
    const bool truncated = err.truncated;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (truncated) {
        if (error) *error = QStringLiteral("JPEG picture truncated or corrupt");
        return nullptr;
    }
    return frame;
}

std::vector<uint8_t> jpegFromFrame(const Frame &frame, int quality)
{
    std::vector<uint8_t> out;
    if (frame.isEmpty()) return out;
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    // jpeg_mem_dest starts from a null buffer, allocates its own and replaces it as the output
    // grows.
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(frame.width());
    cinfo.image_height = JDIMENSION(frame.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and comes before jpeg_set_quality because it loads default
    // quantization tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast only satisfies libjpeg's non-const row type; compression reads the row and does
        // not write it.
        JSAMPROW row = const_cast<uint8_t *>(frame.row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and length are final only after jpeg_finish_compress. The buffer is not freed by
    // jpeg_destroy_compress, so it is copied here and freed separately.
    out.assign(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

} // namespace video
