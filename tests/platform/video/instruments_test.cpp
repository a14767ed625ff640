/*
 * Sets values, limits and colours on two gauge widgets, reads them back, and paints each gauge
 * off-screen with grab(). The fixture makes one QApplication before its first test, because Qt
 * widgets cannot be created without one, and later tests share it.
 */
#include "video/Instruments.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// QApplication keeps references to argc and argv, so both have to live as long as it does.
int argc = 1;
char arg0[] = "instruments_test";
char *argv[] = {arg0, nullptr};

class Instruments : public ::testing::Test {
protected:
    static void SetUpTestSuite() { if (!qApp) new QApplication(argc, argv); }
};

TEST_F(Instruments, SegmentGaugeShowsValueWithItsDigits)
{
    struct Case { double value; int digits; const char *text; };
    // The text is rounded to the digits: -1.23456 at 4 gives -1.2346, and -0.0001 at 3 must not
    // leave a minus sign before a zero.
    const Case cases[] = {
        {25.4, 3, "25.400"}, {-1.23456, 4, "-1.2346"}, {-0.0001, 3, "0.000"}, {0, 0, "0"}, {12.5, 1, "12.5"},
    };
    video::TILSegmentGauge g;
    for (const Case &c : cases) {
        g.setDigits(c.digits);
        g.setValue(c.value);
        EXPECT_EQ(g.text().toStdString(), c.text) << c.value;
        EXPECT_EQ(g.value(), c.value);
        EXPECT_EQ(g.digits(), c.digits);
    }
}

TEST_F(Instruments, SegmentGaugeKeepsColoursAndPaints)
{
    video::TILSegmentGauge g;
    g.resize(177, 40);
    g.setSegmentColor(0xFF808080);
    g.setCentreColor(0xFFFF0000);
    EXPECT_EQ(g.segmentColor(), 0xFF808080u);
    EXPECT_EQ(g.centreColor(), 0xFFFF0000u);
    g.setValue(-123.456);
    QImage img = g.grab().toImage();
    bool grey = false;
    for (int y = 0; y < img.height() && !grey; ++y)
        for (int x = 0; x < img.width() && !grey; ++x)
            grey = img.pixel(x, y) == 0xFF808080;
    EXPECT_TRUE(grey) << "segments drawn in their colour";
}

TEST_F(Instruments, LinearGaugeHandFollowsValueWithinLimits)
{
    video::TILLinearGauge g;
    g.setLimits(-25, 25);
    g.setCaption("|| 0.01 mm");
    g.setHandColor(0xFF90EE90);
    struct Case { double value; bool reversed; double fraction; };
    // The scale spans 50, so 12.5 lies at 37.5 / 50 = 0.75, or 0.25 when reversed; 174 and -80
    // stop at the ends.
    const Case cases[] = {{0, false, 0.5}, {-25, false, 0}, {174, false, 1}, {-80, false, 0}, {12.5, true, 0.25}};
    for (const Case &c : cases) {
        g.setReversed(c.reversed);
        g.setValue(c.value);
        EXPECT_DOUBLE_EQ(g.handFraction(), c.fraction) << c.value;
        EXPECT_EQ(g.value(), c.value) << "the value is kept beyond the scale";
    }
    EXPECT_EQ(g.caption(), "|| 0.01 mm");
    EXPECT_EQ(g.handColor(), 0xFF90EE90u);
    EXPECT_EQ(g.minimum(), -25);
    EXPECT_EQ(g.maximum(), 25);
    // The last case left the gauge reversed, which is why 1 and not 0 is expected.
    g.setLimits(0, 0);
    EXPECT_EQ(g.handFraction(), 1.0) << "empty scale, reversed: no division by zero";
    g.resize(60, 200);
    g.setVertical(true);
    EXPECT_FALSE(g.grab().isNull());
}

} // namespace
