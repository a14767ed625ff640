#pragma once
// Conversions of camera buffers into RGB24 frames.
#include "video/Frame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace video {

// YUYV 4:2:2 (Y0 U Y1 V), BT.601 studio range. Returns nullptr when the buffer is short.
MutableFramePtr framefromYuyv(const uint8_t *data, size_t size, int width, int height, int bytesPerLine = 0);

// A JPEG picture (as MJPEG cameras send them). A truncated or corrupt picture gives
// nullptr and an error text; it never ends the program.
MutableFramePtr frameFromJpeg(const uint8_t *data, size_t size, QString *error = nullptr);

// JPEG bytes of a frame at the given quality (1..100); empty on failure.
std::vector<uint8_t> jpegFromFrame(const Frame &frame, int quality = 75);

} // namespace video
