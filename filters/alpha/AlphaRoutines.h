#pragma once
// The alpha filter's pixel routines on RGB32 input: ARGB32 output four pixels at a time
// (SSE2), AYUV output one pixel at a time through tables.
#include "com/Types.h"
#include "win32/Types.h"

#include <cstddef>
#include <cstdint>

namespace alpha {

// The settings as one frame uses them.
struct KeySettings {
    com::BOOL enabled;
    com::DWORD tolerance;     // percent
    com::DWORD opacity;       // percent
    win32::COLORREF keyColor; // 0x00BBGGRR
};

// The tolerance box and the alpha of the pixels outside it, worked out once per frame.
struct KeyBox {
    std::uint32_t lo;    // per channel in pixel order 0x00RRGGBB
    std::uint32_t hi;
    std::uint32_t alpha; // a x 2^24
};
KeyBox MakeKeyBox(const KeySettings &settings);

// Rows of width pixels (width / 4 steps of four); a row step may be negative. Disabled: every
// pixel made opaque. Enabled: pixels inside the key box become 0, the others get the alpha.
void TransformArgb32(const com::BYTE *in, std::ptrdiff_t inStride, com::BYTE *out, std::ptrdiff_t outStride,
                     com::LONG width, com::LONG height, const KeySettings &settings);

// Rows of width pixels; the output rows are packed (width x 4 bytes). Pixel A Y U V with V
// in byte 0; A 0xFF when disabled, else 0 inside the key box and the opacity's alpha outside.
void TransformAyuv(const com::BYTE *in, std::ptrdiff_t inStride, com::BYTE *out, com::LONG width, com::LONG height,
                   const KeySettings &settings);
// The same with the output rows outStride bytes apart (an output bitmap wider than the input).
void TransformAyuv(const com::BYTE *in, std::ptrdiff_t inStride, com::BYTE *out, std::ptrdiff_t outStride,
                   com::LONG width, com::LONG height, const KeySettings &settings);

} // namespace alpha
