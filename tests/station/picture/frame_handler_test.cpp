/*
 * Feeds synthetic camera frames to the frame handler and checks the edge, outer column, focus
 * width and gauge colours it reports. Small helpers paint dark or coloured pixels on a light frame
 * and build the modes for one orientation. A handler carries focus sums, gauge values and the
 * outer column from frame to frame, so tests of sequences keep one handler and the others start a
 * new one. Further tests cover the drawing steps and the two hand-over points between threads: the
 * record of modes with its one-time requests and the mailbox of results. The last test compares
 * the handler with a plain pixel-by-pixel search on scattered frames.
 */
#include "picture/FrameHandler.h"

#include <gtest/gtest.h>

#include <thread>

using video::Frame;

namespace {

// Red is the lowest byte, then green, then blue: 0x006EAF is red 0xAF = 175, green 0x6E = 110 and
// blue 0.
constexpr uint32_t Background = 0xE6E6E6;   // red 230: not dark
constexpr uint32_t Dark = 0x505050;         // red 80
constexpr uint32_t Tip = 0x006EAF;          // red 175, green 110, blue 0
constexpr uint32_t RightFocusEnd = 0x003296; // red 150, green 50, blue 0
constexpr uint32_t LeftFocusEnd = 0x0064C8;  // red 200, green 100, blue 0

// At this size the default margin of 10 gives a region of columns 10 to 1014 and rows 10 to 758,
// numbers that many tests below rely on.
Frame blank()
{
    Frame f(1024, 768);
    f.fill(Background);
    return f;
}

// Both corners are included, so a block from 400 to 600 has 600 as its largest dark column.
void block(Frame &f, int c0, int r0, int c1, int r1, uint32_t v = Dark)
{
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x) f.setPixel(x, y, v);
}

// Orientations 1 to 3 are the right side and 4 to 6 the left; fissa holds the cross-hair fixed. At
// 0.01 mm per pixel a distance in hundredths of a millimetre equals the distance in pixels, which
// keeps the expected values easy to work out.
FrameModes modes(int orientation, bool fissa = false)
{
    FrameModes m;
    m.Orientation = orientation;
    m.CmdFissaDown = fissa;
    m.MmPerPixelD = 0.01;
    m.MmPerPixelL = 0.01;
    return m;
}

// Runs one frame and keeps the outgoing copy.
struct Runner {
    // Lives as long as the Runner, so repeated calls act as successive frames of one camera. A new
    // Runner forgets the focus sum, the gauges and the outer column.
    FrameHandler handler;
    Frame out;
    FrameResults operator()(const Frame &in, const FrameModes &m)
    {
        out = in;
        return handler.Process(in, out, m);
    }
};

// Records what the drawing steps were given.
struct Recorder : FrameDrawing {
    // Rows are kept apart from the named steps, because one call per region row would swamp the
    // order being checked.
    std::vector<int> rows;
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    bool empty = false;
    std::vector<std::string> steps;
    void FrameStart(FrameContext &c) override
    {
        firstRow = c.RowFirst;
        lastRow = c.RowLast;
        firstCol = c.ColFirst;
        lastCol = c.ColLast;
        empty = c.Empty;
        steps.push_back("start");
    }
    void RegionRow(FrameContext &c, int row) override
    {
        rows.push_back(row);
        // Drawing dark pixels into the outgoing frame must not move the edge.
        for (int x = c.ColFirst; x <= c.ColLast; ++x) c.Out.setPixel(x, row, Dark);
    }
    void ScanEnd(FrameContext &) override { steps.push_back("scan"); }
    void AngleTemplate(FrameContext &) override { steps.push_back("angle"); }
    void Circle(FrameContext &) override { steps.push_back("circle"); }
    void CrossHair(FrameContext &) override { steps.push_back("cross"); }
    // The column is part of the recorded text, so one comparison covers both the order of the
    // steps and the value they were given.
    void EdgeLines(FrameContext &c) override { steps.push_back("edge " + std::to_string(c.EdgeColumn)); }
    void TangentLines(FrameContext &) override { steps.push_back("tangent"); }
    void PointCrosses(FrameContext &) override { steps.push_back("points"); }
    void OuterColumnLine(FrameContext &c) override { steps.push_back("outer " + std::to_string(c.OuterColumn)); }
    void FrameEnd(FrameContext &) override { steps.push_back("end"); }
};

} // namespace

TEST(FrameHandlerEdge, EachOrientationFindsItsColumnAndRow)
{
    Frame in = blank();
    block(in, 400, 300, 600, 500);   // the tool
    in.setPixel(350, 450, Dark);      // one stray dark pixel left of it
    struct Case { int orientation; int column, row; };
    const Case cases[] = {
        {1, 350, 300}, {2, 350, 500}, {3, 350, 450},   // right side: smallest column
        {4, 599, 300}, {5, 599, 500}, {6, 599, 300},   // left side: largest column minus 1
    };
    // Orientations 1 and 4 take the topmost dark row, 2 and 5 the lowest, and 3 and 6 the row of
    // the edge pixel itself. The stray pixel at (350, 450) therefore sets the column for 1 to 3,
    // but the row only for 3.
    for (const Case &c : cases) {
        Runner run;
        const FrameResults r = run(in, modes(c.orientation));
        EXPECT_EQ(r.EdgeColumn, c.column) << "orientation " << c.orientation;
        EXPECT_EQ(r.EdgeRow, c.row) << "orientation " << c.orientation;
    }
}

// An equal column must not replace the one already found. Scanning from the top, (200, 100) beats
// (200, 200), and on the left side (700, 150) beats (700, 250).
TEST(FrameHandlerEdge, TiesGoToTheTopmostPixel)
{
    Frame in = blank();
    in.setPixel(200, 100, Dark);
    in.setPixel(200, 200, Dark);
    in.setPixel(700, 150, Dark);
    in.setPixel(700, 250, Dark);
    Runner run;
    FrameResults r = run(in, modes(3));
    EXPECT_EQ(r.EdgeColumn, 200);
    EXPECT_EQ(r.EdgeRow, 100);
    r = run(in, modes(6));
    EXPECT_EQ(r.EdgeColumn, 699);
    EXPECT_EQ(r.EdgeRow, 150);
}

TEST(FrameHandlerEdge, NoEdgeGivesTheStartValuesAndGreyGauges)
{
    Frame border = blank();
    // Dark only on the region's border rows and columns (10, 758 and 10, 1014).
    block(border, 10, 10, 1014, 10);
    // The region's outermost rows and columns are drawn on but not measured; measuring covers
    // columns 11 to 1013 and rows 11 to 757. These four dark strips must therefore give the same
    // result as a blank frame.
    block(border, 10, 758, 1014, 758);
    block(border, 10, 10, 10, 758);
    block(border, 1014, 10, 1014, 758);
    struct Case { int orientation; int column, row; };
    // A search for the smallest value starts at 9999 and one for the largest at 0. The left side
    // then takes 1 off its column even when nothing was found, hence -1.
    const Case cases[] = {{1, 9999, 9999}, {2, 9999, 0}, {3, 9999, 9999}, {4, -1, 9999}, {5, -1, 0}, {6, -1, 9999}};
    for (const Frame &in : {blank(), border}) {
        for (const Case &c : cases) {
            Runner run;
            const FrameResults r = run(in, modes(c.orientation));
            EXPECT_EQ(r.EdgeColumn, c.column) << c.orientation;
            EXPECT_EQ(r.EdgeRow, c.row) << c.orientation;
            EXPECT_EQ(r.QuotaXSegmentColor, GaugeGrey);
            EXPECT_EQ(r.QuotaYCentreColor, std::optional<uint32_t>(GaugeGrey));
        }
    }
}

TEST(FrameHandlerEdge, LeftSideMinusOneFeedsTheDeviationGauge)
{
    Frame in = blank();
    block(in, 400, 300, 600, 384);   // largest dark column 600
    Runner run;
    // The cross-hair must be fixed, since an automatic one gives no distance values.
    FrameModes m = modes(4, true);
    FrameResults r = run(in, m);
    EXPECT_EQ(r.EdgeColumn, 599);
    ASSERT_TRUE(r.DistanzaRValue);
    // The edge is 599 and the middle column 512, so the distance is 87 pixels and the diameter
    // 174. Radius mode below reports the 87 itself.
    EXPECT_NEAR(*r.DistanzaRValue, 174.0, 1e-9) << "diameter: twice the distance";
    // The top dark row 300 lies above the middle row 384, which makes the value negative: -84.
    EXPECT_NEAR(*r.DistanzaLValue, (300 - 384) * 100 * 0.01, 1e-9);
    EXPECT_EQ(r.DistanzaRMaximum, 25);
    EXPECT_EQ(r.DistanzaRCaption, "|| 0.01 mm");
    EXPECT_TRUE(r.DistanzaRVisible);
    EXPECT_TRUE(r.DistanzaLVisible);
    m.RadiusMode = true;
    r = run(in, m);
    EXPECT_NEAR(*r.DistanzaRValue, 87.0, 1e-9);
}

TEST(FrameHandlerEdge, CapturePointMarginsShapeTheRegion)
{
    struct Case { int q, p; bool empty; int col0, col1, row0, row1; };
    // A margin is taken off both sides: 504 leaves columns 504 to 1024 - 504 = 520. For 513 the
    // right end would be 511, left of the start, so the region is empty. With 0 the ends 1024 and
    // 768 fall outside the frame and are pulled back to 1023 and 767.
    const Case cases[] = {
        {504, 10, false, 504, 520, 10, 758},
        {513, 10, true, 0, 0, 0, 0},          // beyond the middle: nothing scanned
        {10, 268, false, 10, 1014, 268, 500},
        {0, 0, false, 0, 1023, 0, 767},       // limited to the frame
    };
    for (const Case &c : cases) {
        Frame in = blank();
        in.setPixel(503, 400, Dark);   // outside the region of the first case
        in.setPixel(515, 400, Dark);
        Recorder rec;
        FrameHandler h(&rec);
        FrameModes m = modes(1);
        m.CapturePointSet = true;
        m.CmdCatturaDown = true;
        m.CapturePointX = c.q;
        m.CapturePointY = c.p;
        Frame out = in;
        const FrameResults r = h.Process(in, out, m);
        EXPECT_EQ(rec.empty, c.empty) << c.q;
        if (c.empty) {
            EXPECT_TRUE(rec.rows.empty());
            EXPECT_EQ(r.EdgeColumn, 9999);
            // No row was recorded, and calling front() or back() on an empty vector is undefined.
            continue;
        }
        EXPECT_EQ(rec.firstCol, c.col0);
        EXPECT_EQ(rec.lastCol, c.col1);
        EXPECT_EQ(rec.rows.front(), c.row0);
        EXPECT_EQ(rec.rows.back(), c.row1);
        // The Recorder paints whole region rows dark in the outgoing frame, so a search reading
        // that copy would find the first interior column instead. With margin 504 the pixel at 503
        // is outside and 515 is found.
        EXPECT_EQ(r.EdgeColumn, c.q == 504 ? 515 : 503) << "measured on the incoming frame only";
    }
    // The margins count only while the capture button is down.
    FrameModes m = modes(1);
    m.CapturePointSet = true;
    m.CapturePointX = 504;
    Frame in = blank();
    in.setPixel(503, 400, Dark);
    Runner run;
    // CmdCatturaDown is not set, so the usual margin of 10 applies and column 503 is inside again.
    EXPECT_EQ(run(in, m).EdgeColumn, 503);
}

TEST(FrameHandlerEccentric, OuterColumnSettlesAndGivesTheHeight)
{
    Runner run;
    FrameModes m = modes(1);
    m.CmdEccentricoDown = true;
    m.OuterColumnResetRequested = true;
    m.OuterColumnResetValue = 9999;
    FrameResults r;
    // The outer column follows the smallest edge so far: 305, then 300, and it stays there for
    // 310, 304 and 310. The edge itself follows the last frame.
    const int edges[] = {305, 300, 310, 304, 310};
    for (int e : edges) {
        Frame in = blank();
        block(in, e, 200, 900, 600);
        r = run(in, m);
        // The reset belongs to the first frame only. Repeated with each frame, it would discard
        // the minimum and leave 310.
        m.OuterColumnResetRequested = false;
    }
    EXPECT_EQ(r.OuterColumn, 300);
    EXPECT_EQ(r.EdgeColumn, 310);
    // Edge 310 less outer column 300 is 10 pixels, or 0.1 mm; the gauge shows the same gap as -10
    // hundredths.
    EXPECT_NEAR(r.EccentricHeight, 10 * 0.01, 1e-12);
    EXPECT_NEAR(*r.DistanzaRValue, -10.0, 1e-9);
    EXPECT_EQ(r.DistanzaRHandColor, std::optional<uint32_t>(GaugeRed));
    EXPECT_EQ(r.DistanzaRMaximum, 0);
    EXPECT_EQ(r.DistanzaRMinimum, -50);
    EXPECT_TRUE(r.DistanzaRVisible);
    EXPECT_FALSE(r.DistanzaLVisible);
    EXPECT_EQ(r.QuotaYSegmentColor, std::optional<uint32_t>(GaugeGrey)) << "no edge row line in eccentric mode";

    // A new switch of the mode starts again from the reset value.
    m.OuterColumnResetRequested = true;
    m.OuterColumnResetValue = 9999;
    Frame in = blank();
    block(in, 320, 200, 900, 600);
    r = run(in, m);
    // 320 is larger than the 300 held before, so only a real restart can give it.
    EXPECT_EQ(r.OuterColumn, 320);

    // Left side: the outer column only grows.
    Runner left;
    FrameModes l = modes(4);
    l.CmdEccentricoDown = true;
    l.OuterColumnResetRequested = true;
    l.OuterColumnResetValue = 0;
    for (int e : {700, 720, 710}) {
        Frame f = blank();
        block(f, 100, 200, e, 600);
        r = left(f, l);
        l.OuterColumnResetRequested = false;
    }
    EXPECT_EQ(r.OuterColumn, 720);
    // The edge is the largest dark column less 1, but the outer column is not reduced. The height
    // is thus 720 - 709 = 11 pixels although the dark columns lie only 10 apart.
    EXPECT_EQ(r.EdgeColumn, 709);
    EXPECT_NEAR(r.EccentricHeight, 11 * 0.01, 1e-12);
}

TEST(FrameHandlerFocus, FiveFramesThenFourSummedAndOneShown)
{
    // The end pixel lies to the right of the tip for both sides; only its colour differs. Width 0
    // leaves it out.
    auto frameWithWidth = [](int width, bool right) {
        Frame f = blank();
        f.setPixel(500, 300, Tip);
        if (width > 0) f.setPixel(500 + width, 300, right ? RightFocusEnd : LeftFocusEnd);
        return f;
    };
    for (bool right : {true, false}) {
        Runner run;
        const FrameModes m = modes(right ? 1 : 4);
        std::vector<std::optional<double>> shown;
        // The first five widths add up to 10, and frame 6 shows 10 / 4 = 2.5 without counting its
        // own 7. The next four add up to 16, and frame 11 shows 4.0 and drops its 9. The widths 7
        // and 9 are there to betray a frame that is wrongly added.
        for (int w : {2, 2, 2, 2, 2, 7, 4, 4, 4, 4, 9}) shown.push_back(run(frameWithWidth(w, right), m).FuocoValue);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(shown[size_t(i)]) << i;
        ASSERT_TRUE(shown[5]);
        EXPECT_DOUBLE_EQ(*shown[5], 2.5) << "frame 6: the sum of five frames over 4";
        for (int i = 6; i < 10; ++i) EXPECT_FALSE(shown[size_t(i)]);
        ASSERT_TRUE(shown[10]);
        EXPECT_DOUBLE_EQ(*shown[10], 4.0);
        // Showing a value clears the sum but leaves the counter at 1, which is why later rounds
        // add four frames where the first adds five.
        EXPECT_EQ(run.handler.FocusFrameCount(), 1);
        EXPECT_EQ(run.handler.FocusSum(), 0);
    }
    // Without a tip pixel a frame adds nothing; without an end pixel the width is 0.
    Runner run;
    run(blank(), modes(1));
    run(frameWithWidth(0, true), modes(1));
    EXPECT_EQ(run.handler.FocusSum(), 0);
    // Both frames still advance the counter although they add no width.
    EXPECT_EQ(run.handler.FocusFrameCount(), 2);
}

TEST(FrameHandlerGauges, HandColoursFollowThePreviousFrame)
{
    Runner run;
    const FrameModes fixed = modes(1, true);
    // The edge falls on the frame's middle, (512, 384), so both distances are 0. The other frame
    // is 8 columns off, which gives a diameter deviation of 16.
    Frame atCentre = blank();
    block(atCentre, 512, 384, 900, 600);   // right side, top: edge (512, 384)
    Frame off = blank();
    block(off, 520, 384, 900, 600);
    // The colour is chosen before this frame's distance is stored, so the hand is green here
    // although the frame itself is 16 off. It turns red one frame later, when the edge is already
    // back at the centre.
    FrameResults r = run(off, fixed);
    EXPECT_EQ(r.DistanzaRHandColor, std::optional<uint32_t>(GaugeLightGreen)) << "both gauges start at 0";
    EXPECT_EQ(r.DistanzaLHandColor, std::optional<uint32_t>(GaugeLightGreen));
    r = run(atCentre, fixed);
    EXPECT_EQ(r.DistanzaRHandColor, std::optional<uint32_t>(GaugeRed)) << "the previous frame gave 16";
    EXPECT_EQ(r.DistanzaLHandColor, std::optional<uint32_t>(GaugeLightGreen));
    EXPECT_EQ(*r.DistanzaRValue, 0.0);
    r = run(off, fixed);
    EXPECT_EQ(r.DistanzaRHandColor, std::optional<uint32_t>(GaugeLightGreen));
    EXPECT_EQ(r.QuotaXSegmentColor, GaugeGreen) << "fixed cross-hair: never grey";
    EXPECT_EQ(r.QuotaYSegmentColor, std::optional<uint32_t>(GaugeRed));

    const FrameModes automatic = modes(1);
    // An empty optional means that the frame sets nothing for that item; it does not stand for
    // zero.
    r = run(off, automatic);
    EXPECT_FALSE(r.DistanzaRValue);
    EXPECT_FALSE(r.DistanzaRHandColor);
    EXPECT_FALSE(r.DistanzaRVisible);
    EXPECT_FALSE(r.DistanzaLVisible);
    EXPECT_EQ(r.QuotaXSegmentColor, GaugeGreen);
    EXPECT_EQ(r.QuotaYSegmentColor, std::optional<uint32_t>(GaugeRed));
    // Frames with an automatic cross-hair leave the stored distance alone, so the 16 from the last
    // fixed frame remains.
    EXPECT_EQ(run.handler.LastDistanzaR(), 16.0) << "the gauge keeps its last value";
}

TEST(FrameHandlerGauges, GreyExactlyWhenTheEdgeLeavesTheRegion)
{
    // Interior columns 11..1013 and rows 11..757; green needs Q + 1 < column < W - Q - 1
    // and P + 1 < row < H - P - 1.
    struct Case { int column, row; uint32_t x, y; };
    // With margins of 10 green needs 11 < column < 1013 and 11 < row < 757. Columns 11 and 1013
    // are still measured but already grey, and each pair of cases steps across one limit.
    const Case cases[] = {
        {11, 384, GaugeGrey, GaugeRed}, {12, 384, GaugeGreen, GaugeRed},
        {1012, 384, GaugeGreen, GaugeRed}, {1013, 384, GaugeGrey, GaugeRed},
        {500, 11, GaugeGreen, GaugeGrey}, {500, 12, GaugeGreen, GaugeRed},
        {500, 756, GaugeGreen, GaugeRed}, {500, 757, GaugeGreen, GaugeGrey},
    };
    for (const Case &c : cases) {
        Frame in = blank();
        in.setPixel(c.column, c.row, Dark);
        Runner run;
        const FrameResults r = run(in, modes(1));
        EXPECT_EQ(r.QuotaXSegmentColor, c.x) << c.column << "," << c.row;
        EXPECT_EQ(r.QuotaXCentreColor, c.x) << c.column << "," << c.row;
        EXPECT_EQ(r.QuotaYSegmentColor, std::optional<uint32_t>(c.y)) << c.column << "," << c.row;
    }
    // Left side: the largest dark column 1013 gives the edge 1012, still inside.
    Frame in = blank();
    in.setPixel(1013, 384, Dark);
    Runner run;
    EXPECT_EQ(run(in, modes(4)).QuotaXSegmentColor, GaugeGreen);
    // Eccentric mode leaves the L gauge's colours to the previous frame when the cross-hair is fixed.
    FrameModes m = modes(1, true);
    m.CmdEccentricoDown = true;
    // The same mode with an automatic cross-hair reports grey for this gauge, as the eccentric
    // test checks; here the optional stays empty.
    EXPECT_FALSE(run(in, m).QuotaYSegmentColor);
}

TEST(FrameHandlerDrawing, StepsRunInOrderAndNeverChangeTheMeasurement)
{
    Frame in = blank();
    block(in, 600, 300, 700, 400);
    Recorder rec;
    FrameHandler h(&rec);
    FrameModes m = modes(4);
    // Eccentric mode brings in the outer column step. The cross-hair is not fixed, and the
    // expected list has no "cross" step.
    m.CmdEccentricoDown = true;
    Frame out = in;
    const FrameResults r = h.Process(in, out, m);
    EXPECT_EQ(r.EdgeColumn, 699);
    // Drawing covers the border rows too: 758 - 10 + 1 = 749, two more than are measured.
    EXPECT_EQ(rec.rows.size(), 749u) << "rows 10..758";
    // The edge step gets 699, the largest dark column less 1, while the outer step gets 700
    // unchanged.
    const std::vector<std::string> expected = {"start", "scan", "angle", "circle", "edge 699", "tangent", "points", "outer 700", "end"};
    EXPECT_EQ(rec.steps, expected);
    EXPECT_EQ(in.pixel(100, 100), Background);
    EXPECT_EQ(out.pixel(100, 100), Dark);
}

TEST(FrameHandoff, RequestsAreTakenOnceAndTheSnapshotIsTheIncomingFrame)
{
    FrameModesRecord record;
    record.Change([](FrameModes &m) {
        m.Orientation = 2;
        m.SnapshotRequested = true;
        m.SnapshotFileName = "shot.bmp";
        m.SnapshotFilterIndex = 2;
        m.RowProfileResetRequested = true;
    });
    FrameHandler h;
    Frame in = blank();
    // Red sits in the low byte of a frame pixel but must arrive as qRgb(255, 0, 0), so this pixel
    // shows whether the channels are swapped for the picture.
    in.setPixel(0, 0, 0x0000FF);
    Frame out = in;
    // Changed in the outgoing frame only. The snapshot must still show the background's 230 at
    // this place.
    out.setPixel(1, 1, 0);
    FrameResults r = h.ProcessData(in, out, record);
    ASSERT_TRUE(r.Snapshot);
    EXPECT_EQ(r.Snapshot->FileName, "shot.bmp");
    EXPECT_EQ(r.Snapshot->FilterIndex, 2);
    EXPECT_EQ(r.Snapshot->Picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(r.Snapshot->Picture.pixel(1, 1), qRgb(230, 230, 230));
    const FrameModes left = record.Copy();
    EXPECT_FALSE(left.SnapshotRequested);
    EXPECT_FALSE(left.RowProfileResetRequested);
    EXPECT_EQ(left.Orientation, 2) << "settings stay";
    // The same record again: the first call cleared the request, so no second snapshot is made.
    r = h.ProcessData(in, out, record);
    EXPECT_FALSE(r.Snapshot);
}

TEST(FrameHandoff, NewestResultsApplyAndOneShotItemsComeOnceInOrder)
{
    FrameResultsMailbox box;
    auto results = [](uint64_t seq) {
        FrameResults r;
        r.Sequence = seq;
        r.EdgeColumn = int(seq);
        return r;
    };
    FrameResults a = results(1), b = results(2), c = results(3);
    a.Snapshot = SnapshotPicture{QImage(), "a", 1};
    b.FuocoValue = 3.5;
    b.DistanzaRValue = 12;
    c.ProfileCapture = CapturedProfile{};
    c.Snapshot = SnapshotPicture{QImage(), "c", 5};
    c.DistanzaRValue = 14;
    // Post returns true only when it fills an empty mailbox. One wake-up then serves every result
    // that arrives before Take.
    EXPECT_TRUE(box.Post(a)) << "the first wakes the main thread";
    EXPECT_FALSE(box.Post(b));
    EXPECT_FALSE(box.Post(c));
    FrameResultsMailbox::Delivery d = box.Take();
    ASSERT_TRUE(d.Newest);
    EXPECT_EQ(d.Newest->Sequence, 3u);
    EXPECT_EQ(d.Newest->EdgeColumn, 3);
    EXPECT_EQ(d.Newest->DistanzaRValue, std::optional<double>(14)) << "the newest value wins";
    EXPECT_EQ(d.Newest->FuocoValue, std::optional<double>(3.5)) << "a value only an older frame set is not lost";
    // Take moves one-time items out of the merged result into Items, so a snapshot cannot be met
    // twice. Result 2 carries none and has no entry there.
    EXPECT_FALSE(d.Newest->Snapshot);
    ASSERT_EQ(d.Items.size(), 2u);
    EXPECT_EQ(d.Items[0].Sequence, 1u);
    EXPECT_EQ(d.Items[0].Snapshot->FileName, "a");
    EXPECT_EQ(d.Items[1].Sequence, 3u);
    EXPECT_TRUE(d.Items[1].ProfileCapture);
    d = box.Take();
    EXPECT_FALSE(d.Newest);
    EXPECT_TRUE(d.Items.empty());
    // Take has emptied the mailbox, so the next Post must ask for a wake-up again.
    EXPECT_TRUE(box.Post(results(4)));
}

TEST(FrameHandoff, ItemsCrossThreadsExactlyOnceWhileBothRun)
{
    FrameResultsMailbox box;
    constexpr uint64_t Frames = 20000;
    std::thread producer([&] {
        for (uint64_t s = 1; s <= Frames; ++s) {
            FrameResults r;
            r.Sequence = s;
            // Every seventh frame carries an item: 20000 / 7 gives 2857 whole items, and each can
            // be traced by its sequence number.
            if (s % 7 == 0) r.Snapshot = SnapshotPicture{QImage(), QString::number(s), 1};
            box.Post(std::move(r));
        }
    });
    std::vector<uint64_t> got;
    uint64_t newest = 0;
    while (newest < Frames) {
        FrameResultsMailbox::Delivery d = box.Take();
        if (d.Newest) {
            // A Take between two posts gives no newest result, but one that is given must be later
            // than the last. Repeated or reordered results would fail here.
            EXPECT_GT(d.Newest->Sequence, newest);
            newest = d.Newest->Sequence;
        }
        for (const FrameItems &i : d.Items) got.push_back(i.Sequence);
        if (!d.Newest) std::this_thread::yield();
    }
    producer.join();
    for (const FrameItems &i : box.Take().Items) got.push_back(i.Sequence);
    ASSERT_EQ(got.size(), Frames / 7);
    // With the count already checked, matching 7, 14, 21 and so on proves that no item was lost,
    // doubled or moved out of order.
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], (k + 1) * 7);
}

namespace {

// The search as written pixel by pixel, to hold the handler's faster scans against.
struct Reference {
    int edgeCol, edgeRow, outer, focusWidth;
};

// P is the margin for rows and Q the one for columns. The defaults equal the margins the handler
// uses when no capture point is active.
Reference referenceScan(const Frame &in, int orientation, bool ecc, int outerStart, int P = 10, int Q = 10)
{
    const int W = in.width(), H = in.height();
    const bool right = orientation <= 3, bottom = orientation == 2 || orientation == 5;
    const bool centre = orientation == 3 || orientation == 6, top = orientation == 1 || orientation == 4;
    // The left side starts at 0, and the 1 taken off at the end turns an empty search into -1, as
    // NoEdgeGivesTheStartValuesAndGreyGauges expects.
    int edgeCol = right ? 9999 : 0, tipCol = edgeCol, tipRow = 9999, edgeRow = bottom ? 0 : 9999, outer = outerStart;
    for (int row = P + 1; row < H - P; ++row)
        for (int col = Q + 1; col < W - Q; ++col) {
            const uint32_t v = in.pixel(col, row);
            const bool dark = FrameHandler::IsDark(v), tip = FrameHandler::IsTip(v);
            if (ecc && dark) {
                // The right side only lowers the outer column and the left side only raises it. A
                // negative value on the right side is left as it is.
                if (right && outer >= 0 && outer > col) outer = col;
                if (!right && outer < col) outer = col;
            }
            if (right) {
                // The strict comparison keeps the first row on which a column was reached, so the
                // topmost pixel wins a tie.
                if (dark && col < edgeCol) { edgeCol = col; if (centre) edgeRow = row; }
                if (tip && col < tipCol) { tipCol = col; tipRow = row; }
            } else {
                if (dark && col > edgeCol) { edgeCol = col; if (centre) edgeRow = row; }
                if (tip && col > tipCol) { tipCol = col; tipRow = row; }
            }
            if (dark && top && row < edgeRow) edgeRow = row;
            if (dark && bottom && row > edgeRow) edgeRow = row;
        }
    // Starting at the tip itself makes the width 0 when no end pixel follows.
    int second = tipCol;
    // Only the tip's own row is searched, and the first end pixel to its right counts. This search
    // includes the border columns Q and W - Q, unlike the edge search; c < W keeps it inside the
    // frame when Q is 0.
    if (tipRow != 9999)
        for (int c = Q; c <= W - Q && c < W; ++c)
            if (c > tipCol && (right ? FrameHandler::IsRightFocusEnd(in.pixel(c, tipRow)) : FrameHandler::IsLeftFocusEnd(in.pixel(c, tipRow)))) {
                second = c;
                break;
            }
    if (!right) edgeCol -= 1;
    return {edgeCol, edgeRow, outer, tipRow != 9999 ? std::abs(second - tipCol) : 0};
}

} // namespace

TEST(FrameHandlerEdge, AgreesWithThePixelByPixelSearchOnScatteredFrames)
{
    // Scattered pixels of every class on a light background, at every column alignment.
    const uint32_t classes[] = {Dark, Tip, RightFocusEnd, LeftFocusEnd, 0x000029 /* red 41 */, 0x00009F /* red 159 */,
                                0x0000AA /* red 170 */, 0x0000B4 /* red 180 */, 0x00C8B3 /* tip red, green 200 */,
                                0x0000A0, 0x000028, 0x0001AB /* tip with green 1 */, 0x0100B3 /* blue 1 */, 0x0200AF};
    // A fixed seed makes a failing round repeat on the next run. The unsigned product wraps around
    // by definition, and the shift drops the low bits, which vary least in this kind of generator.
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int round = 0; round < 24; ++round) {
        Frame in = blank();
        // The first twelve rounds have 1 to 40 pixels, so often no tip or no end pixel is present.
        // The later ones have up to 4000 and put several classes on one row.
        const int count = 1 + int(next() % (round < 12 ? 40 : 4000));   // then rows with several of each
        for (int k = 0; k < count; ++k)
            in.setPixel(int(next() % 1024), int(next() % 768), classes[next() % std::size(classes)]);
        for (int orientation = 1; orientation <= 6; ++orientation) {
            const bool ecc = round % 2 == 1;
            const int outerStart = orientation <= 3 ? 9999 : 0;
            FrameModes m = modes(orientation);
            m.CmdEccentricoDown = ecc;
            // A new handler has no outer column from earlier frames, so both searches must be
            // given the same start value.
            m.OuterColumnResetRequested = true;
            m.OuterColumnResetValue = outerStart;
            FrameHandler h;
            Frame out = in;
            const FrameResults r = h.Process(in, out, m);
            const Reference ref = referenceScan(in, orientation, ecc, outerStart);
            ASSERT_EQ(r.EdgeColumn, ref.edgeCol) << "round " << round << " orientation " << orientation;
            ASSERT_EQ(r.EdgeRow, ref.edgeRow) << "round " << round << " orientation " << orientation;
            ASSERT_EQ(r.OuterColumn, ref.outer) << "round " << round << " orientation " << orientation;
            // The handler has seen just this one frame, so its focus sum is the width of this
            // frame alone and can be compared directly.
            ASSERT_EQ(h.FocusSum(), ref.focusWidth) << "round " << round << " orientation " << orientation;
        }
    }
}
