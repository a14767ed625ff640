// The resize stage's averaging against the straightforward one, on the geometries of the
// chain, real pictures and odd sizes.
#include "ReferenceResize.h"
#include "video/Frame.h"
#include "video/Stages.h"

#include <QImage>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace video;

namespace {

Frame picture(const char *name, int w, int h)
{
    const QString path = QString::fromLocal8Bit(qgetenv("STATION_SOURCE_DIR")) + "/data/" + name;
    const QImage image(path);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    // A picture that already has the wanted size is used pixel for pixel; others are scaled by Qt
    // without keeping their proportions.
    const QImage sized = image.size() == QSize(w, h) ? image : image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return *frameFromImage(sized);
}

// The same seed gives the same bytes on each run, so a failure can be repeated. A row has three
// bytes per pixel, each the low byte of one random number.
Frame noise(int w, int h, unsigned seed)
{
    Frame f(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) f.row(y)[x] = uint8_t(random());
    return f;
}

// The first differing pixel, or an empty text.
std::string difference(const Frame &a, const Frame &b)
{
    // Comparing the sizes first keeps the loops below inside both frames.
    if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) +
                       " instead of " + std::to_string(b.pixel(x, y));
    return {};
}

// One resize to check: the input frame, the part of it to use, and the output size w by h.
struct Geometry {
    const char *what;
    Frame in;
    QRect area;   // null: the whole frame
    int w, h;
};

} // namespace

TEST(AreaResize, EqualsTheReferenceOnEveryGeometryOfTheChainAndOddOnes)
{
    const Frame camera = picture("Offline camera.bmp", 1024, 768);
    // Besides the sizes used by the views, the list goes to the limits: one pixel in or out, a
    // single output row or column, and enlarging in one direction only. For the area over the
    // edge, a 50 by 50 area starts at (100, 80) in a frame of 120 by 90, so just 20 by 10 pixels
    // of it exist.
    const std::vector<Geometry> cases = {
        {"main view", camera, {}, 501, 376},
        {"main view of the goniometer", picture("goniometro1024_BN.bmp", 1024, 768), {}, 501, 376},
        {"main view at the scroll bar's minimum", camera, {}, 530, 398},
        {"main view at the scroll bar's maximum", camera, {}, 1024, 769},
        {"largest camera frame to the measuring frame", picture("Offline camera.bmp", 1280, 960), {}, 1024, 768},
        {"zoom window", camera, QRect(0, 0, 80, 80), 239, 179},
        {"bitmap zoomed in", picture("Offline camera.bmp", 640, 480), {}, 672, 504},
        {"bitmap zoomed out", picture("Offline camera.bmp", 640, 480), {}, 608, 456},
        {"noise, odd sizes", noise(1021, 767, 1), {}, 499, 373},
        {"noise, work area inside", noise(300, 200, 2), QRect(13, 7, 101, 77), 45, 31},
        {"noise, work area over the edge", noise(120, 90, 3), QRect(100, 80, 50, 50), 7, 3},
        {"noise, five covered columns", noise(1000, 30, 4), {}, 197, 11},
        {"noise, narrow rows", noise(5, 17, 5), {}, 5, 3},
        {"noise, six pixels wide", noise(6, 3, 6), {}, 13, 7},
        {"noise, one pixel", noise(1, 1, 7), {}, 3, 3},
        {"noise, to one pixel", noise(29, 31, 8), {}, 1, 1},
        {"noise, thirty to one", noise(30, 2, 9), {}, 1, 1},
        {"noise, one row down", noise(1000, 3, 10), {}, 1, 7},
        {"noise, stretched one way", noise(17, 9, 11), {}, 160, 9},
    };
    for (const Geometry &g : cases) {
        // A new stage for each case, so that no tables or work area carry over from the one
        // before.
        Resize r;
        r.setSize(g.w, g.h);
        if (!g.area.isNull()) {
            r.setWorkArea(g.area);
            r.setWorkAreaEnabled(true);
        }
        const auto in = std::make_shared<Frame>(g.in);
        const FramePtr out = r.process(in);
        // The frame is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_TRUE(out) << g.what;
        // Equal frames give an empty text. Otherwise the failure message names the first differing
        // pixel with both values.
        EXPECT_EQ(difference(*out, reference::Resize(g.in, g.area, g.w, g.h)), "") << g.what;
        // The tables made for the first frame serve the next one.
        const auto other = std::make_shared<Frame>(noise(g.in.width(), g.in.height(), 99));
        // Same size but other content (seed 99), so anything kept from the first frame's pixels,
        // and not just from its geometry, would show.
        EXPECT_EQ(difference(*r.process(other), reference::Resize(*other, g.area, g.w, g.h)), "") << g.what << ", second frame";
    }
}

TEST(AreaResize, ANewSizeOrWorkAreaTakesNewTables)
{
    const auto in = std::make_shared<Frame>(noise(640, 480, 12));
    // One stage goes through all the steps, and each step changes one thing: the output size, the
    // work area, the input size, and the work area switched off. Tables left from the step before
    // would give wrong pixels.
    Resize r;
    r.setSize(320, 240);
    EXPECT_EQ(difference(*r.process(in), reference::Resize(*in, {}, 320, 240)), "");
    r.setSize(213, 160);
    EXPECT_EQ(difference(*r.process(in), reference::Resize(*in, {}, 213, 160)), "");
    r.setWorkArea(QRect(10, 20, 100, 50));
    r.setWorkAreaEnabled(true);
    EXPECT_EQ(difference(*r.process(in), reference::Resize(*in, QRect(10, 20, 100, 50), 213, 160)), "");
    // The same work area on a smaller frame is cut at its edge.
    const auto small = std::make_shared<Frame>(noise(60, 40, 13));
    // In the 60 by 40 frame the area starting at (10, 20) keeps columns 10 to 59 and rows 20 to
    // 39, which is 50 by 20 pixels stretched to the full output.
    EXPECT_EQ(difference(*r.process(small), reference::Resize(*small, QRect(10, 20, 100, 50), 213, 160)), "");
    r.setWorkAreaEnabled(false);
    // The area is still set but switched off, so the whole frame counts again, as in the second
    // step.
    EXPECT_EQ(difference(*r.process(in), reference::Resize(*in, {}, 213, 160)), "");
}
