#pragma once
// The averaging resize of one geometry: each output pixel is the mean of the source area it
// covers, with each covered source row and column given its share in 256ths. The tables are
// made once for a source area and an output size; scaling a frame then only adds.
#include "video/Frame.h"

#include <QRect>
#include <cstdint>
#include <vector>

namespace video {

class AreaResizePlan {
public:
    // Scaling `area` (not empty) of the incoming frame to w x h (both at least 1).
    AreaResizePlan(const QRect &area, int w, int h);

    bool fits(const QRect &area, int w, int h) const { return area == area_ && w == w_ && h == h_; }
    // Fills `out` (w x h) from the area of `in`, which must lie inside `in`.
    void run(const Frame &in, Frame &out) const;

private:
    // The covered source rows or columns of each output row or column, from `first`, with
    // their shares; those of output i are weights[start[i]] .. weights[start[i + 1] - 1].
    struct Axis {
        std::vector<int> first;       // in source pixels from the area's edge
        std::vector<uint32_t> start;
        std::vector<uint32_t> weights;
        uint32_t mostTaps = 0;
    };
    static Axis axis(int sourceLength, int outLength);
    void runPlain(const Frame &in, Frame &out) const;
    void runSimd(const Frame &in, Frame &out) const;

    QRect area_;
    int w_, h_;
    Axis rows_, columns_;
    // The vector path: every share at most 256, so that a column of summed rows fits 16 bits,
    // and rows of at least 16 bytes. Each output pixel's shares in pairs (padded with 0),
    // each pair four times over, as a vector takes it.
    bool simd_ = false;
    uint32_t pairs_ = 0;
    std::vector<uint32_t> pairWeights_;   // pair j of output pixel x: from (x * pairs_ + j) * 4
};

} // namespace video
