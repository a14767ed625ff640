// What the frame handler draws through the measuring overlays, and the profile capture
// that runs in the same scan. Frames are synthetic: a light background that is neither
// dark nor low, with the pixels a case needs.
#include "picture/MeasuringOverlays.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <random>

using video::Frame;

namespace {

constexpr uint32_t Background = 0xE6E6E6;   // red 230
constexpr uint32_t Dark = 0x505050;         // red 80
constexpr uint32_t Tip = 0x006EAF;          // red 175, green 110, blue 0
constexpr uint32_t End = 0x10D0C8;          // red 200, green 208, blue 16

Frame blank(uint32_t v = Background)
{
    Frame f(1024, 768);
    f.fill(v);
    return f;
}

// The light background is an end pixel of the capture: its frames are red only.
Frame captureBlank() { return blank(0x0000E6); }

// Automatic edge on the top-right orientation: without dark pixels no edge line is drawn,
// so only what a case switches on changes the frame.
FrameModes quiet()
{
    FrameModes m;
    m.Orientation = 1;
    m.MmPerPixelD = m.MmPerPixelL = 0.01;
    return m;
}

struct Drawn {
    MeasuringOverlays overlays;
    FrameHandler handler{&overlays};
    Frame out;
    FrameResults operator()(const Frame &in, const FrameModes &m)
    {
        out = in;
        return handler.Process(in, out, m);
    }
};

// Pixels of the outgoing frame that differ from the incoming one.
std::vector<std::pair<int, int>> changed(const Frame &in, const Frame &out, int column = -1)
{
    std::vector<std::pair<int, int>> d;
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            if ((column < 0 || x == column) && in.pixel(x, y) != out.pixel(x, y)) d.push_back({x, y});
    return d;
}

using Points = std::vector<std::pair<int, int>>;

} // namespace

TEST(MeasuringOverlays, ValuePanelsShowThreeSignificantDigitsWithTwoDecimals)
{
    const QString sep = QString(QLocale().decimalPoint());
    EXPECT_EQ(ValuePanelText(3.14159), "3" + sep + "14");
    EXPECT_EQ(ValuePanelText(12.345), "12" + sep + "30");
    EXPECT_EQ(ValuePanelText(123.4), "123" + sep + "00");
}

TEST(MeasuringOverlays, AngleTemplateOnePixelPerColumnAtPlusAndMinusTheAngle)
{
    const Frame in = blank();
    Drawn run;
    FrameModes m = quiet();
    m.AngleTemplateOn = true;
    m.AngleTemplateDeg = 30;
    run(in, m);
    EXPECT_EQ(changed(in, run.out, 600), (Points{{600, 333}, {600, 434}}));
    EXPECT_EQ(run.out.pixel(600, 434), PixelMagenta);
    m.AngleTemplateDeg = 45;   // pi taken as 3.14159: column 600 gives 471.9999
    run(in, m);
    EXPECT_EQ(changed(in, run.out, 600), (Points{{600, 296}, {600, 471}}));
    EXPECT_TRUE(changed(in, run.out, 100).empty()) << "y = -28 lies outside";
}

TEST(MeasuringOverlays, CircleTemplateAndThreePointCircle)
{
    const Frame in = blank();
    Drawn run;
    FrameModes m = quiet();
    m.CircleTemplateOn = true;
    m.CircleTemplateRadiusPx = 20;
    FrameResults r = run(in, m);
    EXPECT_EQ(changed(in, run.out, 512), (Points{{512, 364}, {512, 404}}));
    EXPECT_TRUE(changed(in, run.out, 533).empty());
    EXPECT_FALSE(r.CircleTemplateRadiusPx) << "a template leaves the radius as it is";

    const QString sep = QString(QLocale().decimalPoint());
    m.CircleTemplateOn = false;
    m.CircleClickState = 4;
    m.PointPixelX = {0, 100, 200, 150, -1};
    m.PointPixelY = {0, 100, 100, 150, -1};
    double cx, cy, radius;
    ASSERT_TRUE(CircleFromThreePoints(m.PointPixelX, m.PointPixelY, cx, cy, radius));
    EXPECT_DOUBLE_EQ(cx, 150);
    EXPECT_DOUBLE_EQ(cy, 100);
    EXPECT_DOUBLE_EQ(radius, 50);
    r = run(in, m);
    ASSERT_TRUE(r.CircleTemplateRadiusPx);
    EXPECT_DOUBLE_EQ(*r.CircleTemplateRadiusPx, 50);
    EXPECT_EQ(r.ValoreM3.Caption, "R 0" + sep + "50");
    EXPECT_EQ(r.ValoreM3.Visible, true);
    EXPECT_EQ(run.out.pixel(150, 150), PixelMagenta);
    EXPECT_EQ(run.out.pixel(150, 50), PixelMagenta);

    // Three points on one line: radius 0, nothing drawn.
    m.PointPixelY = {0, 100, 100, 100, -1};
    r = run(in, m);
    EXPECT_EQ(r.ValoreM3.Caption, "R 0" + sep + "00");
    EXPECT_DOUBLE_EQ(*r.CircleTemplateRadiusPx, 0);
    int magenta = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) magenta += run.out.pixel(x, y) == PixelMagenta;
    EXPECT_EQ(magenta, 0);
}

TEST(MeasuringOverlays, CrossHairColourFollowsTheGaugesLastValues)
{
    const Frame in = blank();
    struct Case {
        bool digital;
        uint32_t zero;       // drawn when the gauge read 0
        uint32_t offZero;    // exclusive-or when it did not
    };
    for (const Case c : {Case{false, PixelRed, 0xFFFF}, Case{true, PixelWhite, 0x8000}}) {
        Drawn run;
        FrameModes m = quiet();
        m.CmdFissaDown = true;
        m.CmdDigitaleDown = c.digital;
        run(in, m);   // both gauges read 0 before the first frame
        EXPECT_EQ(run.out.pixel(512, 10), c.zero) << c.digital;
        EXPECT_EQ(run.out.pixel(10, 384), c.zero);
        // Now both gauges read the distance of the missing edge from the centre.
        ASSERT_NE(run.handler.LastDistanzaR(), 0);
        ASSERT_NE(run.handler.LastDistanzaL(), 0);
        run(in, m);
        const uint32_t below = c.digital ? 0 : Background;   // the digital view made the region black
        EXPECT_EQ(run.out.pixel(512, 700), below ^ c.offZero) << c.digital;
        EXPECT_EQ(run.out.pixel(1020, 384), Background ^ c.offZero) << "outside the region the picture stays";
        EXPECT_EQ(run.out.pixel(512, 384), below) << "the crossing pixel is inverted twice";
    }
}

TEST(MeasuringOverlays, EdgeLinesGreenOnlyInsideTheRegion)
{
    Frame in = blank();
    for (int y = 300; y < 768; ++y)
        for (int x = 400; x < 1024; ++x) in.setPixel(x, y, Dark);
    Drawn run;
    FrameModes m = quiet();
    run(in, m);
    EXPECT_EQ(run.out.pixel(400, 0), PixelGreen);
    EXPECT_EQ(run.out.pixel(400, 767), PixelGreen);
    EXPECT_EQ(run.out.pixel(0, 300), PixelGreen);
    EXPECT_EQ(run.out.pixel(1023, 300), PixelGreen);
    // Eccentric mode: no row line.
    m.CmdEccentricoDown = true;
    run(in, m);
    EXPECT_EQ(run.out.pixel(200, 300), Background);
    EXPECT_EQ(run.out.pixel(400, 0), PixelGreen);
    // Column 11 is the first interior column but not past Q + 1: no line, a grey gauge.
    in = blank();
    for (int y = 300; y < 768; ++y) in.setPixel(11, y, Dark);
    m.CmdEccentricoDown = false;
    FrameResults r = run(in, m);
    EXPECT_EQ(r.EdgeColumn, 11);
    EXPECT_EQ(run.out.pixel(11, 0), Background);
    EXPECT_EQ(r.QuotaXSegmentColor, GaugeGrey);
}

TEST(MeasuringOverlays, OuterColumnLineInEccentricMode)
{
    Frame in = blank();
    for (int y = 300; y < 500; ++y)
        for (int x = 300; x < 1024; ++x) in.setPixel(x, y, Dark);
    Drawn run;
    FrameModes m = quiet();
    m.CmdEccentricoDown = true;
    m.OuterColumnResetRequested = true;
    m.OuterColumnResetValue = 9999;
    run(in, m);
    EXPECT_EQ(run.out.pixel(300, 0), PixelMagenta);
    EXPECT_EQ(run.out.pixel(300, 767), PixelMagenta);
}

TEST(MeasuringOverlays, TangentLinesWithTheirAnglesInsideTheRegion)
{
    const Frame in = blank();
    const QString sep = QString(QLocale().decimalPoint());
    Drawn run;
    FrameModes m = quiet();
    m.TangentClickState = 6;
    m.PointPixelX = {0, 100, 200, 300, 400};
    m.PointPixelY = {0, 100, 200, 100, 100};
    FrameResults r = run(in, m);
    EXPECT_EQ(r.ValoreM1.Caption, "@ 45" + sep + "00");
    EXPECT_EQ(r.ValoreM2.Caption, "@ 0" + sep + "00");
    EXPECT_EQ(run.out.pixel(150, 150), PixelRed);
    EXPECT_EQ(run.out.pixel(151, 150), Background);
    EXPECT_EQ(run.out.pixel(10, 10), PixelRed) << "the region's first row and column";
    EXPECT_EQ(run.out.pixel(9, 9), Background) << "outside the region";
    // The second line is three rows high.
    for (int y : {99, 100, 101}) EXPECT_EQ(run.out.pixel(700, y), PixelRed) << y;
    EXPECT_EQ(run.out.pixel(700, 102), Background);
    // Point 4 not set: no second line, its panel untouched.
    m.PointPixelX[4] = -1;
    r = run(in, m);
    EXPECT_TRUE(r.ValoreM1.Caption);
    EXPECT_FALSE(r.ValoreM2.Caption);
    EXPECT_EQ(run.out.pixel(700, 100), Background);
    // A vertical pair draws nothing and leaves the panel.
    m.PointPixelX = {0, 100, 100, -1, -1};
    r = run(in, m);
    EXPECT_FALSE(r.ValoreM1.Caption);
    EXPECT_TRUE(changed(in, run.out).size() > 0) << "the crosses of the points";
    EXPECT_EQ(run.out.pixel(300, 300), Background);
}

// Each case drawn with and without both tangent lines, one handler of each kind going
// through the cases in turn: the frames differ exactly in the pixels of the lines, which are
// red over whatever the overlays before them drew, and in the point crosses drawn after them.
TEST(MeasuringOverlays, TangentLinesLieOverEveryOverlayDrawnBeforeThem)
{
    Frame in = blank();
    for (int y = 300; y < 768; ++y)
        for (int x = 400; x < 1024; ++x) in.setPixel(x, y, Dark);   // edge lines, gauges off zero
    using Xs = std::array<int, 5>;
    struct Case {
        const char *what;
        void (*set)(FrameModes &);
        Xs x, y;
    };
    const Case cases[] = {
        {"cross-hair, digital view, profile",
         [](FrameModes &m) { m.CmdFissaDown = m.CmdDigitaleDown = m.CmdProfiloDown = m.RowProfileResetRequested = true; },
         {0, 100, 600, 200, 700}, {0, 100, 400, 700, 300}},
        {"the same again, the cross-hair now inverted", [](FrameModes &m) { m.CmdFissaDown = m.CmdDigitaleDown = true; },
         {0, 100, 600, 200, 700}, {0, 100, 400, 700, 300}},
        {"lines along the cross-hair", [](FrameModes &m) { m.CmdFissaDown = true; }, {0, 0, 1023, 505, 519}, {0, 384, 384, 0, 767}},
        {"edge lines, steep lines", [](FrameModes &) {}, {0, 500, 520, 390, 410}, {0, 50, 700, 20, 740}},
        {"angle template", [](FrameModes &m) { m.AngleTemplateOn = m.CmdFissaDown = true; }, {0, 0, 1000, 30, 990}, {0, 500, 300, 20, 760}},
        {"circle template", [](FrameModes &m) { m.CircleTemplateOn = true, m.CircleTemplateRadiusPx = 200; },
         {0, 100, 900, 512, 700}, {0, 600, 150, 300, 420}},
        {"capture region with its tint",
         [](FrameModes &m) {
             m.CmdCatturaDown = m.CapturePointSet = m.CmdDigitaleDown = true;
             m.CapturePointX = 200;
             m.CapturePointY = 120;
         },
         {0, 100, 900, 150, 880}, {0, 60, 700, 200, 220}},
    };
    MeasuringOverlays plainOverlays, lineOverlays;
    FrameHandler plain(&plainOverlays), lines(&lineOverlays);
    for (const Case &c : cases) {
        FrameModes m = quiet();
        c.set(m);
        m.PointPixelX = c.x;
        m.PointPixelY = c.y;
        FrameModes without = m;
        m.TangentClickState = 5;
        Frame expected = in, got = in;
        plain.Process(in, expected, without);
        lines.Process(in, got, m);
        const int P = m.CmdCatturaDown ? m.CapturePointY : 10, Q = m.CmdCatturaDown ? m.CapturePointX : 10;
        int linePixels = 0;
        for (auto [a, b, spread] : {std::array{1, 2, 0}, std::array{3, 4, 1}}) {
            const double slope = double(c.y[b] - c.y[a]) / double(c.x[b] - c.x[a]);
            for (int i = Q; i <= 1024 - Q; ++i)
                for (int row = P; row <= 768 - P; ++row)
                    if (std::abs(std::trunc(i * slope - slope * c.x[a] + c.y[a]) - row) <= spread) {
                        expected.setPixel(i, row, PixelRed);
                        ++linePixels;
                    }
        }
        for (int k = 1; k <= 4; ++k)
            if (c.x[k] > 0 && c.y[k] > 0)
                for (int d = -6; d <= 6; ++d) {
                    if (expected.contains(c.x[k] + d, c.y[k])) expected.xorPixel(c.x[k] + d, c.y[k], 0xFFFFFF);
                    if (expected.contains(c.x[k], c.y[k] + d)) expected.xorPixel(c.x[k], c.y[k] + d, 0xFFFFFF);
                }
        EXPECT_GT(linePixels, 50) << c.what;
        int wrong = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) wrong += expected.pixel(x, y) != got.pixel(x, y);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(MeasuringOverlays, PointCrossesInvertThirteenPixelsEachWayAndClipAtTheBorder)
{
    const Frame in = blank();
    Drawn run;
    FrameModes m = quiet();
    m.DistancePictureMode = true;   // three crosses
    m.PointPixelX = {0, 300, 2, 0, 500};
    m.PointPixelY = {0, 300, 400, 50, 500};
    run(in, m);
    const uint32_t inv = Background ^ 0xFFFFFF;
    EXPECT_EQ(run.out.pixel(294, 300), inv);
    EXPECT_EQ(run.out.pixel(306, 300), inv);
    EXPECT_EQ(run.out.pixel(293, 300), Background);
    EXPECT_EQ(run.out.pixel(300, 294), inv);
    EXPECT_EQ(run.out.pixel(300, 306), inv);
    EXPECT_EQ(run.out.pixel(300, 300), Background) << "the centre is inverted twice";
    EXPECT_EQ(run.out.pixel(0, 400), inv) << "clipped at the left border";
    EXPECT_EQ(changed(in, run.out).size(), size_t(24 + 8 + 12)) << "point 3 at column 0 and point 4 are not drawn";
    // Four crosses in the tangent sequence, three in the circle sequence.
    m.DistancePictureMode = false;
    m.TangentClickState = 2;
    run(in, m);
    EXPECT_EQ(run.out.pixel(494, 500), inv);
    m.CircleClickState = 2;
    run(in, m);
    EXPECT_EQ(run.out.pixel(494, 500), Background);
}

TEST(MeasuringOverlays, DigitalViewAndTintCoverTheRegionOnly)
{
    // A random picture, and margins that leave region widths that are not a multiple of 16.
    std::mt19937 rng(7);
    Frame in(1024, 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) in.setPixel(x, y, rng() & 0xFFFFFF);
    struct Case {
        bool digital, tint;
        int captureX, captureY;
    };
    // Regions 1005, 1024 (from column 0), 1023, 359, 47, 33, 31 and 11 pixels wide: whole steps
    // of 32 and 16 pixels, a last step over pixels done already, and pixels one by one.
    for (const Case c : {Case{true, false, 0, 0}, Case{true, true, 0, 0}, Case{true, true, 1, 1}, Case{false, true, 333, 101},
                         Case{true, true, 489, 7}, Case{true, true, 496, 300}, Case{true, true, 497, 5},
                         Case{true, true, 507, 380}}) {
        Drawn run;
        FrameModes m = quiet();
        m.CmdDigitaleDown = c.digital;
        m.CmdCatturaDown = c.tint || c.captureX;
        m.CapturePointSet = c.tint;
        m.CapturePointX = c.captureX;
        m.CapturePointY = c.captureY;
        m.Orientation = 4;   // left side: the edge lines of this picture are drawn at the region's end
        run(in, m);
        const int P = c.tint ? c.captureY : 10, Q = c.tint ? c.captureX : 10;
        int wrong = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const uint32_t v = in.pixel(x, y);
                uint32_t expected = v;
                const bool inside = y >= P && y <= 768 - P && x >= Q && x <= 1024 - Q;
                if (inside && c.digital) expected = (v & 0xFF) <= 59 ? PixelYellow : 0;
                if (inside && c.tint) expected ^= 0xFF0000;
                const uint32_t got = run.out.pixel(x, y);
                const bool edgeLine = got == PixelGreen;
                if (got != expected && !edgeLine) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.digital << c.tint << " " << Q;
    }
}

TEST(MeasuringOverlays, RowProfileFreezesTheOutlineOfTheFirstFrameAfterTheReset)
{
    Frame first = blank();
    for (int y = 100; y < 200; ++y) first.setPixel(10 + (y - 100), y, Dark);   // border column 10 included
    Frame later = blank();
    for (int y = 100; y < 200; ++y) later.setPixel(700, y, Dark);
    Drawn run;
    FrameModes m = quiet();
    m.CmdFissaDown = true;   // no edge lines across the outline
    m.CmdProfiloDown = true;
    m.RowProfileResetRequested = true;
    run(first, m);
    EXPECT_EQ(run.overlays.RowProfileState(), 0);
    EXPECT_EQ(run.overlays.RowProfile()[100], 10);
    EXPECT_EQ(run.overlays.RowProfile()[199], 109);
    EXPECT_EQ(run.overlays.RowProfile()[99], -1);
    EXPECT_EQ(run.out.pixel(10, 100), Dark) << "drawn from the next frame on";
    m.RowProfileResetRequested = false;
    run(later, m);
    EXPECT_EQ(run.out.pixel(10, 100), PixelMagenta);
    EXPECT_EQ(run.out.pixel(109, 199), PixelMagenta);
    EXPECT_EQ(run.overlays.RowProfile()[150], 60) << "frozen";
    m.CmdProfiloDown = false;
    run(later, m);
    EXPECT_EQ(run.out.pixel(10, 100), Background) << "nothing drawn with the button up";
    m.RowProfileResetRequested = true;
    run(later, m);
    EXPECT_EQ(run.overlays.RowProfileState(), -1) << "reset, waits for the button";
    m.RowProfileResetRequested = false;
    m.CmdProfiloDown = true;
    run(later, m);
    EXPECT_EQ(run.overlays.RowProfile()[150], 700);
}

TEST(MeasuringOverlays, ProfileCaptureSamplesRowsAndColumnsByTheSteps)
{
    Drawn run;
    FrameModes m = quiet();
    m.DxfStepX = 3;
    m.DxfStepY = 3;
    m.ProfileCaptureRequested = true;

    // Right side: rows 12, 15, ... are sampled and columns 12, 15, ... examined in each.
    Frame in = captureBlank();
    in.setPixel(13, 12, Tip);   // not examined
    in.setPixel(21, 12, Tip);   // examined: start point
    in.setPixel(24, 12, Tip);   // state 1: not a second start
    in.setPixel(30, 12, End);   // end point
    in.setPixel(33, 12, End);   // state 2: done
    in.setPixel(30, 13, Tip);   // row not sampled
    in.setPixel(30, 15, End);   // an end before any start is not stored
    in.setPixel(36, 15, Tip);
    in.setPixel(39, 15, End);
    FrameResults r = run(in, m);
    ASSERT_TRUE(r.ProfileCapture);
    const CapturedProfile &p = *r.ProfileCapture;
    EXPECT_EQ(p.Columns[0], 21);
    EXPECT_EQ(p.Rows[0], 12);
    EXPECT_EQ(p.Columns[1], 30);
    EXPECT_EQ(p.Columns[2], 36);
    EXPECT_EQ(p.Rows[2], 15);
    EXPECT_EQ(p.Columns[3], 39);
    EXPECT_EQ(p.Columns[4], -1);
    EXPECT_EQ(p.Rows[4], -1);
    EXPECT_FALSE(run.overlays.ProfileCaptureActive());
    m.ProfileCaptureRequested = false;
    EXPECT_FALSE(run(in, m).ProfileCapture) << "one frame only";

    // Left side: a start in the region's first four columns ends the start search.
    in = captureBlank();
    in.setPixel(12, 18, Tip);   // Q + 2
    in.setPixel(21, 18, Tip);   // Q + 11: not stored either
    in.setPixel(24, 18, End);   // stored
    in.setPixel(15, 21, 0x00FFAF);   // left start with any green, at Q + 5
    m.Orientation = 4;
    m.ProfileCaptureRequested = true;
    r = run(in, m);
    ASSERT_TRUE(r.ProfileCapture);
    EXPECT_EQ(r.ProfileCapture->Columns[0], 24);
    EXPECT_EQ(r.ProfileCapture->Rows[0], 18);
    EXPECT_EQ(r.ProfileCapture->Columns[1], 15);
    EXPECT_EQ(r.ProfileCapture->Rows[1], 21);

    // More points than the arrays hold: the first 376.
    in = captureBlank();
    for (int y = 12; y <= 758; y += 3) {
        in.setPixel(12, y, Tip);
        in.setPixel(15, y, End);
    }
    m.Orientation = 1;
    r = run(in, m);
    ASSERT_TRUE(r.ProfileCapture);
    EXPECT_EQ(r.ProfileCapture->Columns[375], 15);
    EXPECT_EQ(r.ProfileCapture->Rows[375], 12 + 3 * 187);
}

TEST(MeasuringOverlays, ZoomBlockIsThePictureCentreInTheTopLeftCorner)
{
    Frame in = blank();
    in.setPixel(472, 344, 0x123456);   // block's first pixel
    in.setPixel(552, 424, 0x654321);   // its last
    Frame out = in;
    CopyZoomBlock(in, out);
    EXPECT_EQ(out.pixel(0, 0), 0x123456u);
    EXPECT_EQ(out.pixel(80, 80), 0x654321u);
    Frame small(40, 30);   // the block lies partly outside: those pixels are left alone
    small.fill(0x111111);
    Frame smallOut = small;
    CopyZoomBlock(small, smallOut);
    EXPECT_EQ(smallOut.pixel(0, 0), 0x111111u);
    EXPECT_EQ(ZoomViewLeft(true), 37);
    EXPECT_EQ(ZoomViewLeft(false), 313);
}
