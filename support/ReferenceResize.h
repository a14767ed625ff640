#pragma once
// The averaging resize written out straightforwardly, each output pixel on its own: the mean
// of the source area it covers, with each covered source row and column given its share in
// 256ths. What the resize stage's vector code is checked against.
#include "video/Frame.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

struct Coverage {
    int first = 0;
    std::vector<uint32_t> weights;
};

inline std::vector<Coverage> coverage(int start, int sourceLength, int outLength)
{
    std::vector<Coverage> table(static_cast<size_t>(outLength));
    const double step = double(sourceLength) / outLength;
    for (int o = 0; o < outLength; ++o) {
        const double a = o * step, b = std::min(double(sourceLength), (o + 1) * step);
        const int first = std::min(int(a), sourceLength - 1);
        const int last = std::max(first, std::min(int(std::ceil(b)) - 1, sourceLength - 1));
        Coverage &c = table[size_t(o)];
        c.first = start + first;
        uint32_t sum = 0;
        size_t largest = 0;
        for (int j = first; j <= last; ++j) {
            const double share = std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j))) / (b - a);
            c.weights.push_back(uint32_t(std::lround(share * 256)));
            sum += c.weights.back();
            if (c.weights.back() > c.weights[largest]) largest = c.weights.size() - 1;
        }
        c.weights[largest] += 256 - sum;
    }
    return table;
}

// `area` of `in` (null: all of it; cut at the frame's edge) scaled to w x h.
inline video::Frame Resize(const video::Frame &in, QRect area, int w, int h)
{
    const QRect whole(0, 0, in.width(), in.height());
    area = area.isNull() ? whole : area.intersected(whole);
    video::Frame out(w, h);
    const std::vector<Coverage> columns = coverage(area.left(), area.width(), w);
    const std::vector<Coverage> rows = coverage(area.top(), area.height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Coverage &r = rows[size_t(y)], &c = columns[size_t(x)];
            uint8_t *p = out.row(y) + size_t(x) * 3;
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t total = 0;
                for (size_t i = 0; i < c.weights.size(); ++i) {
                    uint32_t column = 0;
                    for (size_t k = 0; k < r.weights.size(); ++k)
                        column += r.weights[k] * in.row(r.first + int(k))[(size_t(c.first) + i) * 3 + size_t(ch)];
                    total += c.weights[i] * column;
                }
                p[ch] = uint8_t((total + 32768) >> 16);
            }
        }
    return out;
}

} // namespace reference
