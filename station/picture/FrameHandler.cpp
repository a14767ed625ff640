#include "picture/FrameHandler.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- FrameModes ----

void FrameModes::ClearOneShots()
{
    ProfileCaptureRequested = false;
    SnapshotRequested = false;
    SnapshotFileName.clear();
    SnapshotFilterIndex = 0;
    OuterColumnResetRequested = false;
    RowProfileResetRequested = false;
}

FrameModes FrameModesRecord::Copy() const
{
    std::lock_guard g(FrameModesLock);
    return modes_;
}

FrameModes FrameModesRecord::Take()
{
    std::lock_guard g(FrameModesLock);
    FrameModes copy = modes_;
    modes_.ClearOneShots();
    return copy;
}

// ---- FrameResults ----

namespace {

template <class T> void keepOlder(std::optional<T> &mine, const std::optional<T> &older)
{
    if (!mine && older) mine = older;
}

} // namespace

void FrameResults::MergeOlder(const FrameResults &older)
{
    keepOlder(DistanzaRValue, older.DistanzaRValue);
    keepOlder(DistanzaRHandColor, older.DistanzaRHandColor);
    keepOlder(DistanzaLValue, older.DistanzaLValue);
    keepOlder(DistanzaLHandColor, older.DistanzaLHandColor);
    keepOlder(FuocoValue, older.FuocoValue);
    keepOlder(QuotaYSegmentColor, older.QuotaYSegmentColor);
    keepOlder(QuotaYCentreColor, older.QuotaYCentreColor);
    // Panel items of frames drawn before the main thread last changed them are out of date.
    if (older.PanelGeneration != PanelGeneration) return;
    for (auto [mine, old] : {std::pair{&ValoreM1, &older.ValoreM1}, std::pair{&ValoreM2, &older.ValoreM2},
                             std::pair{&ValoreM3, &older.ValoreM3}}) {
        keepOlder(mine->Caption, old->Caption);
        keepOlder(mine->Visible, old->Visible);
    }
    keepOlder(CircleTemplateRadiusPx, older.CircleTemplateRadiusPx);
}

bool FrameResultsMailbox::Post(FrameResults results)
{
    FrameItems items;
    items.Sequence = results.Sequence;
    items.Snapshot = std::move(results.Snapshot);
    items.ProfileCapture = std::move(results.ProfileCapture);
    results.Snapshot.reset();
    results.ProfileCapture.reset();
    std::lock_guard g(m_);
    const bool wasEmpty = !waiting_ && items_.empty();
    if (items.Snapshot || items.ProfileCapture) items_.push_back(std::move(items));
    if (waiting_) results.MergeOlder(*waiting_);
    waiting_ = std::move(results);
    return wasEmpty;
}

FrameResultsMailbox::Delivery FrameResultsMailbox::Take()
{
    Delivery d;
    std::lock_guard g(m_);
    d.Newest = std::move(waiting_);
    waiting_.reset();
    d.Items.swap(items_);
    return d;
}

bool FrameResultsMailbox::Empty() const
{
    std::lock_guard g(m_);
    return !waiting_ && items_.empty();
}

// ---- FrameHandler ----

bool FrameHandler::IsTip(uint32_t v)
{
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return r >= 171 && r <= 179 && g <= 199 && b <= 1;
}

bool FrameHandler::IsRightFocusEnd(uint32_t v)
{
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return r <= 159 && g <= 199 && b <= 1;
}

bool FrameHandler::IsLeftFocusEnd(uint32_t v)
{
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return r >= 101 && g >= 41 && b <= 1;
}

namespace {

inline bool darkByte(uint8_t r) { return uint8_t(r - 41) <= 118; }
inline bool tipBytes(const uint8_t *p) { return uint8_t(p[0] - 171) <= 8 && p[1] <= 199 && p[2] <= 1; }

// The scans below look at 16 pixels (48 bytes) at a time: a bit per byte tells whether the
// byte lies in a range, and the bits of the red bytes (every third) decide.
#if defined(__SSE2__)
constexpr uint64_t RedBits = 0x0000249249249249ULL;   // bits 0, 3, ..., 45
constexpr int Block = 16;

inline __m128i load16(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }

// 0xFF in the bytes of x that lie in lo..lo+span (unsigned): x - lo - 128 below span - 128 as
// signed bytes.
inline __m128i inRange16(__m128i x, uint8_t lo, uint8_t span)
{
    return _mm_cmplt_epi8(_mm_sub_epi8(x, _mm_set1_epi8(char(lo + 128))), _mm_set1_epi8(char(span - 127)));
}

inline uint64_t inRange48(const uint8_t *p, uint8_t lo, uint8_t span)
{
    auto one = [&](const uint8_t *q) { return uint64_t(uint32_t(_mm_movemask_epi8(inRange16(load16(q), lo, span)))); };
    return one(p) | (one(p + 16) << 16) | (one(p + 32) << 32);
}

inline uint64_t darkMask(const uint8_t *p) { return inRange48(p, 41, 118) & RedBits; }
inline uint64_t tipMask(const uint8_t *p)
{
    const uint64_t red = inRange48(p, 171, 8) & RedBits;
    if (!red) return 0;
    return red & (inRange48(p, 0, 199) >> 1) & (inRange48(p, 0, 1) >> 2);
}

// Whether any of the 16 pixels has a dark red or a tip pixel's red: one test for both searches.
inline bool darkOrTipRed(const uint8_t *p)
{
    const __m128i red0 = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const __m128i red1 = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
    const __m128i red2 = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
    auto hit = [](__m128i x) { return _mm_or_si128(inRange16(x, 41, 118), inRange16(x, 171, 8)); };
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_and_si128(hit(load16(p)), red0), _mm_and_si128(hit(load16(p + 16)), red1)),
                                     _mm_and_si128(hit(load16(p + 32)), red2));
    return _mm_movemask_epi8(any) != 0;
}

template <class Mask, class One> int scanForward(const uint8_t *row, int from, int to, Mask mask, One one)
{
    int c = from;
    for (; c + Block - 1 <= to; c += Block)
        if (const uint64_t m = mask(row + size_t(c) * 3)) return c + __builtin_ctzll(m) / 3;
    for (; c <= to; ++c)
        if (one(row + size_t(c) * 3)) return c;
    return -1;
}

template <class Mask, class One> int scanBackward(const uint8_t *row, int from, int to, Mask mask, One one)
{
    int c = to;
    for (; c - (Block - 1) >= from; c -= Block)
        if (const uint64_t m = mask(row + size_t(c - (Block - 1)) * 3)) return c - (Block - 1) + (63 - __builtin_clzll(m)) / 3;
    for (; c >= from; --c)
        if (one(row + size_t(c) * 3)) return c;
    return -1;
}
#else
template <class Mask, class One> int scanForward(const uint8_t *row, int from, int to, Mask, One one)
{
    for (int c = from; c <= to; ++c)
        if (one(row + size_t(c) * 3)) return c;
    return -1;
}
template <class Mask, class One> int scanBackward(const uint8_t *row, int from, int to, Mask, One one)
{
    for (int c = to; c >= from; --c)
        if (one(row + size_t(c) * 3)) return c;
    return -1;
}
inline uint64_t darkMask(const uint8_t *) { return 0; }
inline uint64_t tipMask(const uint8_t *) { return 0; }
#endif

inline bool darkPixel(const uint8_t *p) { return darkByte(p[0]); }

// First and last columns in [from, to] whose pixel is dark or a tip pixel; -1 when none.
int firstDark(const uint8_t *row, int from, int to) { return scanForward(row, from, to, darkMask, darkPixel); }
int lastDark(const uint8_t *row, int from, int to) { return scanBackward(row, from, to, darkMask, darkPixel); }
int firstTip(const uint8_t *row, int from, int to) { return scanForward(row, from, to, tipMask, tipBytes); }
int lastTip(const uint8_t *row, int from, int to) { return scanBackward(row, from, to, tipMask, tipBytes); }

// One row of the right side: the first dark column in [from, to] and the first tip column in
// [from, tipTo] (tipTo <= to; none searched when tipTo < from). The two searches share one
// pass while both go on, so a row without either is read once.
void firstDarkAndTip(const uint8_t *row, int from, int to, int tipTo, int &dark, int &tip)
{
    dark = tip = -1;
    int c = from;
#if defined(__SSE2__)
    for (; c + Block - 1 <= tipTo; c += Block) {
        if (!darkOrTipRed(row + size_t(c) * 3)) continue;
        if (const uint64_t m = darkMask(row + size_t(c) * 3)) dark = c + __builtin_ctzll(m) / 3;
        if (const uint64_t m = tipMask(row + size_t(c) * 3)) tip = c + __builtin_ctzll(m) / 3;
        if (dark >= 0 || tip >= 0) break;
    }
#endif
    if (dark < 0) dark = firstDark(row, c, to);
    if (tip < 0 && tipTo >= c) tip = firstTip(row, c, tipTo);
}

// The same for the left side, from the right: the last dark column in [from, to] and the last
// tip column in [tipFrom, to] (tipFrom >= from).
void lastDarkAndTip(const uint8_t *row, int from, int to, int tipFrom, int &dark, int &tip)
{
    dark = tip = -1;
    int c = to;
#if defined(__SSE2__)
    for (; c - (Block - 1) >= tipFrom; c -= Block) {
        const uint8_t *p = row + size_t(c - (Block - 1)) * 3;
        if (!darkOrTipRed(p)) continue;
        if (const uint64_t m = darkMask(p)) dark = c - (Block - 1) + (63 - __builtin_clzll(m)) / 3;
        if (const uint64_t m = tipMask(p)) tip = c - (Block - 1) + (63 - __builtin_clzll(m)) / 3;
        if (dark >= 0 || tip >= 0) break;
    }
#endif
    if (dark < 0) dark = lastDark(row, from, c);
    if (tip < 0 && c >= tipFrom) tip = lastTip(row, tipFrom, c);
}

// What the edge search has found so far in a frame.
struct EdgeSearch {
    int EdgeColumn, EdgeRow, TipColumn, TipRow;
};

// One interior row of the right side: the first dark column and the first tip column before
// the tip found so far.
void SearchRowRight(const uint8_t *px, int row, int c0, int c1, const FrameModes &m, int &outerColumn, EdgeSearch &s)
{
    int d = -1, t = -1;
    firstDarkAndTip(px, c0, c1, s.TipColumn > c0 ? std::min(c1, s.TipColumn - 1) : c0 - 1, d, t);
    if (d >= 0) {
        if (m.CmdEccentricoDown && outerColumn >= 0 && outerColumn > d) outerColumn = d;
        if (d < s.EdgeColumn) {
            s.EdgeColumn = d;
            if (m.CentreOrientation()) s.EdgeRow = row;
        }
    }
    if (t >= 0) {
        s.TipColumn = t;
        s.TipRow = row;
    }
    if (d >= 0 && !m.CentreOrientation()) {
        if (m.BottomOrientation() ? row > s.EdgeRow : row < s.EdgeRow) s.EdgeRow = row;
    }
}

// The same for the left side, from the right.
void SearchRowLeft(const uint8_t *px, int row, int c0, int c1, const FrameModes &m, int &outerColumn, EdgeSearch &s)
{
    int d = -1, t = -1;
    lastDarkAndTip(px, c0, c1, s.TipColumn < c1 ? std::max(c0, s.TipColumn + 1) : c1 + 1, d, t);
    if (d >= 0) {
        if (m.CmdEccentricoDown && outerColumn < d) outerColumn = d;
        if (d > s.EdgeColumn) {
            s.EdgeColumn = d;
            if (m.CentreOrientation()) s.EdgeRow = row;
        }
        if (!m.CentreOrientation() && (m.BottomOrientation() ? row > s.EdgeRow : row < s.EdgeRow)) s.EdgeRow = row;
    }
    if (t >= 0) {
        s.TipColumn = t;
        s.TipRow = row;
    }
}

// The region row by row from the top: the edge search on the interior rows and columns, and
// each row of the region, border included, for the drawing steps.
void ScanRegion(FrameContext &ctx, FrameDrawing *drawing, int &outerColumn, EdgeSearch &s)
{
    const int P = ctx.P, Q = ctx.Q, W = ctx.W, H = ctx.H;
    const int innerRowFirst = std::max(P + 1, 0), innerRowLast = std::min(H - P - 1, H - 1);
    const int c0 = std::max(Q + 1, 0), c1 = std::min(W - Q - 1, W - 1);
    const bool right = ctx.Modes.RightSide();
    for (int row = ctx.RowFirst; row <= ctx.RowLast; ++row) {
        if (row >= innerRowFirst && row <= innerRowLast && c0 <= c1) {
            if (right) SearchRowRight(ctx.In.row(row), row, c0, c1, ctx.Modes, outerColumn, s);
            else SearchRowLeft(ctx.In.row(row), row, c0, c1, ctx.Modes, outerColumn, s);
        }
        if (drawing) {
            ctx.EdgeColumn = s.EdgeColumn;
            ctx.EdgeRow = s.EdgeRow;
            ctx.OuterColumn = outerColumn;
            drawing->RegionRow(ctx, row);
        }
    }
}

} // namespace

FrameResults FrameHandler::Process(const video::Frame &in, video::Frame &out, const FrameModes &m)
{
    FrameResults r;
    r.Sequence = ++frames_;
    r.PanelGeneration = m.PanelGeneration;
    const int W = out.width(), H = out.height();
    const double halfW = W / 2.0, halfH = H / 2.0;

    // 1. Resets that came with the requests.
    if (m.OuterColumnResetRequested) outerColumn_ = m.OuterColumnResetValue;

    // 2. Snapshot: the incoming frame as it arrived.
    if (m.SnapshotRequested) r.Snapshot = SnapshotPicture{in.toImage(), m.SnapshotFileName, m.SnapshotFilterIndex};

    // 4. Start values.
    const bool right = m.RightSide();
    int edgeCol = right ? NoEdgeRight : 0;
    int tipCol = edgeCol;
    int tipRow = NoEdgeRight;
    int edgeRow = m.BottomOrientation() ? 0 : NoEdgeRight;

    // 5. Search region.
    int P = 10, Q = 10;
    if (m.CapturePointSet && m.CmdCatturaDown) {
        P = m.CapturePointY;
        Q = m.CapturePointX;
    }
    FrameContext ctx{m, in, out, r};
    ctx.W = W;
    ctx.H = H;
    ctx.P = P;
    ctx.Q = Q;
    ctx.Empty = (H - P < P) || (W - Q < Q);
    ctx.RowFirst = std::max(P, 0);
    ctx.RowLast = std::min(H - P, H - 1);
    ctx.ColFirst = std::max(Q, 0);
    ctx.ColLast = std::min(W - Q, W - 1);
    if (ctx.RowFirst > ctx.RowLast || ctx.ColFirst > ctx.ColLast || in.width() != W || in.height() != H) ctx.Empty = true;
    ctx.OuterColumn = outerColumn_;
    ctx.LastDistanzaR = lastR_;
    ctx.LastDistanzaL = lastL_;
    ctx.EdgeColumn = edgeCol;
    ctx.EdgeRow = edgeRow;
    if (drawing_) drawing_->FrameStart(ctx);

    // 6. The scan, row by row from the top.
    EdgeSearch found{edgeCol, edgeRow, tipCol, tipRow};
    if (!ctx.Empty) ScanRegion(ctx, drawing_, outerColumn_, found);
    edgeCol = found.EdgeColumn;
    edgeRow = found.EdgeRow;
    tipCol = found.TipColumn;
    tipRow = found.TipRow;

    // 7. End of the scan.
    ctx.EdgeColumn = edgeCol;
    ctx.EdgeRow = edgeRow;
    ctx.OuterColumn = outerColumn_;
    if (drawing_) drawing_->ScanEnd(ctx);

    // 8. Second tip point and focus.
    int secondTip = tipCol;
    if (tipRow != NoEdgeRight && tipRow >= 0 && tipRow < in.height()) {
        const int from = std::max(Q, 0), to = std::min(W - Q, in.width() - 1);
        for (int c = std::max(from, tipCol + 1); c <= to; ++c) {
            const uint32_t v = in.pixel(c, tipRow);
            if (right ? IsRightFocusEnd(v) : IsLeftFocusEnd(v)) {
                secondTip = c;
                break;
            }
        }
    }
    const int focusWidth = tipRow != NoEdgeRight ? std::abs(secondTip - tipCol) : 0;
    if (focusFrameCount_ > 4) {
        r.FuocoValue = focusSum_ / 4.0;
        focusFrameCount_ = 1;
        focusSum_ = 0;
    } else {
        focusSum_ += focusWidth;
        ++focusFrameCount_;
    }

    // 9. The left side's edge lies one column further in.
    if (!right) edgeCol -= 1;
    ctx.EdgeColumn = edgeCol;

    // 10. Overlays, with the segment gauge colours and the gauge hands in their places.
    if (drawing_) {
        drawing_->AngleTemplate(ctx);
        drawing_->Circle(ctx);
    }
    r.QuotaXSegmentColor = r.QuotaXCentreColor = GaugeGreen;
    if (!m.CmdEccentricoDown) r.QuotaYSegmentColor = r.QuotaYCentreColor = GaugeRed;
    if (!m.CmdFissaDown) {
        if (!(Q + 1 < edgeCol && edgeCol < W - Q - 1)) r.QuotaXSegmentColor = r.QuotaXCentreColor = GaugeGrey;
        if (!(P + 1 < edgeRow && edgeRow < H - P - 1 && !m.CmdEccentricoDown))
            r.QuotaYSegmentColor = r.QuotaYCentreColor = GaugeGrey;
    }
    if (m.CmdFissaDown) {
        r.DistanzaRHandColor = lastR_ != 0 ? GaugeRed : GaugeLightGreen;
        r.DistanzaLHandColor = lastL_ != 0 ? GaugeRed : GaugeLightGreen;
        if (drawing_) drawing_->CrossHair(ctx);
    } else if (drawing_) {
        drawing_->EdgeLines(ctx);
    }
    if (drawing_) {
        drawing_->TangentLines(ctx);
        drawing_->PointCrosses(ctx);
    }

    // 11. Deviation gauges, in hundredths of a millimetre from the picture centre.
    if (m.CmdFissaDown) {
        r.DistanzaLVisible = true;
        lastR_ = (edgeCol - halfW) * 100.0 * m.MmPerPixelD * (m.RadiusMode ? 1.0 : 2.0);
        lastL_ = (edgeRow - halfH) * 100.0 * m.MmPerPixelL;
        r.DistanzaRValue = lastR_;
        r.DistanzaLValue = lastL_;
    } else {
        r.DistanzaLVisible = false;
    }
    r.DistanzaRCaption = DeviationCaption;
    r.DistanzaRMaximum = 25;
    r.DistanzaRMinimum = -25;

    // 12. Eccentric height against the outer column.
    if (m.CmdEccentricoDown && outerColumn_ >= 0 && outerColumn_ < W) {
        r.DistanzaRVisible = true;
        r.DistanzaRHandColor = GaugeRed;
        r.DistanzaRCaption = DeviationCaption;
        r.DistanzaRMaximum = 0;
        r.DistanzaRMinimum = -50;
        ctx.OuterColumn = outerColumn_;
        if (drawing_) drawing_->OuterColumnLine(ctx);
        eccentricHeight_ = std::abs((outerColumn_ - edgeCol) * m.MmPerPixelD);
        lastR_ = -100.0 * eccentricHeight_;
        r.DistanzaRValue = lastR_;
    }

    // 13.
    r.DistanzaRVisible = m.CmdEccentricoDown || m.CmdFissaDown;

    // 14.
    if (drawing_) drawing_->FrameEnd(ctx);

    // 15.
    r.EdgeColumn = edgeCol;
    r.EdgeRow = edgeRow;
    r.OuterColumn = outerColumn_;
    r.EccentricHeight = eccentricHeight_;
    return r;
}
