/*
 * Draws the measuring aids onto the outgoing frame and gathers two kinds of profile from the
 * incoming one. FrameStart resets the per-frame state and plans the tangent lines; RegionRow then
 * recolours, marks and samples each search row while the scan passes it. The template, cross-hair
 * and edge steps draw over the result and note what they covered, so that TangentLines can put its
 * lines back on top. FrameEnd hands over a finished capture. The row profile and the tangent plans
 * survive from frame to frame, so one object has to see the hooks of a frame in that order.
 */
#include "picture/MeasuringOverlays.h"

#include "forms/NumberText.h"

#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

using video::Frame;

namespace {

// Digital view (red 59 or less becomes yellow, the rest black) and the capture-region tint
// (blue inverted on the value written so far) of the pixels c0..c1 of one row.
inline void digitalPixel(const uint8_t *in, uint8_t *out, bool digital, bool tint)
{
    // The reference for the vector steps below, which must give the same bytes. Red 59 gives
    // yellow and red 60 gives black; with the tint on top, these become white and pure blue.
    if (digital) {
        const uint8_t v = in[0] <= 59 ? 0xFF : 0;   // yellow 0x00FFFF: red and green full
        out[0] = v;
        out[1] = v;
        out[2] = 0;
    }
    // Has to follow the digital step, which sets blue to 0. Without the digital view it inverts
    // whatever blue the outgoing pixel holds, so a second pass over the same pixel would undo it.
    if (tint) out[2] ^= 0xFF;
}

#if defined(__SSE2__)
// Byte masks over 96 bytes (32 pixels): 0xFF at every byte that is not a red byte, at every
// byte that is not a green byte, and at the blue bytes.
struct ColourPlaces {
    // 96 is a multiple of 3, 16 and 32, so the colour pattern starts afresh at each step and whole
    // vectors can be loaded from it. The 16-byte steps use the first 48 bytes only.
    alignas(32) uint8_t notRed[96], notGreen[96], blue[96];
};
constexpr ColourPlaces Places = [] {
    ColourPlaces c{};
    for (int i = 0; i < 96; ++i) {
        c.notRed[i] = i % 3 != 0 ? 0xFF : 0;
        c.notGreen[i] = i % 3 != 1 ? 0xFF : 0;
        c.blue[i] = i % 3 == 2 ? 0xFF : 0;
    }
    return c;
}();

// The digital view of the pixels x..c1 of a row, in steps of three vectors (16 or 32 pixels):
// red and green 0xFF where the pixel's red byte is 59 or less, else 0; blue 0, inverted when
// tinted. The bytes compared are the red bytes themselves at the red places, the bytes one
// place before (the red bytes again) at the green places, and 0xFF at the blue places. Needs
// x >= 1 (the byte before the first pixel is read). What a step writes depends on the
// incoming pixels only, so a last step may lie over pixels done already: a row of at least
// one step is done to c1. Returns the first pixel not done.
#define DIGITAL_STEPS(Vec, Load, Store, Or, Min, CmpEq, Xor, Set1)                                                   \
    constexpr int Bytes = int(sizeof(Vec)), Step = Bytes;                                                            \
    if (x + Step - 1 > c1) return x;                                                                                 \
    const Vec notRed0 = Load(Places.notRed), notRed1 = Load(Places.notRed + Bytes),                                  \
              notRed2 = Load(Places.notRed + 2 * Bytes);                                                             \
    const Vec notGreen0 = Load(Places.notGreen), notGreen1 = Load(Places.notGreen + Bytes),                          \
              notGreen2 = Load(Places.notGreen + 2 * Bytes);                                                         \
    const Vec blue0 = Load(Places.blue), blue1 = Load(Places.blue + Bytes), blue2 = Load(Places.blue + 2 * Bytes);   \
    const Vec limit = Set1(59);                                                                                      \
    DIGITAL_ROW(Vec, Load, Store, Or, Min, CmpEq, Xor, tint)                                                         \
    return c1 + 1;

// One vector of the view. The OR fills every unwanted place with 0xFF, so the minimum keeps the
// pixel's red at its red and green places and 0xFF at blue. SSE2 has no unsigned "less or equal"
// for bytes, hence min(u, 59) == u: 59 gives 0xFF, 60 gives 0, and blue, being 255, gives 0.
#define DIGITAL_VEC(Vec, Load, Or, Min, CmpEq, s, notRed, notGreen, out)                                            \
    {                                                                                                                \
        const Vec u = Min(Or(Load(s), notRed), Or(Load((s) - 1), notGreen));                                         \
        out = CmpEq(Min(u, limit), u);                                                                               \
    }

// One step of three vectors from pixel `at`. The tint is applied to the computed value, not to
// what `out` holds; this lets the last step overlap earlier ones without inverting blue twice.
// With x = 1, c1 = 99 and 16 pixels a step, the loop ends at 96 and the last step covers 84 to 99.
#define DIGITAL_STEP(Vec, Load, Store, Or, Min, CmpEq, Xor, at, Tint)                                               \
    {                                                                                                                \
        const uint8_t *s = in + size_t(at) * 3;                                                                      \
        uint8_t *d = out + size_t(at) * 3;                                                                           \
        Vec y0, y1, y2;                                                                                              \
        DIGITAL_VEC(Vec, Load, Or, Min, CmpEq, s, notRed0, notGreen0, y0)                                            \
        DIGITAL_VEC(Vec, Load, Or, Min, CmpEq, s + Bytes, notRed1, notGreen1, y1)                                    \
        DIGITAL_VEC(Vec, Load, Or, Min, CmpEq, s + 2 * Bytes, notRed2, notGreen2, y2)                                \
        Store(d, (Tint) ? Xor(y0, blue0) : y0);                                                                      \
        Store(d + Bytes, (Tint) ? Xor(y1, blue1) : y1);                                                              \
        Store(d + 2 * Bytes, (Tint) ? Xor(y2, blue2) : y2);                                                          \
    }

// The steps of a row with the tint decided once for the row.
#define DIGITAL_ROW(Vec, Load, Store, Or, Min, CmpEq, Xor, tint)                                                     \
    if (tint) {                                                                                                      \
        for (; x + Step - 1 <= c1; x += Step) DIGITAL_STEP(Vec, Load, Store, Or, Min, CmpEq, Xor, x, true)           \
        if (x <= c1) DIGITAL_STEP(Vec, Load, Store, Or, Min, CmpEq, Xor, c1 - (Step - 1), true)                      \
    } else {                                                                                                         \
        for (; x + Step - 1 <= c1; x += Step) DIGITAL_STEP(Vec, Load, Store, Or, Min, CmpEq, Xor, x, false)          \
        if (x <= c1) DIGITAL_STEP(Vec, Load, Store, Or, Min, CmpEq, Xor, c1 - (Step - 1), false)                     \
    }

inline __m128i load128(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void store128(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
inline __m128i set1_128(char c) { return _mm_set1_epi8(c); }

int digitalSteps16(const uint8_t *in, uint8_t *out, int x, int c1, bool tint)
{
    DIGITAL_STEPS(__m128i, load128, store128, _mm_or_si128, _mm_min_epu8, _mm_cmpeq_epi8, _mm_xor_si128, set1_128)
}

#if defined(__GNUC__) && defined(__x86_64__)
// The AVX2 helpers carry the same target as digitalSteps32, because the rest of the file may be
// built for a processor without AVX2 and a helper with another target could not be inlined there.
__attribute__((target("avx2"))) inline __m256i load256(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
__attribute__((target("avx2"))) inline void store256(uint8_t *p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}
__attribute__((target("avx2"))) inline __m256i set1_256(char c) { return _mm256_set1_epi8(c); }
__attribute__((target("avx2"))) inline __m256i or256(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
__attribute__((target("avx2"))) inline __m256i min256(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
__attribute__((target("avx2"))) inline __m256i cmpeq256(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
__attribute__((target("avx2"))) inline __m256i xor256(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }

// May be called only when HaveAvx2 is true; on other processors its instructions are illegal.
__attribute__((target("avx2"))) int digitalSteps32(const uint8_t *in, uint8_t *out, int x, int c1, bool tint)
{
    DIGITAL_STEPS(__m256i, load256, store256, or256, min256, cmpeq256, xor256, set1_256)
}
const bool HaveAvx2 = __builtin_cpu_supports("avx2");
#else
// Stands in where AVX2 cannot be chosen at run time: returning x unchanged reports that no pixel
// was done.
int digitalSteps32(const uint8_t *, uint8_t *, int x, int, bool) { return x; }
const bool HaveAvx2 = false;
#endif
#undef DIGITAL_STEPS
#undef DIGITAL_ROW
#undef DIGITAL_STEP
#undef DIGITAL_VEC
#endif

// Applies the view and the tint to columns c0..c1, both included; an empty range does nothing.
// Each stage takes over at the x the one before returned, so the widths can be chained without
// further tests.
void digitalRow(const uint8_t *in, uint8_t *out, int c0, int c1, bool digital, bool tint)
{
    int x = c0;
#if defined(__SSE2__)
    if (digital) {
        if (x == 0 && x <= c1) {   // the byte before the first pixel is not the row's
            digitalPixel(in, out, digital, tint);
            ++x;
        }
        if (HaveAvx2) x = digitalSteps32(in, out, x, c1, tint);
        // Does the work for rows of 16 to 31 pixels, or for all longer ones without AVX2. After a
        // completed 32-pixel pass x is c1 + 1 and this returns at once.
        x = digitalSteps16(in, out, x, c1, tint);
    } else {
        // Tint only: blue inverted on the value written so far.
        for (; x + 15 <= c1; x += 16)
            for (int k = 0; k < 48; k += 16) store128(out + size_t(x) * 3 + k, _mm_xor_si128(load128(out + size_t(x) * 3 + k), load128(Places.blue + k)));
    }
#endif
    // Whatever is left: digital rows too short for a step, or up to 15 pixels at the end of a
    // tint-only row. Those cannot use an overlapping step, since inverting blue twice restores it.
    for (; x <= c1; ++x) digitalPixel(in + size_t(x) * 3, out + size_t(x) * 3, digital, tint);
}

// Used in both directions, degrees to slope and slope to degrees. A slope of 1 reads as about
// 45.00004 degrees.
constexpr double Pi = 3.14159;   // the value the measuring aids use

inline bool dark(uint32_t v) { return FrameHandler::IsDark(v); }
// Starts a run of the profile capture in the left-hand orientations: red 171 to 179 with almost no
// blue. Such a pixel can never pass endPixel, which needs red 191 or more, so start and end fall
// on different pixels there.
inline bool leftStart(uint32_t v)
{
    const uint32_t r = v & 0xFF, b = (v >> 16) & 0xFF;
    return r >= 171 && r <= 179 && b <= 1;
}
inline bool endPixel(uint32_t v)
{
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return r >= 191 && g >= 201 && b >= 4;
}

// The tangent line through points a and b: its slope, false for a pair that gives none.
bool tangentSlope(const FrameModes &m, int a, int b, double &slope)
{
    // Column -1 marks a point not yet set. Two points in one column would divide by zero, so a
    // vertical pair gives no line and `slope` stays unwritten. Points (100, 50) and (300, 150)
    // give 0.5.
    const auto &px = m.PointPixelX, &py = m.PointPixelY;
    if (px[size_t(b)] == -1 || px[size_t(b)] == px[size_t(a)]) return false;
    slope = double(py[size_t(b)] - py[size_t(a)]) / double(px[size_t(b)] - px[size_t(a)]);
    return true;
}

// The row the line from point a with this slope gives column i, truncated towards zero (a
// whole number already beyond 2^52; a zero's sign does not matter to its users).
inline double tangentRow(const FrameModes &m, int a, double slope, int i)
{
    // With point a at (100, 50) and slope 0.5, column 121 gives 60.5 and so row 60. The magnitude
    // test also keeps the conversion to int64_t within its range for very steep lines.
    const double v = i * slope - slope * m.PointPixelX[size_t(a)] + m.PointPixelY[size_t(a)];
    return std::fabs(v) < 0x1p52 ? double(int64_t(v)) : v;
}

// The lines of the tangent mode: points and the rows either side.
struct TangentPair {
    // Points a and b index the PointPixel arrays, `spread` is the number of extra rows on each
    // side, and the line appears once TangentClickState is greater than `state`. The second line
    // is thus three rows thick and needs a click state of 5 or more.
    int a, b, spread, state;
};
constexpr TangentPair TangentPairs[2] = {{1, 2, 0, 2}, {3, 4, 1, 4}};

void setIfInside(Frame &f, int x, int y, uint32_t v)
{
    if (f.contains(x, y)) f.setPixel(x, y, v);
}

// A cross-hair line pixel: inverted when the gauge is off zero, coloured when it reads 0.
inline void crossPixel(Frame &out, int x, int y, bool zero, bool digital)
{
    // 0xFFFF inverts red and green and leaves blue alone; 0x8000 flips only the top bit of green.
    // Inverting is its own inverse, so a pixel passed twice gets its old value back.
    if (zero) out.setPixel(x, y, digital ? PixelWhite : PixelRed);
    else out.xorPixel(x, y, digital ? 0x8000 : 0xFFFF);
}

} // namespace

bool CircleFromThreePoints(const std::array<int, 5> &x, const std::array<int, 5> &y, double &cx, double &cy, double &radius)
{
    // Entries 1 to 3 are the points; entry 0 is ignored. Each of the two equations a*x + b*y + c =
    // 0 says that the centre is equally far from two of the points, and Cramer's rule solves the
    // pair. The 64-bit integers keep the products exact where 32 bits would overflow. Points (20,
    // 10), (10, 20) and (0, 10) give det = -800, centre (10, 10) and radius 10.
    const int64_t x1 = x[1], y1 = y[1], x2 = x[2], y2 = y[2], x3 = x[3], y3 = y[3];
    const int64_t a1 = 2 * x1 - 2 * x2, b1 = 2 * y1 - 2 * y2, c1 = x2 * x2 + y2 * y2 - x1 * x1 - y1 * y1;
    const int64_t a2 = 2 * (x2 - x3), b2 = 2 * y2 - 2 * y3, c2 = x3 * x3 + y3 * y3 - x2 * x2 - y2 * y2;
    const int64_t det = a2 * b1 - a1 * b2;
    // Exact because all terms are integers: zero means that the points lie on one straight line or
    // that some coincide. The outputs are still set, so a caller may use them without looking at
    // the result.
    if (det == 0) {
        cx = cy = radius = 0;
        return false;
    }
    cx = double(b2 * c1 - b1 * c2) / double(det);
    cy = double(a1 * c2 - a2 * c1) / double(det);
    radius = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
    return true;
}

QString ValuePanelText(double value) { return forms::FormatFixed(value, 3, 2, forms::LocaleDecimalSeparator()); }

// Works out, for each row, the first and last column the line covers, so that RegionRow can draw
// it while that row is being handled. This works only if the pixels in each row form one unbroken
// run; otherwise inScan stays false and TangentLines draws the line column by column.
void MeasuringOverlays::planTangent(const FrameContext &c, TangentRows &t, int a, int b, int spread)
{
    double slope;
    if (!tangentSlope(c.Modes, a, b, slope)) return;
    // The rows of the frames before while the points and the region stay.
    const auto &px = c.Modes.PointPixelX, &py = c.Modes.PointPixelY;
    // Everything the plan depends on has to be in this key; an input left out would let an
    // outdated plan be reused.
    const std::array<int, 11> key{px[size_t(a)], py[size_t(a)], px[size_t(b)], py[size_t(b)], spread,
                                  c.RowFirst,    c.RowLast,     c.ColFirst,    c.ColLast,     c.W,    c.H};
    if (t.planned && t.plannedFor == key) {
        // A plan that failed is remembered too: oneRun is then false, and the line goes straight
        // to the drawing after the scan.
        t.inScan = t.oneRun;
        return;
    }
    t.planned = true;
    t.oneRun = false;
    t.plannedFor = key;
    // First = W with last = -1 marks a row without the line, and the drawing loop then runs zero
    // times.
    t.first.assign(size_t(c.H), c.W);
    t.last.assign(size_t(c.H), -1);
    for (int i = c.ColFirst; i <= c.ColLast; ++i) {
        const double v = tangentRow(c.Modes, a, slope, i);
        // Tested on the double before the conversion, since a steep line can give values no int
        // can hold. The spread widens the range because a line just outside the region still
        // reaches into it.
        if (!(v >= c.RowFirst - spread && v <= c.RowLast + spread)) continue;
        const int y = int(v);
        // With the line through (100, 50) and slope 0.5, row 60 gets columns 120 to 121 at spread
        // 0 and 118 to 123 at spread 1.
        for (int row = std::max(y - spread, c.RowFirst); row <= std::min(y + spread, c.RowLast); ++row) {
            int &first = t.first[size_t(row)], &last = t.last[size_t(row)];
            if (last >= 0 && last != i - 1) return;   // not one run: drawn after the scan
            if (last < 0) first = i;
            last = i;
        }
    }
    t.oneRun = t.inScan = true;
}

void MeasuringOverlays::drawTangentRow(FrameContext &c, const TangentRows &t, int row)
{
    uint8_t *px = c.Out.row(row);
    for (int x = t.first[size_t(row)], last = t.last[size_t(row)]; x <= last; ++x) {
        px[size_t(x) * 3] = uint8_t(PixelRed);
        px[size_t(x) * 3 + 1] = uint8_t(PixelRed >> 8);
        px[size_t(x) * 3 + 2] = uint8_t(PixelRed >> 16);
    }
}

void MeasuringOverlays::FrameStart(FrameContext &c)
{
    const FrameModes &m = c.Modes;
    // One entry per frame row, -1 for no column. rowProfileState_ is -1 while waiting for a scan,
    // -2 while one is collecting and 0 once the profile is complete. A new frame height makes the
    // old rows meaningless, so collecting starts again.
    if (int(rowProfile_.size()) != c.H) {
        rowProfile_.assign(size_t(std::max(c.H, 0)), -1);
        rowProfileState_ = -1;
    }
    if (m.RowProfileResetRequested) {
        std::fill(rowProfile_.begin(), rowProfile_.end(), -1);
        rowProfileState_ = -1;
    }
    linesColumns_.clear();
    linesRows_.clear();
    templateDrawn_ = false;
    for (int k = 0; k < 2; ++k) {
        const TangentPair &p = TangentPairs[k];
        // Cleared first, because planTangent returns early without touching it when the points
        // give no line.
        tangents_[size_t(k)].inScan = false;
        if (m.TangentClickState > p.state && !c.Empty) planTangent(c, tangents_[size_t(k)], p.a, p.b, p.spread);
    }
    // The capture begins and ends within this frame. Entries that stay -1 were never filled;
    // point_ counts from 1.
    if (m.ProfileCaptureRequested) {
        captureActive_ = true;
        rowCounter_ = m.DxfStepY;
        columnCounter_ = m.DxfStepX;
        point_ = 1;
        captured_.Columns.fill(-1);
        captured_.Rows.fill(-1);
    }
}

void MeasuringOverlays::RegionRow(FrameContext &c, int row)
{
    const FrameModes &m = c.Modes;
    // Start of the row: the capture's row step.
    bool sampled = false;
    if (captureActive_) {
        // With a step of 3 the counter goes 2, 1, 0, so the third, sixth and ninth region rows are
        // sampled. pointState_ starts again in each row: 0 looks for a start, 1 for an end, 2 is
        // done, which limits a row to two points.
        if (rowCounter_ == 0) rowCounter_ = m.DxfStepY;
        --rowCounter_;
        pointState_ = 0;
        sampled = rowCounter_ == 0;
    }
    // Collecting starts only at the first region row, so that a profile covers the whole region.
    if (row == c.RowFirst && rowProfileState_ == -1 && m.CmdProfiloDown) rowProfileState_ = -2;

    const bool digital = m.CmdDigitaleDown;
    const bool tint = m.CapturePointSet && m.CmdCatturaDown;
    const bool profiling = rowProfileState_ == -2 && m.CmdProfiloDown;
    const int c0 = c.ColFirst, c1 = c.ColLast;
    const uint8_t *in = c.In.row(row);
    uint8_t *out = c.Out.row(row);

    // Comes before the profile mark and the tangent lines, because the digital view overwrites the
    // whole row and would wipe them out.
    if (digital || tint) digitalRow(in, out, c0, c1, digital, tint);
    int &first = rowProfile_[size_t(row)];
    // Keeps the leftmost dark column, judged on the incoming pixels so that the digital view
    // cannot influence it.
    if (profiling && first == -1) {
        for (int x = c0; x <= c1; ++x)
            if (dark(c.In.pixel(x, row))) {
                first = x;
                break;
            }
    }
    // Shows the stored profile over later frames; the collecting frame itself is still in state
    // -2. The range test skips rows that have no column as well as columns outside the present
    // region.
    if (rowProfileState_ == 0 && m.CmdProfiloDown && first >= c0 && first <= c1) c.Out.setPixel(first, row, PixelMagenta);
    for (const TangentRows &t : tangents_)
        if (t.inScan) drawTangentRow(c, t, row);

    if (!sampled) {
        // The column counter runs on through rows that are not sampled only while examined
        // rows pass it; rows that are not sampled leave it alone.
        return;
    }
    const bool right = m.RightSide();
    for (int x = c0; x <= c1; ++x) {
        // The counter is not reset at the start of a row. With a step of 3 and 100 columns, one
        // column is left over, so the next sampled row is examined one column earlier.
        if (--columnCounter_ != 0) continue;
        columnCounter_ = m.DxfStepX;
        const uint32_t v = c.In.pixel(x, row);
        auto store = [&] {
            // Points beyond the capacity are dropped while the scan goes on.
            if (point_ <= ProfilePointCount) {
                captured_.Columns[size_t(point_ - 1)] = x;
                captured_.Rows[size_t(point_ - 1)] = row;
                ++point_;
            }
        };
        if (right) {
            if (FrameHandler::IsTip(v) && pointState_ == 0) {
                store();
                pointState_ = 1;
            }
        } else if (leftStart(v) && pointState_ == 0) {
            // A start too close to the border is not stored but still moves the state on, so the
            // end of that run is recorded without its start.
            if (x >= c.Q + 4) store();
            pointState_ = 1;
        }
        if (endPixel(v) && pointState_ == 1) {
            store();
            pointState_ = 2;
        }
    }
}

void MeasuringOverlays::ScanEnd(FrameContext &c)
{
    // The scan has passed all region rows, so the profile is complete and is shown from the next
    // frame on.
    if (c.Modes.CmdProfiloDown && rowProfileState_ == -2) rowProfileState_ = 0;
}

void MeasuringOverlays::AngleTemplate(FrameContext &c)
{
    if (!c.Modes.AngleTemplateOn) return;
    templateDrawn_ = true;
    // Draws a line through the frame centre and its mirror image, one pixel of each per column. At
    // 640 x 480 and 30 degrees, column 420 gives 297.7, hence rows 297 and 182.
    const double t = std::tan(c.Modes.AngleTemplateDeg * Pi / 180.0);
    const double cx = c.W / 2.0, cy = c.H / 2.0;
    for (int i = 0; i < c.W; ++i) {
        const double y = (i - cx) * t + cy;
        // Strict limits on both sides keep the row and its mirror H - 1 - row inside the frame.
        if (!(0 < y && y < c.H - 1)) continue;
        const int row = int(std::floor(y));
        c.Out.setPixel(i, row, PixelMagenta);
        c.Out.setPixel(i, c.H - 1 - row, PixelMagenta);
    }
}

void MeasuringOverlays::Circle(FrameContext &c)
{
    const FrameModes &m = c.Modes;
    if (!m.CircleTemplateOn && m.CircleClickState != 4) return;
    double cx, cy, r;
    // Three clicked points take precedence over the template centred in the frame, and their
    // radius is reported so that the main thread can take it over. Points on one line give radius
    // 0: the panel shows that value and nothing is drawn, because h is never above 0.
    if (m.CircleClickState == 4) {
        CircleFromThreePoints(m.PointPixelX, m.PointPixelY, cx, cy, r);
        c.Results.CircleTemplateRadiusPx = r;
        c.Results.ValoreM3.Caption = QStringLiteral("R ") + ValuePanelText(r * m.MmPerPixelL);
        c.Results.ValoreM3.Visible = true;
    } else {
        cx = c.W / 2.0;
        cy = c.H / 2.0;
        r = m.CircleTemplateRadiusPx;
    }
    templateDrawn_ = true;
    for (int i = 0; i < c.W; ++i) {
        const double d = i - cx;
        if (!(std::abs(d) <= r)) continue;
        // Half the height of the circle at this column: radius 50 at 30 columns from the centre
        // gives 40, so the pixels lie 40 rows either side of cy.
        const double h = std::sqrt(r * r - d * d);
        if (!(0 < h && h < c.H - 1)) continue;
        const double k = std::floor(h);
        if (k + cy < c.H) setIfInside(c.Out, i, int(std::trunc(k + cy)), PixelMagenta);
        if (k < cy) setIfInside(c.Out, i, int(std::trunc(cy - k)), PixelMagenta);
    }
}

void MeasuringOverlays::CrossHair(FrameContext &c)
{
    const bool digital = c.Modes.CmdDigitaleDown;
    const int col = c.W / 2, row = c.H / 2;
    // The vertical line follows the R gauge and the horizontal one the L gauge, each with its
    // value from before this frame. Where both are inverted, the crossing pixel is passed twice
    // and keeps its picture value.
    for (int y = 0; y < c.H; ++y) crossPixel(c.Out, col, y, c.LastDistanzaR == 0, digital);
    for (int x = 0; x < c.W; ++x) crossPixel(c.Out, x, row, c.LastDistanzaL == 0, digital);
    // Noted so that TangentLines knows which pixels of its lines have been covered.
    linesColumns_.push_back(col);
    linesRows_.push_back(row);
}

void MeasuringOverlays::EdgeLines(FrameContext &c)
{
    // Only an edge clear of the border gets a line: with W = 640 and Q = 10, columns 12 to 628.
    // The start value 9999 for "no edge" falls outside this in any frame of ordinary width.
    if (c.Q + 1 < c.EdgeColumn && c.EdgeColumn < c.W - c.Q - 1) {
        for (int y = 0; y < c.H; ++y) c.Out.setPixel(c.EdgeColumn, y, PixelGreen);
        linesColumns_.push_back(c.EdgeColumn);
    }
    if (c.P + 1 < c.EdgeRow && c.EdgeRow < c.H - c.P - 1 && !c.Modes.CmdEccentricoDown) {
        for (int x = 0; x < c.W; ++x) c.Out.setPixel(x, c.EdgeRow, PixelGreen);
        linesRows_.push_back(c.EdgeRow);
    }
}

void MeasuringOverlays::TangentLines(FrameContext &c)
{
    const FrameModes &m = c.Modes;
    // One line from points a and b; `spread` rows either side of it.
    auto line = [&](int k, ValuePanelResult &panel) {
        const TangentPair &p = TangentPairs[k];
        double slope;
        if (!tangentSlope(m, p.a, p.b, slope)) return;
        // The angle is reported even when the search region is empty and no line can be drawn.
        panel.Caption = QStringLiteral("@ ") + ValuePanelText(std::atan(slope) * 180.0 / Pi);
        panel.Visible = true;
        if (c.Empty) return;
        const TangentRows &t = tangents_[size_t(k)];
        if (t.inScan) {
            // Drawn in the scan: again where the lines and templates drawn since lie over it.
            if (templateDrawn_) {
                // Template pixels may lie anywhere, so the whole line is drawn again. Otherwise
                // only its crossings with the noted columns and rows need repair, which saves
                // going through the line a second time.
                for (int row = c.RowFirst; row <= c.RowLast; ++row) drawTangentRow(c, t, row);
                return;
            }
            for (int x : linesColumns_)
                for (int row = c.RowFirst; row <= c.RowLast; ++row)
                    if (t.first[size_t(row)] <= x && x <= t.last[size_t(row)]) c.Out.setPixel(x, row, PixelRed);
            for (int row : linesRows_)
                if (row >= c.RowFirst && row <= c.RowLast) drawTangentRow(c, t, row);
            return;
        }
        constexpr int Ahead = 16;   // columns: the pixels lie in rows far apart, fetched early
        for (int i = c.ColFirst; i <= c.ColLast; ++i) {
            const double ahead = tangentRow(m, p.a, slope, i + Ahead);
            // The range tests come before the conversion and the row lookup, so the address is
            // always formed from a row and a column of the region.
            if (ahead >= c.RowFirst && ahead <= c.RowLast && i + Ahead <= c.ColLast)
                __builtin_prefetch(c.Out.row(int(ahead)) + size_t(i + Ahead) * 3, 1);
            const double v = tangentRow(m, p.a, slope, i);
            if (!(v >= c.RowFirst - p.spread && v <= c.RowLast + p.spread)) continue;
            const int y = int(v);
            for (int row = std::max(y - p.spread, c.RowFirst); row <= std::min(y + p.spread, c.RowLast); ++row)
                c.Out.setPixel(i, row, PixelRed);
        }
    };
    if (m.TangentClickState > TangentPairs[0].state) line(0, c.Results.ValoreM1);
    if (m.TangentClickState > TangentPairs[1].state) line(1, c.Results.ValoreM2);
}

void MeasuringOverlays::PointCrosses(FrameContext &c)
{
    const FrameModes &m = c.Modes;
    // Three crosses for the circle, four for the tangents and three for the distance picture, the
    // circle winning if several apply. Points at 0 or below, which includes the unset -1, are
    // skipped.
    int n = 0;
    if (m.CircleClickState > 1) n = 3;
    else if (m.TangentClickState > 1) n = 4;
    else if (m.DistancePictureMode) n = 3;
    for (int k = 1; k <= n; ++k) {
        const int x = m.PointPixelX[size_t(k)], y = m.PointPixelY[size_t(k)];
        if (x <= 0 || y <= 0) continue;
        // Arms of 13 pixels, clipped at the frame's edge. The centre is inverted by both arms and
        // so keeps its picture value, leaving the chosen pixel itself visible.
        for (int d = -6; d <= 6; ++d) {
            if (c.Out.contains(x + d, y)) c.Out.xorPixel(x + d, y, 0xFFFFFF);
            if (c.Out.contains(x, y + d)) c.Out.xorPixel(x, y + d, 0xFFFFFF);
        }
    }
}

void MeasuringOverlays::OuterColumnLine(FrameContext &c)
{
    if (c.OuterColumn < 0 || c.OuterColumn >= c.W) return;
    for (int y = 0; y < c.H; ++y) c.Out.setPixel(c.OuterColumn, y, PixelMagenta);
}

void MeasuringOverlays::FrameEnd(FrameContext &c)
{
    if (!captureActive_) return;
    // Delivered even if fewer points were found than there is room for; clearing the flag makes
    // each request yield one capture.
    c.Results.ProfileCapture = captured_;
    captureActive_ = false;
}

void CopyZoomBlock(const Frame &in, Frame &out)
{
    // Copies the 81 x 81 pixels around the centre unscaled into the top left corner: at 640 x 480,
    // columns 280 to 360 and rows 200 to 280, with the centre landing at (40, 40). They come from
    // `in`, so overlays drawn on `out` do not appear in the block. In small frames, places without
    // a source pixel are left as they were.
    const int cx = in.width() / 2, cy = in.height() / 2;
    for (int j = 0; j <= 80; ++j)
        for (int i = 0; i <= 80; ++i) {
            const int sx = cx + i - 40, sy = cy + j - 40;
            if (in.contains(sx, sy) && out.contains(i, j)) out.setPixel(i, j, in.pixel(sx, sy));
        }
}
