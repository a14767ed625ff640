#pragma once
// The pixel routines of the rotate filter, on 32-bit pixels. Row pointers and steps are in
// bytes; a negative step walks the rows backwards through the buffer.
#include <cstddef>
#include <cstdint>

namespace rotate {

// rows rows of rowBytes bytes each: output row i := input row i.
void CopyRows(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep, int rows,
              std::size_t rowBytes);
// Output row rows - 1 - i := input row i.
void FlipRows(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep, int rows,
              std::size_t rowBytes);
// Output row j, pixel i := input row i, pixel j, for i < rows and j < width (a blocked transpose).
void TransposePixels(const std::uint8_t *in, std::ptrdiff_t inStep, std::uint8_t *out, std::ptrdiff_t outStep,
                     int width, int rows);

} // namespace rotate
